// -setup on a copy of the built binary: the dialogue, the stored values.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "harness.h"

namespace {

// Frames the listing of values above and below; at the very start of the output it also shows that
// the setup dialogue began.
const std::string kRule(70, '=');

// Pieces of the dialogue in the order they are printed. The path of the executable goes between
// the two announce parts, and a warning about stored values, if there is one, between
// announce_after and question.
struct Texts {
  std::string announce_before, announce_after, question, done, no_longer_needed;
};

// Expected when the test sets no locale. Literals are split after some escapes, as in \x83""C,
// because C and B are hex digits and would otherwise be read as part of the escape.
const Texts kShiftJis = {
    "\n\x88\xc8\x8f\xe3\x82\xcc\x8a\xc2\x8b\xab\x82\xf0\x8e\xc0\x8ds\x83t\x83@\x83""C\x83\x8b \"",
    "\" \x82\xc9\x91g\x8d\x9e\x82\xdd\x82\xdc\x82\xb7\x81""B\n",
    "\n  \x82\xe6\x82\xeb\x82\xb5\x82\xa2\x82\xc5\x82\xb7\x82\xa9 (y/n) ? ",
    "\n\x8a\xae\x97\xb9\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81""B\n",
    "\n\x88\xc8\x8c\xe3\x81""A\x8a\xc2\x8b\xab\x95\xcf\x90\x94 HLPPATH, HLPSUFF, HLPPAGER "
    "\x82\xcc\x90\xdd\x92\xe8\x82\xcd\x95s\x97v\x82\xc5\x82\xb7\x81""B\n",
};

const Texts kUtf8 = {
    "\n以上の環境を実行ファイル \"",
    "\" に組込みます。\n",
    "\n  よろしいですか (y/n) ? ",
    "\n完了しました。\n",
    "\n以後、環境変数 HLPPATH, HLPSUFF, HLPPAGER の設定は不要です。\n",
};

struct Setup : ::testing::Test {
  TempDir t;
  std::string binary;
  void SetUp() override {
    binary = copy_of_hview(t);
    t.write("sec/A.DOC");
    t.write("sec/B.TXT");
  }
  Invocation setup(const std::string& answer, std::map<std::string, std::string> env = {},
            std::vector<std::string> args = {"-setup"}) {
    Invocation r;
    r.cwd = t.path;
    r.program = binary;
    r.argv0 = binary;
    r.args = std::move(args);
    r.input = answer;
    for (const auto& [k, v] : env) r.env[k] = v;
    return r;
  }
  Result report() {
    Invocation r;
    r.cwd = t.path;
    r.program = binary;
    r.argv0 = binary;
    r.args = {"-v"};
    return run(r);
  }
  std::string listing(const std::string& path, const std::string& suffix,
                      const std::string& pager) {
    return kRule + "\nHLPPATH=" + path + "\nHLPSUFF=" + suffix + "\nHLPPAGER=" + pager + "\n" +
           kRule;
  }
};

TEST_F(Setup, StoresTheSettingsForLaterRuns) {
  std::string before = read_file(binary);
  std::map<std::string, std::string> env = {
      {"HLPPATH", "!sec"}, {"HLPSUFF", ".TXT"}, {"HLPPAGER", "less +%l %f"}};
  Result r = run(setup("y\n", env));
  const Texts& x = kShiftJis;
  EXPECT_EQ(r.out, listing("!sec", ".TXT", "less +%l %f") + x.announce_before + binary +
                       x.announce_after + x.question + x.done + x.no_longer_needed);
  EXPECT_EQ(r.status, 0);

  // Only the slots changed; the mode bits are kept.
  std::string after = read_file(binary);
  // Values are written over fixed slots, so the file neither grows nor shrinks.
  ASSERT_EQ(after.size(), before.size());
  std::vector<bool> in_slot(before.size());
  for (const char* id : {"ptid", "suid", "pgid"}) {
    size_t at = before.find(std::string("\x11\x11") + id);
    // A slot runs from the byte before the mark, over the 6 bytes of mark and id, to the end of
    // the 129 bytes for the value: 136 in all.
    for (size_t i = at - 1; i < at + 6 + 129; i++) in_slot[i] = true;
  }
  for (size_t i = 0; i < before.size(); i++)
    if (!in_slot[i]) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
  struct stat st;
  ASSERT_EQ(stat(binary.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);

  r = report();
  // The "!" of the stored path gives the short header without a name, and the stored suffix lists
  // B but not A.
  EXPECT_NE(r.out.find("HLPPATH=\"!sec\" (include)\nHLPSUFF=\".TXT\" (include)\n"
                       "HLPPAGER=\"less +%l %f\" (include)\n\n[SECTION 1 (1)]\nB\n"),
            std::string::npos)
      << r.out;

  // A second, shorter value is found and stored again; empty values clear.
  run(setup("Y", {{"HLPSUFF", ".DOC"}, {"HLPPAGER", "more"}}));
  r = report();
  // That run gave no HLPPATH, so its slot was cleared and the default is back.
  EXPECT_NE(r.out.find("HLPPATH=\"!.\" (default)\nHLPSUFF=\".DOC\" (include)\n"
                       "HLPPAGER=\"more\" (include)\n"),
            std::string::npos)
      << r.out;
  // Without any values all three slots are cleared. The suffix falls back to its default, but the
  // pager has none, so the report ends in an error.
  run(setup("yes\n"));
  r = report();
  EXPECT_NE(r.out.find("HLPSUFF=\".DOC\" (default)\nhview : env \"HLPPAGER\" not assigned\n"),
            std::string::npos)
      << r.out;
}

TEST_F(Setup, DialogueInUtf8UnderAUtf8Locale) {
  Invocation r = setup("n\n", {{"LC_ALL", "C.UTF-8"}, {"HLPPAGER", "more"}});
  const Texts& x = kUtf8;
  EXPECT_EQ(run(r).out,
            listing("", "", "more") + x.announce_before + binary + x.announce_after + x.question);
  // The first answer was no, so nothing is stored yet and this run prints no warning either.
  r.input = "y\n";
  EXPECT_EQ(run(r).out, listing("", "", "more") + x.announce_before + binary +
                            x.announce_after + x.question + x.done + x.no_longer_needed);
}

TEST_F(Setup, NamesEachStoredValueItWouldClear) {
  run(setup("y\n", {{"HLPPATH", "sec"}, {"HLPSUFF", ".TXT"}, {"HLPPAGER", "less"}}));
  const Texts& x = kShiftJis;
  std::string before = read_file(binary);
  // All cases are answered with "n", so each one meets the same three stored values. An empty
  // HLPPAGER counts as not given, and two names change the wording to the plural.
  const struct {
    std::map<std::string, std::string> env;
    std::string listed, warning;
  } cases[] = {
      {{{"HLPPATH", "sec"}}, listing("sec", "", ""),
       "HLPSUFF, HLPPAGER : stored values will be cleared, as none is given now\n"},
      {{{"HLPPATH", "sec"}, {"HLPSUFF", ".DOC"}, {"HLPPAGER", ""}}, listing("sec", ".DOC", ""),
       "HLPPAGER : stored value will be cleared, as none is given now\n"},
      {{{"HLPPATH", "sec"}, {"HLPSUFF", ".DOC"}, {"HLPPAGER", "more"}},
       listing("sec", ".DOC", "more"), ""},
  };
  for (const auto& c : cases) {
    Result r = run(setup("n\n", c.env));
    EXPECT_EQ(r.out, c.listed + x.announce_before + binary + x.announce_after + c.warning +
                         x.question);
    EXPECT_EQ(r.status, 0);
  }
  // Compared inside EXPECT_TRUE, so that a failure does not print both images.
  EXPECT_TRUE(read_file(binary) == before);
  // Once cleared, there is nothing left to name.
  run(setup("y\n", {{"HLPPATH", "sec"}}));
  EXPECT_EQ(run(setup("n\n", {{"HLPPATH", "sec"}})).out,
            listing("sec", "", "") + x.announce_before + binary + x.announce_after + x.question);
}

TEST_F(Setup, AnythingButYesLeavesTheFileAlone) {
  std::string before = read_file(binary);
  // The first character decides: " y" fails on its blank, and the empty string is end of input.
  // Declining is no error, hence status 0.
  for (const char* answer : {"n\n", "N", "\n", "", "x", " y\n", "ja"}) {
    Result r = run(setup(answer, {{"HLPPAGER", "more"}}));
    EXPECT_EQ(r.status, 0) << answer;
    EXPECT_EQ(r.out, listing("", "", "more") + kShiftJis.announce_before + binary +
                         kShiftJis.announce_after + kShiftJis.question)
        << answer;
    EXPECT_EQ(read_file(binary), before) << answer;
  }
}

TEST_F(Setup, ValueLengthLimit) {
  // 127 characters is the longest value taken. The pager is too long as well, but the check stops
  // at the first offender, before the listing and the question.
  Result r = run(setup("y\n", {{"HLPPATH", std::string(127, 'p')},
                               {"HLPSUFF", std::string(128, 's')},
                               {"HLPPAGER", std::string(200, 'g')}}));
  EXPECT_EQ(r.out, "HLPSUFF : too large (must be < 128)\n");
  EXPECT_EQ(r.status, 1);
  r = run(setup("y\n", {{"HLPPATH", std::string(127, 'p')}, {"HLPPAGER", "more"}}));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(report().out.find("HLPPATH=\"" + std::string(127, 'p') + "\" (include)"),
            std::string::npos);
}

TEST_F(Setup, OptionSpellings) {
  const struct {
    std::vector<std::string> args;
    bool installs;
  } cases[] = {
      {{"-SETUP"}, true},
      {{"-Setup"}, true},
      {{"-vsetup"}, true},
      {{"-setup", "-zzz", "extra", "+0"}, true},  // what follows is never looked at
      {{"-setupx"}, false},
      {{"-zzz", "-setup"}, false},
  };
  // Answered with "n", so the copy stays the same for all rows. Case does not matter and other
  // letters may precede "setup", but an unknown option before it ends the run first.
  for (const auto& c : cases) {
    Result r = run(setup("n\n", {{"HLPPAGER", "more"}}, c.args));
    // rfind from position 0 can match only there, so this asks whether the output starts with the
    // rule.
    EXPECT_EQ(r.out.rfind(kRule, 0) == 0, c.installs) << c.args[0] << ": " << r.out;
  }
}

TEST_F(Setup, ProgramFoundThroughPath) {
  // Argument 0 without a "/", as a shell that found the program in PATH
  // leaves it: the running program's file is rewritten.
  Invocation r = setup("y\n", {{"HLPSUFF", ".TXT"}});
  r.argv0 = "hview";
  r.env["PATH"] = path_with_bin(t);
  Result out = run(r);
  EXPECT_NE(out.out.find("\"" + binary + "\""), std::string::npos) << out.out;
  EXPECT_NE(report().out.find("HLPSUFF=\".TXT\" (include)"), std::string::npos);
}

TEST_F(Setup, FilesThatCannotBeRewritten) {
  std::string before = read_file(binary);
  bool root = geteuid() == 0;
  Invocation r = setup("y\n", {{"HLPPAGER", "more"}});
  // Permission bits do not stop the superuser, so the run has to happen as another user.
  r.in_child = become_nobody;

  // A file the user may not write.
  if (!root) chmod(binary.c_str(), 0555);
  Result out = run(r);
  // Refused before anything is listed or asked.
  EXPECT_EQ(out.out, binary + " : no write permission\n");
  EXPECT_EQ(out.status, 1);

  // A directory that cannot take the new file.
  if (root) {
    // Now the file itself is writable for the run but its directory is not, so the failure comes
    // only after the question, when the new file is to be made.
    ASSERT_EQ(chown(binary.c_str(), 65534, 65534), 0);
  } else {
    chmod(binary.c_str(), 0755);
    chmod((t / "bin").c_str(), 0555);
  }
  out = run(r);
  EXPECT_NE(out.out.find(kShiftJis.question + binary + " : file open error\n"), std::string::npos)
      << out.out;
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(read_file(binary), before);
}

}  // namespace
