// The listing, byte for byte, to a file and on a terminal.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

const std::string kBanner =
    "Help file viewer Version 3.03    by KEOR\n"
    " usage: hview [[-]<section#>] [+<line#>] [-l] [name]\n";

Result list(const TempDir& t, const std::string& path, std::vector<std::string> args = {"-l"},
            bool pty = false) {
  Invocation r;
  r.cwd = t.path;
  r.env["HLPPATH"] = path;
  r.env["HLPPAGER"] = "more";
  r.args = std::move(args);
  r.pty = pty;
  return run(r);
}

// A section of documents named by `prefix` and a two-digit number.
void fill(const TempDir& t, const std::string& dir, int count, const std::string& prefix = "n") {
  for (int i = 0; i < count; i++) {
    char name[128];
    snprintf(name, sizeof name, "%s%02d.DOC", prefix.c_str(), i);
    t.write(dir + "/" + name);
  }
}

TEST(Listing, ColumnsForSectionSizes) {
  TempDir t;
  fill(t, "1", 1);
  fill(t, "8", 8);
  fill(t, "9", 9);
  fill(t, "20", 20);
  const struct {
    const char* section;
    std::string body;
  } cases[] = {
      {"1", "N00\n"},
      {"8", "N00       n01       n02       n03       n04       n05       n06       n07\n"},
      {"9",
       "N00       n02       n04       n06       n08\n"
       "n01       n03       n05       n07       \n"},
      {"20",
       "N00       n03       n06       n09       n12       n15       n18\n"
       "n01       n04       n07       n10       n13       n16       n19\n"
       "n02       n05       n08       n11       n14       n17       \n"},
  };
  for (const auto& c : cases) {
    Result r = list(t, c.section);
    int n = std::stoi(c.section);
    std::string header = "\n[SECTION 1: " + std::string(c.section) + " (" + std::to_string(n) + ")]\n";
    EXPECT_EQ(r.out, kBanner + header + c.body) << c.section;
    EXPECT_EQ(r.status, 0);
  }
}

TEST(Listing, SixtyFiveEntriesRunDownNineRows) {
  TempDir t;
  fill(t, "s", 65);
  std::string body;
  for (int row = 0; row < 9; row++) {
    for (int col = 0; col < 8; col++) {
      int i = row + col * 9;
      if (i >= 65) {
        body += "\n";
        break;
      }
      char name[8];
      snprintf(name, sizeof name, "%s%02d", i ? "n" : "N", i);
      body += name + std::string(col == 7 ? "\n" : "       ");
    }
  }
  EXPECT_EQ(list(t, "s").out, kBanner + "\n[SECTION 1: s (65)]\n" + body);
}

TEST(Listing, NamesLettersAndHeaders) {
  TempDir t;
  for (const char* n : {"APPLE", "apricot", "Banana", "1st", "2nd", "_under", "longername1",
                        "longername2"})
    t.write(std::string("s/") + n + ".DOC");
  t.write("s/.HIDDEN.DOC");
  t.write("s/OTHER.TXT");
  t.write("dots/.A.DOC");
  t.write("dots/.B.DOC");
  t.mkdir("empty");
  std::string names =
      "1st       2nd       _under    Apple     apricot   Banana    Longername1 longername2\n";
  const struct {
    std::string path;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"s", {"-l"}, kBanner + "\n[SECTION 1: s (8)]\n" + names},
      {"s/", {"-l"}, kBanner + "\n[SECTION 1:  (8)]\n" + names},  // empty base name
      {"!s", {"-l"}, kBanner + "\n[SECTION 1 (8)]\n" + names},
      {"s;empty;dots", {"-l"},
       kBanner + "\n[SECTION 1: s (8)]\n" + names + "\n[SECTION 3: dots (0)]\n"},
      {"s;empty;dots", {"-v"},
       kBanner + "HLPPATH=\"s;empty;dots\" (env)\nHLPSUFF=\".DOC\" (default)\n"
                 "HLPPAGER=\"more\" (env)\n\n[SECTION 1: s (8)]\n" + names +
           "\n[SECTION 2: empty (0)]\n\n[SECTION 3: dots (0)]\n"},
      {"s;empty", {"-v", "2"},
       kBanner + "HLPPATH=\"s;empty\" (env)\nHLPSUFF=\".DOC\" (default)\n"
                 "HLPPAGER=\"more\" (env)\n\n[SECTION 2: empty (0)]\n"},
      {"s;dots", {"-l", "ap"}, kBanner + "\n[SECTION 1: s (2)]\nApple     apricot\n"},
      {"s;dots", {"-l", "ap", "1"}, kBanner + "\n[SECTION 1: s (2)]\nApple     apricot\n"},
      {"s;dots", {"-l", "zz"}, kBanner},
  };
  for (const auto& c : cases) {
    Result r = list(t, c.path, c.args);
    EXPECT_EQ(r.out, c.out) << c.path << " " << c.args.back();
    EXPECT_EQ(r.status, 0);
  }
}

TEST(Listing, NameShorterThanTheSuffixIsKeptWhole) {
  // "*" and the suffix ".*" make "*.*", which takes every name.
  TempDir t;
  t.write("s/a");
  t.write("s/bc.x");
  Invocation r;
  r.cwd = t.path;
  r.env["HLPPATH"] = "s";
  r.env["HLPSUFF"] = ".*";
  r.env["HLPPAGER"] = "more";
  r.args = {"-l"};
  EXPECT_EQ(run(r).out, kBanner + "\n[SECTION 1: s (2)]\nA         Bc\n");
}

TEST(Listing, HighlightedOnATerminal) {
  TempDir t;
  for (const char* n : {"apple", "apricot", "1st", "banana", "b2", "b3", "b4", "b5", "b6"})
    t.write(std::string("s/") + n + ".DOC");
  Result r = list(t, "s", {"-l"}, true);
  EXPECT_EQ(r.out, kBanner + "\n[SECTION 1: s (9)]\n"
                             "1st       apricot   b3        b5        banana\n"
                             "\033[7;33mA\033[0mpple     \033[7;33mB\033[0m2        b4        "
                             "b6        \n");
  // Eight in one row: the last cell is an index letter.
  TempDir u;
  for (const char* n : {"a", "b", "c", "d", "e", "f", "g", "h"}) u.write(std::string("s/") + n + ".DOC");
  r = list(u, "s", {"-l"}, true);
  EXPECT_NE(r.out.find("\033[7;33mG\033[0m         \033[7;33mH\033[0m\n"), std::string::npos) << r.out;
}

TEST(Listing, BannerAndReportsComeBeforeTheListingOnAPipe) {
  TempDir t;
  fill(t, "s", 300, "a_much_longer_document_name_");
  Result r = list(t, "s", {"-v"});
  ASSERT_EQ(r.out.rfind(kBanner + "HLPPATH=\"s\" (env)\n", 0), 0u);
  EXPECT_NE(r.out.find("HLPPAGER=\"more\" (env)\n\n[SECTION 1: s (300)]\n"), std::string::npos);
}

}  // namespace
