// Names, settings and paths that hold control bytes reach a terminal only as
// "?", and byte for byte anywhere else; a signal during the verbose pause
// leaves the terminal as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "harness.h"

namespace {

// The prompt of the verbose pause. Dialogues wait for it before they type or send a signal, and
// the expected output repeats it, so it must match hview's text exactly.
const char kTrap[] = "\n--- VERBOSE TRAP : TYPE ANY KEY TO CONTINUE --- ";
// Holds two control bytes, ESC and BEL, so a terminal must be shown "x?]0;TITLE?".
const std::string kDir = "x\033]0;TITLE\007";  // sets the window title

struct TerminalSafety : ::testing::Test {
  TempDir t;
  void SetUp() override {
    t.write(kDir + "/A\033[31mRED.DOC", "red\n");
    t.write(kDir + "/B\rCR.DOC");
    t.write(kDir + "/C\177DEL.DOC");
    chmod(t.write("bin/fakepager", "#!/bin/sh\nprintf '[%s]' \"$@\" > \"$RECORD\"\n").c_str(),
          0755);
  }
  Invocation invocation(std::vector<std::string> args, bool pty) {
    Invocation r;
    r.cwd = t.path;
    r.pty = pty;
    r.env["PATH"] = path_with_bin(t);
    r.env["RECORD"] = t / "record";
    r.env["HLPPATH"] = "x*";  // a wildcard entry finds the directory
    r.env["HLPPAGER"] = "fakepager";
    r.args = std::move(args);
    return r;
  }
};

TEST_F(TerminalSafety, ListingOnATerminalAndToAFile) {
  const std::string banner =
      "Help file viewer Version 3.03    by KEOR\n"
      " usage: hview [[-]<section#>] [+<line#>] [-l] [name]\n";
  // A cell is 10 columns wide: the longest name as shown, "A?[31mred", takes 9, plus one blank.
  // "B?cr" takes 4 and gets 6 blanks. The colour sequences around each first letter are hview's
  // own; they reach the terminal intact and take no columns.
  Result r = run(invocation({"-l"}, true));
  EXPECT_EQ(r.out, banner + "\n[SECTION 1: x?]0;TITLE? (3)]\n"
                            "\033[7;33mA\033[0m?[31mred \033[7;33mB\033[0m?cr      "
                            "\033[7;33mC\033[0m?del\n");
  EXPECT_EQ(r.status, 0);
  r = run(invocation({"-l"}, false));
  EXPECT_EQ(r.out, banner + "\n[SECTION 1: " + kDir + " (3)]\nA\033[31mred B\rcr      C\177del\n");
}

TEST_F(TerminalSafety, MessagesReportsAndDialogue) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string argv0;
    std::string terminal, file;  // what the output holds on each
  } cases[] = {
      {"fatal with a name", {"n\033[2Jx"}, {}, "", "n?[2Jx : no such a document\n",
       "n\033[2Jx : no such a document\n"},
      {"fatal while the command line is read", {"+0\033[2J"}, {}, "", "+0?[2J : illegal line no\n",
       "+0\033[2J : illegal line no\n"},
      {"fatal naming the program", {"+1"}, {}, "/tmp/h\033[5mv",
       "h?[5mv : no document name specified\n", "h\033[5mv : no document name specified\n"},
      {"usage line", {"-l", "zz"}, {}, "/tmp/h\007v", " usage: h?v [[-]", " usage: h\007v [[-]"},
      {"pager template in a message", {"a"}, {{"HLPPAGER", "nosuch\033[2J"}}, "",
       "nosuch?[2J : pager not found\n", ""},
      {"self-install dialogue", {"-setup"}, {{"HLPPATH", "\033]0;T\007"}}, hview_binary(),
       "HLPPATH=?]0;T?\n", "HLPPATH=\033]0;T\007\n"},
  };
  for_each_case(cases, [](const auto& c) { return c.what; }, [&](const auto& c) {
    for (bool pty : {true, false}) {
      Invocation r = invocation(c.args, pty);
      for (const auto& [k, v] : c.env) r.env[k] = v;
      if (!c.argv0.empty()) {
        r.argv0 = c.argv0;
        r.program = hview_binary();
      }
      r.input = "n\n";
      if (pty && c.args[0] == "-setup") r.dialogue = {{"(y/n) ? ", "n\n"}};
      Result out = run(r);
      const std::string& want = pty ? c.terminal : c.file;
      if (want.empty()) continue;  // a pipe runs no pager
      EXPECT_NE(out.out.find(want), std::string::npos) << (pty ? "(terminal): " : ": ") << out.out;
    }
  });
}

TEST_F(TerminalSafety, VerboseReportAndCommand) {
  Invocation r = invocation({"-v", "a"}, true);
  r.env["HLPSUFF"] = "\033[8m.DOC";
  t.write(kDir + "/a.\033[8m.DOC", "");
  r.dialogue = keys_at_both_pauses(kTrap);
  Result out = run(r);
  EXPECT_EQ(out.out, "HLPPATH=\"x*\" (env)\nHLPSUFF=\"?[8m.DOC\" (env)\n"
                     "HLPPAGER=\"fakepager\" (env)\n" + std::string(kTrap) +
                         "\nCommand to execute : fakepager x?]0;TITLE?/a.?[8m.DOC \n" + kTrap +
                         "\n");
  // The pager itself is given the real path.
  EXPECT_EQ(read_file(t / "record"), "[" + kDir + "/a.\033[8m.DOC]");

  r.pty = false;
  r.dialogue.clear();
  out = run(r);
  EXPECT_EQ(out.out.substr(0, 37), "HLPPATH=\"x*\" (env)\nHLPSUFF=\"\033[8m.DOC\"");
}

TEST_F(TerminalSafety, C1ControlsAsTheLocaleEncodesThem) {
  t.write("c1/D\xc2\x9b" "2J.DOC");  // U+009B, a CSI to a UTF-8 terminal
  t.write("c1/E\x9b" "2J.DOC");      // 0x9B, a CSI to an 8-bit terminal
  const struct {
    const char* locale;
    std::string cells;
  } cases[] = {
      {"C.UTF-8", "\033[7;33mD\033[0m??2j     \033[7;33mE\033[0m\x9b" "2j\n"},
      {"C", "\033[7;33mD\033[0m\xc2?2j     \033[7;33mE\033[0m?2j\n"},
  };
  for_each_case(cases, [](const auto& c) { return c.locale; }, [&](const auto& c) {
    Invocation r = invocation({"-l"}, true);
    r.env["HLPPATH"] = "!c1";
    r.env["LC_ALL"] = c.locale;
    Result out = run(r);
    EXPECT_NE(out.out.find("\n[SECTION 1 (2)]\n" + c.cells), std::string::npos) << out.out;
  });
}

// -b and -bk leave out what they cannot show as it stands, on a terminal and
// off it alike, by the rule of terminal_safe under the run's locale.
TEST_F(TerminalSafety, NamesListingLeavesOutC1Controls) {
  t.write("v\xc2\x9b" "dir/CSI\xc2\x9b" "2JX.DOC", "needle\n");  // U+009B in both
  t.write("v\xc2\x9b" "dir/PLAIN.DOC", "needle\n");                  // in the path only
  t.write("c1/CSI\x9b" "2JY.DOC", "needle\n");                        // 0x9B in the name
  t.write("c1/SAFE.DOC", "needle\n");
  const struct {
    const char* locale;
    std::string out;
  } cases[] = {
      {"C.UTF-8", "csi\x9b" "2jy\tc1/CSI\x9b" "2JY.DOC\nsafe\tc1/SAFE.DOC\n"},
      {"C", "safe\tc1/SAFE.DOC\n"},
  };
  for_each_case(cases, [](const auto& c) { return c.locale; }, [&](const auto& c) {
    for (const char* option : {"-b", "-bk"}) {
      for (bool pty : {true, false}) {
        std::vector<std::string> args = {option};
        if (std::string(option) == "-bk") args.push_back("needle");
        Invocation r = invocation(args, pty);
        r.env["HLPPATH"] = "c1 v*";
        r.env["LC_ALL"] = c.locale;
        Result out = run(r);
        EXPECT_EQ(out.out, c.out) << option << (pty ? " (terminal)" : "");
      }
    }
  });
}

TEST(TerminalRestored, OnEverySignalDuringTheVerbosePause) {
  TempDir t;
  t.write("s/DOC.DOC");
  // A shell that survives the signal reports how hview ended and how it left
  // the terminal.
  for (const EndingSignal& c : ending_signals({SIGTERM, SIGHUP})) {
    Invocation r = invocation_in(t, "s", {}, true);
    expect_ended_and_restored(run(through_a_shell(r, "-v doc", kTrap, c)), c);
  }
}

}  // namespace
