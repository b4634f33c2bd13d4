// The pager on a terminal: its words, its status, the verbose pause.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"

namespace {

struct Pager : ::testing::Test {
  TempDir t;
  std::string record;
  void SetUp() override {
    t.write("s/DOC.DOC", "the document\n");
    record = t / "record";
    std::string script = t.write("bin/fakepager",
                                 "#!/bin/sh\n"
                                 "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$RECORD\"\n"
                                 "exit 7\n");
    chmod(script.c_str(), 0755);
    chmod(t.write("cwdpager", "#!/bin/sh\nexit 0\n").c_str(), 0755);
    chmod(t.write("bin/sttypager", "#!/bin/sh\nstty -a > \"$RECORD\"\n").c_str(), 0755);
  }
  Invocation on_terminal(const std::string& pager, std::vector<std::string> args) {
    Invocation r;
    r.cwd = t.path;
    r.pty = true;
    r.env["PATH"] = path_with_bin(t);
    r.env["RECORD"] = record;
    r.env["HLPPATH"] = "s";
    r.env["HLPPAGER"] = pager;
    r.args = std::move(args);
    return r;
  }
  std::string recorded() { return take_file(record); }

  // The real less on lines L001 to L100 of s/HITS.DOC, lines 30, 50 and 70
  // holding `at30`, `at50` and `at70`, "n" typed once: what it showed before
  // line 70 came and after.
  struct LessView {
    Result result;
    std::string first, after;
  };
  LessView less_on_hits(const std::vector<std::string>& args, const std::string& at30,
                        const std::string& at50, const std::string& at70) {
    std::string text;
    for (int i = 1; i <= 100; i++) {
      char number[8];
      snprintf(number, sizeof number, "L%03d ", i);
      text += number + (i == 30 ? at30 : i == 70 ? at70 : i == 50 ? at50 : "-") + " end\n";
    }
    t.write("s/HITS.DOC", text);
    Invocation r = on_terminal("less +%l %p %f", args);
    r.env["TERM"] = "xterm";
    r.env["LESSHISTFILE"] = "-";
    r.columns = 80;
    r.dialogue = {{"HITS.DOC\x1b[27m", "n"}, {"L070", "q"}};
    LessView view{run(r), std::string(), std::string()};
    size_t next = view.result.out.find("L070");
    if (next != std::string::npos) {
      view.first = view.result.out.substr(0, next);
      view.after = view.result.out.substr(next);
    }
    return view;
  }
};

TEST_F(Pager, WordsOfTheTemplate) {
  const struct {
    std::string pager;
    std::vector<std::string> args;
    std::string words;
  } cases[] = {
      {"fakepager", {"doc"}, "[s/DOC.DOC]\n"},
      {"fakepager %f +%l", {"doc"}, "[s/DOC.DOC]\n[+1]\n"},
      {"fakepager %f +%l", {"+120", "doc"}, "[s/DOC.DOC]\n[+120]\n"},
      {"fakepager ^L ^F", {"doc", "+3"}, "[3]\n[s/DOC.DOC]\n"},
      {"fakepager +%l", {"doc"}, "[+1]\n[s/DOC.DOC]\n"},
      {"fakepager %f %f", {"doc"}, "[s/DOC.DOC]\n[s/DOC.DOC]\n"},
      {"fakepager a%%fb", {"doc"}, "[a%s/DOC.DOCb]\n"},
      {"fakepager 50%", {"doc"}, "[50%]\n[s/DOC.DOC]\n"},
      {"fakepager +%l", {"+99999", "doc"}, "[+32767]\n[s/DOC.DOC]\n"},
      {t / "bin/fakepager", {"./s/DOC.DOC"}, "[./s/DOC.DOC]\n"},  // a path, unchanged
  };
  for_each_case(cases, [](const auto& c) { return c.pager + " " + shown_args(c.args); },
                [&](const auto& c) {
                  Result r = run(on_terminal(c.pager, c.args));
                  EXPECT_EQ(recorded(), c.words);
                  EXPECT_EQ(r.status, 7);  // the pager's own status
                  EXPECT_EQ(r.out, "");
                });
}

TEST_F(Pager, VerboseShowsTheCommandAndWaitsForAKey) {
  Invocation r = on_terminal("fakepager -x", {"-v", "doc"});
  auto not_yet = [this] { EXPECT_NE(access(record.c_str(), F_OK), 0) << "pager ran early"; };
  const char kTrap[] = "\n--- VERBOSE TRAP : TYPE ANY KEY TO CONTINUE --- ";
  r.dialogue = keys_at_both_pauses(kTrap, not_yet);
  Result out = run(r);
  EXPECT_EQ(out.out, std::string("HLPPATH=\"s\" (env)\nHLPSUFF=\".DOC\" (default)\n"
                                 "HLPPAGER=\"fakepager -x\" (env)\n") +
                         kTrap + "\nCommand to execute : fakepager -x s/DOC.DOC \n" + kTrap +
                         "\n");
  EXPECT_EQ(recorded(), "[-x]\n[s/DOC.DOC]\n");
  EXPECT_EQ(out.status, 7);
}

TEST_F(Pager, TerminalIsRestoredAfterThePause) {
  Invocation r = on_terminal("sttypager", {"-v", "doc"});
  r.dialogue = keys_at_both_pauses("TYPE ANY KEY TO CONTINUE --- ");
  Result out = run(r);
  EXPECT_EQ(out.status, 0);
  std::string modes = " " + recorded();
  for (const char* mode : {" icanon ", " echo "})
    EXPECT_NE(modes.find(mode), std::string::npos) << mode << modes;
}

TEST_F(Pager, PagerThatCannotStart) {
  chmod(t.write("bin/noexec", "#!/bin/sh\n").c_str(), 0644);
  // One word of 135,000 bytes, past the system's limit for one argument.
  std::string big_word = "fakepager ";
  for (int i = 0; i < 15000; i++) big_word += "%f";
  const struct {
    std::string pager, out;
  } cases[] = {
      {"nosuchpager %f", "nosuchpager %f : pager not found\n"},
      {"cwdpager", "cwdpager : pager not found\n"},  // the current directory is not searched
      {" \t ", " ?  : pager not found\n"},  // no word: nothing is started; the tab shows as "?"
      {"", "hview : pager not found\n"},  // no template to name: the program is named
      {"s/DOC.DOC/x", "s/DOC.DOC/x : pager not found\n"},  // ENOTDIR
      {"noexec", "noexec : pager could not be started: Permission denied\n"},
      {big_word, big_word + " : pager could not be started: Argument list too long\n"},
  };
  for_each_case(cases, [](const auto& c) { return c.pager; }, [&](const auto& c) {
    Result r = run(on_terminal(c.pager, {"doc"}));
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 1);
  });
}

TEST_F(Pager, PathThatLooksLikeAnOptionIsNotOne) {
  // Relative section directories reached through a wildcard entry.
  t.write("-R/X.DOC");
  t.write("+!rm x;/Y.DOC");
  const struct {
    std::string pager;
    std::vector<std::string> args;
    std::string words;
  } cases[] = {
      {"fakepager", {"x"}, "[./-R/X.DOC]\n"},
      {"fakepager %f +%l", {"x"}, "[./-R/X.DOC]\n[+1]\n"},
      {"fakepager", {"y"}, "[./+!rm x;/Y.DOC]\n"},
      {"fakepager -p%f", {"y"}, "[-p./+!rm x;/Y.DOC]\n"},
  };
  for_each_case(cases, [](const auto& c) { return c.pager + " " + shown_args(c.args); },
                [&](const auto& c) {
                  Invocation r = on_terminal(c.pager, c.args);
                  r.env["HLPPATH"] = "[-+]*";
                  run(r);
                  EXPECT_EQ(recorded(), c.words);
                });
  Invocation r = on_terminal("fakepager", {"-v", "x"});
  r.env["HLPPATH"] = "[-+]*";
  r.dialogue = keys_at_both_pauses("TYPE ANY KEY TO CONTINUE --- ");
  EXPECT_NE(run(r).out.find("Command to execute : fakepager ./-R/X.DOC \n"), std::string::npos);
}

// The real less on a terminal: the hit's line at the top with the hit in
// standout, and "n" at the next hit, whatever the phrase holds: each case's
// decoy line between the two would be found by a phrase taken as a pattern
// or cut short as an option string.
TEST_F(Pager, LessShowsTheHitHighlightedAndFindsTheNext) {
  if (find_on_path("less").empty()) GTEST_SKIP() << "less not on PATH";
  SKIP_ON_WINDOWS("less is a POSIX program");
  const struct {
    std::string phrase, hit, next, decoy;
  } cases[] = {
      {"Target", "tarGET", "TARGET", "targe"},
      {"a.b", "a.b", "A.B", "axb"},
      {"a*b", "a*b", "A*B", "aab b"},
      {"[ab]", "[ab]", "[AB]", "a b"},
      {"a$", "a$", "A$", "a"},
      {"c\\d", "c\\d", "C\\D", "cd c d"},
      {"^e", "^e", "^E", "e"},
      {"-f", "-f", "-F", "f"},
      {"!g", "!g", "!G", "g"},
      {"*h", "*h", "*H", "h"},
      {"@i", "@i", "@I", "i"},
      {"two words", "two words", "TWO Words", "two"},
  };
  for_each_case(cases, [](const auto& c) { return c.phrase; }, [&](const auto& c) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"+/" + c.phrase, "hits"}, {"-o", c.phrase}}) {
      SCOPED_TRACE(shown_args(args));
      // Lines 30 and 70 hold the phrase, line 50 the decoy.
      LessView view = less_on_hits(args, c.hit, c.decoy, c.next);
      const Result& out = view.result;
      EXPECT_EQ(out.status, 0);
      ASSERT_FALSE(view.after.empty()) << out.out;
      const std::string &first = view.first, &after = view.after;
      EXPECT_NE(first.find("L030 \x1b[7m" + c.hit + "\x1b[27m end"), std::string::npos) << first;
      EXPECT_EQ(first.find("L029"), std::string::npos) << "the hit is not at the top";
      EXPECT_NE(after.find("L070 \x1b[7m" + c.next + "\x1b[27m end"), std::string::npos)
          << after;
      EXPECT_EQ(out.out.find("L050 \x1b[7m"), std::string::npos) << "the decoy matched";
      EXPECT_EQ(out.out.find("Pattern"), std::string::npos) << out.out;
    }
  });
}

// -of in the real less: each word of the question in standout where a word
// of the text begins, in either case, and "n" at the next line that holds
// one; line 50 holds a word only inside another.
TEST_F(Pager, LessShowsTheQuestionsWordsHighlighted) {
  if (find_on_path("less").empty()) GTEST_SKIP() << "less not on PATH";
  SKIP_ON_WINDOWS("less is a POSIX program");
  LessView view = less_on_hits({"-of", "zebra lion"}, "Zebra and LIONS", "azebra", "a lion");
  const Result& out = view.result;
  EXPECT_EQ(out.status, 0);
  ASSERT_FALSE(view.after.empty()) << out.out;
  const std::string &first = view.first, &after = view.after;
  EXPECT_NE(first.find("L030 \x1b[7mZebra\x1b[27m and \x1b[7mLION\x1b[27mS end"), std::string::npos)
      << first;
  EXPECT_EQ(first.find("L029"), std::string::npos) << "the best line is not at the top";
  EXPECT_NE(after.find("L070 a \x1b[7mlion\x1b[27m end"), std::string::npos) << after;
  EXPECT_EQ(out.out.find("L050 a\x1b[7m"), std::string::npos) << "a word inside another matched";
  EXPECT_EQ(out.out.find("Pattern"), std::string::npos) << out.out;
}

TEST_F(Pager, OutputToAFileIsCopiedNotPaged) {
  Invocation r = on_terminal("fakepager", {"doc"});
  // Only the terminal is taken away. Had the pager still run, it would have left a record and
  // status 7.
  r.pty = false;
  Result out = run(r);
  EXPECT_EQ(out.out, "the document\n");
  EXPECT_EQ(out.status, 0);
  EXPECT_NE(access(record.c_str(), F_OK), 0);
}

}  // namespace
