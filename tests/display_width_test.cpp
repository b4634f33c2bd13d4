// Listings and descriptions of UTF-8 names, measured in display columns in
// a UTF-8 locale and in bytes in the C locale, on terminals of 40 and 80
// columns and off a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

// "résumé" written with combining acute accents: 10 bytes, 6 columns.
const std::string kResume = "re\xcc\x81sume\xcc\x81";

struct Width : ::testing::Test {
  TempDir t;
  Result hview(const std::string& locale, std::vector<std::string> args, unsigned short columns) {
    Invocation r = invocation_in(t, "s", std::move(args), columns > 0, columns);
    r.env["LC_ALL"] = locale;
    r.env["NO_COLOR"] = "1";
    return run(r);
  }
  // The listing's body, behind the banner and the header.
  std::string body(const std::string& locale, unsigned short columns) {
    std::string out = hview(locale, {"-l"}, columns).out;
    size_t at = out.find(")]\n");
    return at == std::string::npos ? out : out.substr(at + 3);
  }
};

TEST_F(Width, JapaneseAccentedAndCombiningNamesLineUp) {
  for (const std::string& name : {std::string("メモ"), std::string("日本語のメモ"),
                                  std::string("café"), std::string("naïve-notes"), kResume,
                                  std::string("plain"), std::string("zebra")})
    t.write("s/" + name + ".DOC", "x\n");
  const struct {
    const char* locale;
    unsigned short columns;
    std::string out;
  } cases[] = {
      {"C.UTF-8", 40,
       "Café         R" + kResume.substr(1) + "  日本語のメモ\n"
       "Naïve-notes  Zebra\n"
       "Plain        メモ\n"},
      {"C.UTF-8", 80, "Café  Naïve-notes  Plain  R" + kResume.substr(1) + "  Zebra  メモ  日本語のメモ\n"},
      // A byte a column, as ever: the wider names push their neighbours.
      {"C", 40,
       "Café         Zebra\n"
       "Naïve-notes  メモ\n"
       "Plain         日本語のメモ\n"
       "R" + kResume.substr(1) + "\n"},
      {"C", 80, "Café  Naïve-notes  Plain  R" + kResume.substr(1) + "  Zebra  メモ  日本語のメモ\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(body(c.locale, c.columns), c.out) << c.locale << " " << c.columns;
}

TEST_F(Width, TheFixedColumnsCountColumnsInAUtf8Locale) {
  for (const std::string& name : {std::string("メモ"), std::string("café"), kResume, std::string("plain")})
    t.write("s/" + name + ".DOC", "x\n");
  std::string resume = "R" + kResume.substr(1);
  const struct {
    const char* locale;
    unsigned short columns;  // 0: to a pipe
    std::string out;
  } cases[] = {
      {"C.UTF-8", 80, "Café      Plain     " + resume + "    メモ\n"},
      {"C.UTF-8", 0, "Café      Plain     " + resume + "    メモ\n"},
      {"C.UTF-8", 40, "Café  Plain  " + resume + "  メモ\n"},
      // résumé is 10 bytes: too long for the fixed columns on a terminal,
      // and a field of its own off one.
      {"C", 80, "Café  Plain  " + resume + "  メモ\n"},
      {"C", 0, "Café     Plain     " + resume + " メモ\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(body(c.locale, c.columns), c.out) << c.locale << " " << c.columns;
}

TEST_F(Width, DescriptionsPaddedAndCutByColumnsNeverInsideACharacter) {
  t.write("s/メモx.DOC", "日本語の説明文です。とても長い説明がここに続きます\n");
  t.write("s/abc.DOC", "plain words\n");
  const std::string header = "\n[SECTION 1: s (2)]\n";
  const std::string whole = "日本語の説明文です。とても長い説明がここに続きます\n";
  const struct {
    const char* locale;
    unsigned short columns;
    std::string out;
  } cases[] = {
      // 7 columns of name and 16 wide characters: the 17th would need 41.
      {"C.UTF-8", 40, header + "abc    plain words\nメモx  日本語の説明文です。とても長い説\n"},
      {"C.UTF-8", 80, header + "abc    plain words\nメモx  " + whole},
      {"C.UTF-8", 0, header + "abc    plain words\nメモx  " + whole},
      {"C", 0, header + "abc      plain words\nメモx  " + whole},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hview(c.locale, {"-d"}, c.columns).out, c.out) << c.locale << " " << c.columns;
}

}  // namespace
