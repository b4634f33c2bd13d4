// Input no user should give, and each run still ends with a clear result.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "harness.h"

namespace {

// Runs the built program with oversized, badly encoded and out-of-range arguments, names and
// settings, and checks how its output begins, its exit status and that standard error is empty.
// The fixture writes the same small document tree before each test. The table runs go to a pipe;
// the long pager template runs on a terminal, where a script stands in as the pager and records
// how many arguments reached it.
std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; i++) r += s;
  return r;
}

struct Hostile : ::testing::Test {
  TempDir t;
  void SetUp() override {
    t.write("s/DOC.DOC", "doc\n");
    t.write("s/\x93\xfa\x96\x7b.DOC", "nihon\n");   // Shift_JIS, no special byte
    t.write("s/\x83\x5c.DOC", "so\n");               // Shift_JIS, second byte "\"
    t.write("s/\xe9t\xe9.DOC", "ete\n");             // Latin-1
    // The file name is 254 bytes, just under the usual limit of 255. It holds no "b", so the
    // wildcard entry of many stars that ends in "*b" has a long name to try and fail on.
    t.write(repeat("a", 200) + "/" + std::string(250, 'a') + ".DOC", "long\n");
    chmod(t.write("bin/countpager", "#!/bin/sh\necho $# > \"$RECORD\"\n").c_str(), 0755);
  }
};

TEST_F(Hostile, Table) {
  // The link's own name is 90 capitals, and the expected message shows them in lower case without
  // the directory.
  std::string link = t.mkdir(repeat("d", 200)) + "/" + std::string(90, 'L');
  ASSERT_EQ(symlink(hview_binary().c_str(), link.c_str()), 0);
  // "doc" and 1,999 further words are accepted; a section number put in front makes 2,001
  // arguments, and the run must fail.
  std::vector<std::string> many_args(2000, "bar");
  many_args[0] = "doc";
  std::vector<std::string> many_too_many = many_args;
  many_too_many.insert(many_too_many.begin(), "1");

  const struct {
    const char* what;
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
    std::string argv0;
    std::string out;  // what the output begins with
    int status;
  } cases[] = {
      {"argument 0 of 300 characters", {}, {"+1"}, link,
       std::string(90, 'l') + " : no document name specified\n", 1},
      {"document name of 10,000 characters", {}, {std::string(10000, 'n')}, "",
       std::string(10000, 'n') + " : no such a document\n", 1},
      {"HLPPATH of 100,000 characters", {{"HLPPATH", std::string(100000, 'p')}}, {"-v"}, "",
       "Help file viewer", 0},
      {"HLPPATH of 5,000 entries", {{"HLPPATH", repeat("x;", 4999) + "s"}}, {"doc"}, "", "doc\n", 0},
      {"HLPSUFF of 5,000 characters", {{"HLPSUFF", std::string(5000, '.')}}, {"-l"}, "",
       "Help file viewer", 0},
      {"2,000 arguments", {}, many_args, "", "doc\n", 0},
      {"2,000 arguments, one too many", {}, many_too_many, "", "bar : too many args\n", 1},
      {"Shift_JIS name", {}, {"\x93\xfa\x96\x7b"}, "", "nihon\n", 0},
      {"Shift_JIS name with a backslash byte is a path", {}, {"\x83\x5c"}, "",
       "\x83\x5c : file open error\n", 1},
      {"Latin-1 name", {}, {"\xe9t\xe9"}, "", "ete\n", 0},
      {"high bytes in the settings", {{"HLPPATH", "\xff\xfe;s"}, {"HLPSUFF", ".DOC"}},
       {"-v", "doc"}, "", "HLPPATH=\"\xff\xfe;s\" (env)\n", 0},
      {"many stars in a name", {}, {repeat("*a", 300) + "*b"}, "",
       repeat("*a", 300) + "*b : no such a document\n", 1},
      {"many stars in a wildcard entry", {{"HLPPATH", repeat("a", 200) + "/" + repeat("*a", 100) + "*b;s"}},
       {"doc"}, "", "doc\n", 0},
      {"section number past 16 bits", {}, {"123456789012345678901234567890", "doc"}, "",
       "32767 : no such a section\n", 1},
      {"line number past 16 bits", {}, {"+123456789012345678901234567890", "doc"}, "", "doc\n", 0},
  };
  for_each_case(cases, [](const auto& c) { return c.what; }, [&](const auto& c) {
    std::string what = c.what;
    if ((what.rfind("Shift_JIS", 0) == 0 || what == "high bytes in the settings") &&
        windows_skips(what, kAnsiCodePage))
      return;
    Invocation r = invocation_in(t, "s", c.args);
    for (const auto& [k, v] : c.env) r.env[k] = v;
    // An empty argv0 in the table keeps the defaults; otherwise the link is both the file executed
    // and argument 0.
    if (!c.argv0.empty()) r.program = r.argv0 = c.argv0;
    Result out = run(r);
    // Only the beginning is compared, since -v prints more than the table spells out.
    EXPECT_EQ(out.out.substr(0, c.out.size()), c.out);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(out.err, "");
  });
}

TEST_F(Hostile, LongPagerTemplate) {
  SKIP_ON_WINDOWS("the pager is a shell script");
  // 20,000 characters in 2,000 words, each a word of its own for the pager.
  std::string tmpl = "countpager";
  // The length comes to 10 + 999 * 10 + 1,000 * 11 = 21,000 characters, blanks included.
  for (int i = 1; i < 2000; i++) tmpl += " " + std::string(i < 1000 ? 9 : 10, 'w');
  ASSERT_GE(tmpl.size(), 20000u);
  Invocation r;
  r.cwd = t.path;
  r.pty = true;
  // The script is named without a directory, so it is found only because bin comes first in PATH.
  r.env["PATH"] = path_with_bin(t);
  r.env["RECORD"] = t / "record";
  r.env["HLPPATH"] = "s";
  r.env["HLPPAGER"] = tmpl;
  r.args = {"doc"};
  Result out = run(r);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(read_file(t / "record"), "2000\n");  // 1,999 words and the path
}

}  // namespace
