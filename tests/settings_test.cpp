// Where each setting comes from, the verbose report, and the embedded slots.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "harness.h"

namespace {

const char kBanner[] =
    "Help file viewer Version 3.03    by KEOR\n"
    " usage: hview [[-]<section#>] [+<line#>] [-l] [name]\n";

// Patches a copy of the built binary as the self-install does: the value
// behind the mark and id, and the slot's first byte set to 7.
std::string patched_copy(const TempDir& t, const std::map<std::string, std::string>& values,
                         bool mark_unset = false) {
  std::string image = read_file(hview_binary());
  for (const auto& [id, value] : values) {
    size_t at = image.find("\x11\x11" + id);
    EXPECT_NE(at, std::string::npos) << id;
    EXPECT_EQ(image.find("\x11\x11" + id, at + 1), std::string::npos) << "one slot " << id;
    image.replace(at + 6, value.size() + 1, value + '\0');
    image[at - 1] = mark_unset ? 0x7F : 7;
  }
  std::string path = t.write("bin/hview", image);
  chmod(path.c_str(), 0755);
  return path;
}

Result verbose(const TempDir& t, const std::map<std::string, std::string>& env,
               const std::string& program = "") {
  Invocation r;
  r.cwd = t.path;
  r.program = program;
  r.args = {"-v"};
  for (const auto& [k, v] : env) r.env[k] = v;
  return run(r);
}

TEST(Settings, SourcesInTheVerboseReport) {
  TempDir t;
  t.write("sec/A.DOC");
  t.write("sec/B.TXT");
  std::string binary = patched_copy(t, {{"ptid", "sec"}, {"suid", ".TXT"}, {"pgid", "more"}});

  // The environment wins over a slot, a slot over the default.
  Result r = verbose(t, {{"HLPPATH", "sec"}, {"HLPPAGER", "less"}}, binary);
  EXPECT_EQ(r.out, std::string(kBanner) +
                       "HLPPATH=\"sec\" (env)\nHLPSUFF=\".TXT\" (include)\n"
                       "HLPPAGER=\"less\" (env)\n\n[SECTION 1: sec (1)]\nB\n");
  r = verbose(t, {}, binary);
  EXPECT_EQ(r.out, std::string(kBanner) +
                       "HLPPATH=\"sec\" (include)\nHLPSUFF=\".TXT\" (include)\n"
                       "HLPPAGER=\"more\" (include)\n\n[SECTION 1: sec (1)]\nB\n");
  EXPECT_EQ(r.status, 0);

  // Without slots: the defaults, "!." giving short headers on ".".
  t.write("C.DOC");
  r = verbose(t, {{"HLPPAGER", ""}});
  EXPECT_EQ(r.out, std::string(kBanner) +
                       "HLPPATH=\"!.\" (default)\nHLPSUFF=\".DOC\" (default)\n"
                       "HLPPAGER=\"\" (env)\n\n[SECTION 1 (1)]\nC\n");
}

TEST(Settings, SlotMarkedUnsetIsUnsetWhateverItHolds) {
  TempDir t;
  std::string binary = patched_copy(t, {{"suid", ".TXT"}}, true);
  Result r = verbose(t, {{"HLPPATH", "x"}, {"HLPPAGER", "more"}}, binary);
  EXPECT_NE(r.out.find("HLPSUFF=\".DOC\" (default)\n"), std::string::npos) << r.out;
}

TEST(Settings, PathTextsAndFailures) {
  TempDir t;
  t.write("s/A.DOC");
  const struct {
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
      {{{"HLPPATH", ""}, {"HLPPAGER", "more"}},
       {"-v"},
       std::string(kBanner) + "HLPPATH=\"\" (env)\nenv HLPPATH : wrong format\n",
       1},
      {{{"HLPPATH", "!"}, {"HLPPAGER", "more"}}, {"a"}, "env HLPPATH : wrong format\n", 1},
      // The empty section path is reported before the missing pager.
      {{{"HLPPATH", " ; "}}, {"-l"}, std::string(kBanner) + "env HLPPATH : wrong format\n", 1},
      {{{"HLPPATH", "s"}}, {"-l"}, std::string(kBanner) + "hview : env \"HLPPAGER\" not assigned\n", 1},
      {{{"HLPPATH", "s"}}, {"a"}, "hview : env \"HLPPAGER\" not assigned\n", 1},
      {{{"HLPPATH", "!s"}, {"HLPPAGER", "more"}}, {"-l"}, std::string(kBanner) + "\n[SECTION 1 (1)]\nA\n", 0},
      // Only one "!" comes off: "!s" is then a directory of its own.
      {{{"HLPPATH", "!!s"}, {"HLPPAGER", "more"}}, {"-v"},
       std::string(kBanner) + "HLPPATH=\"!!s\" (env)\nHLPSUFF=\".DOC\" (default)\n"
                              "HLPPAGER=\"more\" (env)\n\n[SECTION 1 (0)]\n",
       0},
      {{{"HLPPATH", "s"}, {"HLPSUFF", ""}, {"HLPPAGER", "more"}}, {"-l"},
       std::string(kBanner) + "\n[SECTION 1: s (1)]\nA.doc\n", 0},
  };
  for_each_case(cases, [](const auto& c) { return shown_env(c.env) + " " + shown_args(c.args); },
                [&](const auto& c) {
                  Invocation r;
                  r.cwd = t.path;
                  r.args = c.args;
                  for (const auto& [k, v] : c.env) r.env[k] = v;
                  Result out = run(r);
                  EXPECT_EQ(out.out, c.out);
                  EXPECT_EQ(out.status, c.status);
                });
}

TEST(Settings, SlotsSurviveTheOptimisedBuilds) {
  // Each id stands once after the mark, in its slot, and nowhere else.
  std::string image = read_file(hview_binary());
  for (const char* id : {"ptid", "suid", "pgid"}) {
    std::string mark = std::string("\x11\x11") + id;
    size_t at = image.find(mark);
    ASSERT_NE(at, std::string::npos) << id;
    EXPECT_EQ(image.find(mark, at + 1), std::string::npos) << id;
    EXPECT_EQ(static_cast<unsigned char>(image[at - 1]), 0x7F) << id;
    EXPECT_EQ(image.substr(at + 6, 129), std::string(129, '\0')) << id;
  }
}

}  // namespace
