// From a hit to its line: the start argument "+/TEXT", -o that pages each
// matching document at its hit, and -a for every section's copy of a name.
// On a terminal the pager is a script that records its arguments and the
// bytes it reads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"

namespace {

// The fixed tail of a prompt; a test puts the next document and the number remaining before it. As
// a char array it must become a std::string before another literal can be joined to it.
const char kPrompt[] = " left. View? [Enter/y: view, n: skip, q: quit] ";

struct Open : ::testing::Test {
  TempDir t;
  std::string record;
  void SetUp() override {
    record = t / "record";
    // "[ARG]" a line for each argument, then the bytes of the file (the
    // last argument), then a mark; the status is PAGER_STATUS. The first
    // pager runs the command CHANGE, if there is one.
    chmod(t.write("bin/recpager",
                  "#!/bin/sh\n"
                  "if [ -n \"$CHANGE\" ] && [ ! -e \"$RECORD.changed\" ]; then\n"
                  "  sh -c \"$CHANGE\"; : > \"$RECORD.changed\"\n"
                  "fi\n"
                  "for a in \"$@\"; do printf '[%s]' \"$a\"; done >> \"$RECORD\"\n"
                  "for a in \"$@\"; do f=$a; done\n"
                  "{ printf '\\n'; cat \"$f\"; printf '|\\n'; } >> \"$RECORD\"\n"
                  "exit ${PAGER_STATUS:-7}\n")
              .c_str(),
          0755);
    t.write("s/DOC.DOC", "one\ntwo\nthree has the Target\nfour target\n");
    t.write("s/OTHER.DOC", "nothing\n");
    t.write("t/DOC.DOC", "a\nb\nc\nd\ntarget in section two\n");
    t.write("dir/FILE.TXT", "x\ntarget\n");
  }
  Invocation on_terminal(std::vector<std::string> args, const std::string& path = "s t") {
    Invocation r = invocation_in(t, path, std::move(args), true);
    r.env["PATH"] = path_with_bin(t);
    r.env["RECORD"] = record;
    r.env["HLPPAGER"] = "recpager +%l %f";
    return r;
  }
  Invocation piped(std::vector<std::string> args, const std::string& path = "s t") {
    return invocation_in(t, path, std::move(args));
  }
  std::string recorded() { return take_file(record); }
};

// A document as the recording pager shows it: its arguments and its bytes.
std::string paged(const std::string& line, const std::string& path, const std::string& text) {
  // The "|" comes right after the last byte, so it shows whether the text ended in a newline: "z
  // NEEDLE" without one is recorded as "z NEEDLE|".
  return "[+" + line + "][" + path + "]\n" + text + "|\n";
}

// Has to stay equal to what SetUp() writes to s/DOC.DOC.
const char kDoc[] = "one\ntwo\nthree has the Target\nfour target\n";

TEST_F(Open, StartsAtTheFirstLineHoldingTheText) {
  const struct {
    std::vector<std::string> args;
    std::string words;
  } cases[] = {
      {{"+/target", "doc"}, paged("3", "s/DOC.DOC", kDoc)},
      {{"+/TARGET", "doc"}, paged("3", "s/DOC.DOC", kDoc)},  // either letter case
      {{"doc", "+/four t"}, paged("4", "s/DOC.DOC", kDoc)},  // after the name, blanks in it
      {{"+/o", "doc"}, paged("1", "s/DOC.DOC", kDoc)},
      {{"+/target", "do"}, paged("3", "s/DOC.DOC", kDoc)},  // a prefix
      {{"2", "+/target", "doc"}, paged("5", "t/DOC.DOC", "a\nb\nc\nd\ntarget in section two\n")},
      {{"+/target", "dir/FILE.TXT"}, paged("2", "dir/FILE.TXT", "x\ntarget\n")},
      {{"+/target", "+9", "doc"}, paged("9", "s/DOC.DOC", kDoc)},  // the last start wins
      {{"+9", "+/target", "doc"}, paged("3", "s/DOC.DOC", kDoc)},
  };
  for_each_case(cases, [](const auto& c) { return shown_args(c.args); }, [&](const auto& c) {
    Result r = run(on_terminal(c.args));
    EXPECT_EQ(recorded(), c.words);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 7);
  });
}

TEST_F(Open, TextNotFoundStartsAtLineOneAndSaysSo) {
  Result r = run(on_terminal({"+/absent", "doc"}));
  EXPECT_EQ(recorded(), paged("1", "s/DOC.DOC", kDoc));
  EXPECT_EQ(r.out, "+/absent : not found in s/DOC.DOC\n");
  EXPECT_EQ(r.status, 7);
  // A phrase holds no line end, as the search's never does.
  r = run(on_terminal({"+/two\nthree", "doc"}));
  EXPECT_EQ(recorded(), paged("1", "s/DOC.DOC", kDoc));
  EXPECT_EQ(r.status, 7);
}

// An empty phrase is refused with status 1 on a terminal and on a pipe alike, and no document is
// opened.
TEST_F(Open, NoTextAfterTheSlashIsAMissingPhrase) {
  for (bool terminal : {false, true}) {
    Result r = run(terminal ? on_terminal({"+/", "doc"}) : piped({"+/", "doc"}));
    EXPECT_EQ(r.out, "+/ : no phrase given\n") << terminal;
    EXPECT_EQ(r.status, 1);
  }
  // The script creates the record with its first write, so a missing file means that it never
  // started. This works because recorded(), which deletes the file, has not been called here.
  EXPECT_NE(access(record.c_str(), F_OK), 0) << "pager ran";
}

// A pipe gets the document from its first byte whatever the start argument says. The "not found"
// message of the terminal case must not appear on either stream, as it would mix with the copy or
// trouble a script.
TEST_F(Open, OffATerminalTheDocumentIsCopiedWhole) {
  for (const char* start : {"+/target", "+/absent", "+3"}) {
    Result r = run(piped({start, "doc"}));
    EXPECT_EQ(r.out, kDoc) << start;
    EXPECT_EQ(r.err, "") << start;
    EXPECT_EQ(r.status, 0) << start;
  }
}

TEST_F(Open, VerboseShowsTheLineFound) {
  Invocation r = on_terminal({"-v", "+/target", "doc"});
  r.dialogue = keys_at_both_pauses("\n--- VERBOSE TRAP : TYPE ANY KEY TO CONTINUE --- ");
  Result out = run(r);
  EXPECT_NE(out.out.find("Command to execute : recpager +3 s/DOC.DOC \n"), std::string::npos)
      << out.out;
  EXPECT_EQ(recorded(), paged("3", "s/DOC.DOC", kDoc));
}

TEST_F(Open, TheLineOfACompressedDocumentsText) {
  if (!format_built("gzip"))
    GTEST_SKIP() << "gzip not built";
  if (find_on_path("gzip").empty()) GTEST_SKIP() << "gzip not on PATH";
  std::string in = t.write("z.in", "first\nsecond\nthird target\n");
  std::string command = "gzip -c -n < '" + in + "' > '" + t.path + "/z/ZIP.DOC.gz'";
  t.mkdir("z");
  ASSERT_EQ(std::system(command.c_str()), 0);
  Result r = run(on_terminal({"+/TARGET", "zip"}, "z"));
  std::string words = recorded();
  EXPECT_EQ(words.substr(0, 5), "[+3][") << words;
  EXPECT_NE(words.find("]\nfirst\nsecond\nthird target\n|\n"), std::string::npos) << words;
  EXPECT_EQ(r.status, 7);
}

// On a terminal as off it, a document that cannot be opened ends the run
// before any pager starts, whatever the pager or the start.
TEST_F(Open, ADocumentThatCannotBeOpenedIsReportedOnATerminal) {
  t.write("dir/LOCKED.TXT", "target\n");
  t.write("dir/LOCKED.TXT.gz", "not read\n");
  chmod((t / "dir/LOCKED.TXT").c_str(), 0);
  chmod((t / "dir/LOCKED.TXT.gz").c_str(), 0);
  const struct {
    std::vector<std::string> args;
    std::string pager, out;
  } cases[] = {
      {{"dir/MISSING.TXT"}, "more", "dir/MISSING.TXT : file open error\n"},
      {{"dir/MISSING.TXT"}, "recpager +%l %f", "dir/MISSING.TXT : file open error\n"},
      {{"dir/LOCKED.TXT"}, "recpager +%l %f", "dir/LOCKED.TXT : file open error\n"},
      {{"dir/LOCKED.TXT.gz"}, "recpager +%l %f", "dir/LOCKED.TXT.gz : file open error\n"},
      {{"+/target", "dir/LOCKED.TXT"}, "recpager +%l %f", "dir/LOCKED.TXT : file open error\n"},
  };
  for_each_case(cases, [](const auto& c) { return c.pager + " " + shown_args(c.args); },
                [&](const auto& c) {
                  Invocation r = on_terminal(c.args);
                  r.env["HLPPAGER"] = c.pager;
                  // A copy that nobody can run wherever the build lies.
                  r.program = copy_of_hview(t);
                  r.in_child = become_nobody;
                  Result out = run(r);
                  EXPECT_EQ(out.out, c.out);
                  EXPECT_EQ(out.status, 1);
                  EXPECT_NE(access(record.c_str(), F_OK), 0) << "pager ran";
                  // The same as the copy says it.
                  r.pty = false;
                  EXPECT_EQ(run(r).out, c.out);
                });
}

TEST_F(Open, HelpListsThemWithinEightyColumns) {
  Result r = run(piped({"--help"}));
  for (const char* item : {"\n  +/TEXT ", "\n  -o PHRASE ", "\n  -a NAME "})
    EXPECT_NE(r.out.find(item), std::string::npos) << item;
  // `nl` is set in the loop's condition, and `at` then moves just past that newline, so each pass
  // measures one line without its line end. The length is counted in bytes.
  for (size_t at = 0, nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1)
    EXPECT_LE(nl - at, 80u) << r.out.substr(at, nl - at);
}

// -o: s1 holds the phrase in A (line 2) and C (its last line, no newline),
// s2 in D.
struct OpenEach : Open {
  // The base SetUp() has to be called by hand, as this one overrides it; without it there is
  // neither a record path nor a pager script.
  void SetUp() override {
    Open::SetUp();
    t.write("s1/A.DOC", "alpha\nthe needle here\n");
    t.write("s1/B.DOC", "none\n");
    t.write("s1/C.DOC", "x\ny\nz NEEDLE");
    t.write("s2/D.DOC", "Needle\n");
  }
};

const std::string kA = paged("2", "s1/A.DOC", "alpha\nthe needle here\n");
const std::string kC = paged("3", "s1/C.DOC", "x\ny\nz NEEDLE");
const std::string kD = paged("1", "s2/D.DOC", "Needle\n");
// The number includes the document being offered: with C and D still to come it says 2, and at D
// it says "1 document" in the singular.
const std::string kPromptC = "Next: s1/C.DOC at line 3; 2 documents" + std::string(kPrompt);
const std::string kPromptD = "Next: s2/D.DOC at line 1; 1 document" + std::string(kPrompt);

TEST_F(OpenEach, EachMatchingDocumentAtItsHitOneKeyBetween) {
  const struct {
    const char* what;
    std::vector<Invocation::Step> dialogue;
    std::string paged;
    std::string shown;
    int status;
  } cases[] = {
      {"Enter, y", {{kPromptC, "\r", true}, {kPromptD, "y", true}}, kA + kC + kD,
       kPromptC + "\n" + kPromptD + "\n", 7},
      {"n, Enter", {{kPromptC, "n", true}, {kPromptD, "\r", true}}, kA + kD,
       kPromptC + "\n" + kPromptD + "\n", 7},
      {"another key rings the bell",
       {{kPromptC, "x", true}, {"\a", "n", true}, {kPromptD, "Y", true}},
       kA + kD, kPromptC + "\a\n" + kPromptD + "\n", 7},
      {"y, n", {{kPromptC, "y", true}, {kPromptD, "n", true}}, kA + kC,
       kPromptC + "\n" + kPromptD + "\n", 7},
      {"q", {{kPromptC, "q", true}}, kA, kPromptC + "\n", 0},
      {"y, q", {{kPromptC, "y", true}, {kPromptD, "q", true}}, kA + kC,
       kPromptC + "\n" + kPromptD + "\n", 0},
  };
  for_each_case(cases, [](const auto& c) { return c.what; }, [&](const auto& c) {
    Invocation r = on_terminal({"-o", "needle"}, "s1 s2");
    r.dialogue = c.dialogue;
    Result out = run(r);
    EXPECT_EQ(recorded(), c.paged);
    EXPECT_EQ(out.out, c.shown);
    EXPECT_EQ(out.status, c.status);
  });
}

TEST_F(OpenEach, TheLastPagersStatus) {
  Invocation r = on_terminal({"-o", "needle"}, "s1 s2");
  // A status other than the script's default shows that the value really comes from the pager.
  r.env["PAGER_STATUS"] = "3";
  r.dialogue = {{kPromptC, "n", true}, {kPromptD, "y", true}};
  Result out = run(r);
  EXPECT_EQ(recorded(), kA + kD);
  EXPECT_EQ(out.status, 3);
}

// A document of the walk that cannot be opened when its turn comes (the
// first pager changes it) is reported on standard error and the walk goes
// on; the run's status is then 1, unless a later pager's stands.
TEST_F(OpenEach, ADocumentThatCannotBeOpenedIsReportedAndTheWalkGoesOn) {
  const std::string p3 = "Next: a3/NAMELONG.DOC; 2 documents" + std::string(kPrompt);
  const std::string p4 = "Next: a4/NAME.DOC; 1 document" + std::string(kPrompt);
  t.write("a1/NAME.DOC", "first section\n");
  t.write("a3/NAMELONG.DOC", "third\n");
  t.write("a4/NAME.DOC", "fourth\n");
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string path, change;
    std::vector<Invocation::Step> dialogue;
    std::string paged, shown;
    int status;
  } cases[] = {
      {"-o: removed, the next paged", {"-o", "needle"}, "s1 s2", "rm s1/C.DOC",
       {{kPromptC, "y", true}, {kPromptD, "y", true}}, kA + kD,
       kPromptC + "\ns1/C.DOC : file open error\n" + kPromptD + "\n", 7},
      {"-o: a FIFO in its place, the next skipped", {"-o", "needle"}, "s1 s2",
       "rm s1/C.DOC && mkfifo s1/C.DOC", {{kPromptC, "y", true}, {kPromptD, "n", true}}, kA,
       kPromptC + "\ns1/C.DOC : file open error\n" + kPromptD + "\n", 1},
      {"-a: the last removed", {"-a", "name"}, "a1 a3 a4", "rm a4/NAME.DOC",
       {{p3, "y", true}, {p4, "y", true}},
       paged("1", "a1/NAME.DOC", "first section\n") + paged("1", "a3/NAMELONG.DOC", "third\n"),
       p3 + "\n" + p4 + "\na4/NAME.DOC : file open error\n", 1},
  };
  for_each_case(cases, [](const auto& c) { return c.what; }, [&](const auto& c) {
    t.write("s1/C.DOC", "x\ny\nz NEEDLE");
    t.write("a4/NAME.DOC", "fourth\n");
    Invocation r = on_terminal(c.args, c.path);
    r.env["CHANGE"] = c.change;
    r.dialogue = c.dialogue;
    Result out = run(r);
    EXPECT_EQ(recorded(), c.paged);
    EXPECT_EQ(out.out, c.shown);
    EXPECT_EQ(out.status, c.status);
    unlink((t / "s1/C.DOC").c_str());
    unlink((record + ".changed").c_str());
  });
}

TEST_F(OpenEach, NarrowedAsTheSearchIsAndOneDocumentWithoutAPrompt) {
  const struct {
    std::vector<std::string> args;
    std::string paged;
  } cases[] = {
      {{"-o", "needle", "2"}, kD},           // a section number
      {{"-o", "needle", "c"}, kC},           // a name prefix
      {{"-O", "the NEEDLE", "-1"}, kA},      // the letter in either case
      {{"-o", "z needle"}, kC},              // the hit on a last line without a newline
  };
  for_each_case(cases, [](const auto& c) { return shown_args(c.args); }, [&](const auto& c) {
    Result r = run(on_terminal(c.args, "s1 s2"));
    EXPECT_EQ(recorded(), c.paged);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 7);
  });
}

// The result is compared with that of -k and also with the fixed text, so the two options cannot
// drift together unnoticed.
TEST_F(OpenEach, NoMatchEndsAsTheSearchDoes) {
  Result o = run(on_terminal({"-o", "absent"}, "s1 s2"));
  Result k = run(on_terminal({"-k", "absent"}, "s1 s2"));
  EXPECT_EQ(o.out, k.out);
  EXPECT_EQ(o.out, "absent : no such a document\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(k.status, 1);
  EXPECT_NE(access(record.c_str(), F_OK), 0) << "pager ran";
}

TEST_F(OpenEach, OffATerminalExactlyTheSearch) {
  t.write("s2/bin.DOC", std::string("a\0b needle\n", 11));
  const std::vector<std::string> cases[] = {
      {"needle"},         {"NEEDLE"}, {"needle", "2"}, {"needle", "c"}, {"absent"},
      {"-b", "needle"},   {"needle", "-v"}, {"needle", "nosuch"}, {"two\nlines"},
  };
  for_each_case(cases, shown_args, [&](const std::vector<std::string>& args) {
    std::vector<std::string> k = {"-k"}, o = {"-o"};
    k.insert(k.end(), args.begin(), args.end());
    o.insert(o.end(), args.begin(), args.end());
    Result by_k = run(piped(k, "s1 s2"));
    Result by_o = run(piped(o, "s1 s2"));
    EXPECT_EQ(by_o.out, by_k.out);
    EXPECT_EQ(by_o.err, by_k.err);
    EXPECT_EQ(by_o.status, by_k.status);
  });
  Result r = run(piped({"-o"}, "s1 s2"));
  EXPECT_EQ(r.out, "-o : no phrase given\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(OpenEach, ASignalAtThePromptRestoresTheTerminalAndEndsTheRun) {
  // A shell that survives the signal reports how hview ended and how it left
  // the terminal.
  for (const EndingSignal& c : ending_signals({SIGHUP})) {
    Result out = run(through_a_shell(on_terminal({}, "s1 s2"), "-o needle", kPromptC, c));
    EXPECT_EQ(recorded(), kA) << c.what;
    expect_ended_and_restored(out, c);
  }
}

// Ctrl-Z at the prompt or the verbose pause, under a shell with job
// control: stopped, the run leaves the terminal as the shell had it;
// continued (fg), the prompt shows again and takes one key, without Enter,
// as before the stop.
TEST_F(OpenEach, StoppedAtThePromptAndContinued) {
  const std::string pause = "TYPE ANY KEY TO CONTINUE --- ";
  const struct {
    const char* what;
    std::string args, prompt;
    std::vector<Invocation::Step> after;  // the steps once continued
    std::string paged, shown_after;
  } cases[] = {
      {"-o", "-o needle", kPromptC, {{kPromptC, "y", true}, {kPromptD, "n", true}}, kA + kC,
       kPromptC + "\n" + kPromptD + "\n"},
      {"-v", "-v a", pause, {{pause, "k", true}, {pause, "k", true}},
       paged("1", "s1/A.DOC", "alpha\nthe needle here\n"), pause + "\nCommand to execute : "},
  };
  for_each_case(cases, [](const auto& c) { return c.what; }, [&](const auto& c) {
    Invocation r = on_terminal({}, "s1 s2");
    r.program = "/bin/sh";
    r.argv0 = "sh";
    r.args = {"-mc", "\"$HVIEW\" " + c.args +
                         "; echo stopped; stty -a; fg >/dev/null; echo status=$?"};
    r.env["HVIEW"] = hview_binary();
    r.dialogue = {{c.prompt, "\032", true}, {"stopped", ""}};
    r.dialogue.insert(r.dialogue.end(), c.after.begin(), c.after.end());
    Result out = run(r);
    EXPECT_EQ(recorded(), c.paged);
    size_t stopped = out.out.find("stopped");
    ASSERT_NE(stopped, std::string::npos) << out.out;
    std::string modes = out.out.substr(stopped, out.out.find(c.prompt, stopped) - stopped);
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-icanon"), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-echo "), std::string::npos) << modes;
    EXPECT_NE(out.out.find(c.shown_after, stopped), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("status=7"), std::string::npos) << out.out;
  });
}

// -a: the name in three sections (one of them by a prefix, one beside a
// longer name), not in a fourth.
struct OpenAll : Open {
  // "a3" matches by prefix alone, and in "a4" the exact NAME has to win over NAMEA, so each
  // section gives at most one document.
  void SetUp() override {
    Open::SetUp();
    t.write("a1/NAME.DOC", "first section\n");
    t.write("a2/OTHER.DOC", "not this\n");
    t.write("a3/NAMELONG.DOC", "third, by its prefix\n");
    t.write("a4/NAME.DOC", "fourth, exact\n");
    t.write("a4/NAMEA.DOC", "not this either\n");
  }
};

// Sections are copied in path order and "a2", which has no match, is passed over silently. Each
// text names its origin, so a wrong choice or order shows in the output.
TEST_F(OpenAll, OffATerminalEachCopiedInSectionOrder) {
  Result r = run(piped({"-a", "name"}, "a1 a2 a3 a4"));
  EXPECT_EQ(r.out, "first section\nthird, by its prefix\nfourth, exact\n");
  EXPECT_EQ(r.status, 0);
  // With a section number, the plain lookup.
  r = run(piped({"-a", "3", "name"}, "a1 a2 a3 a4"));
  EXPECT_EQ(r.out, "third, by its prefix\n");
  // No match anywhere: the plain lookup's miss.
  Result plain = run(piped({"absent"}, "a1 a2 a3 a4"));
  r = run(piped({"-a", "absent"}, "a1 a2 a3 a4"));
  EXPECT_EQ(r.out, plain.out);
  EXPECT_EQ(r.out, "absent : no such a document\n");
  EXPECT_EQ(r.status, 1);
}

// Without a text to look for, the prompts name no line and the pager starts at 1.
TEST_F(OpenAll, OnATerminalEachThroughThePagerWithThePrompt) {
  const std::string p3 = "Next: a3/NAMELONG.DOC; 2 documents" + std::string(kPrompt);
  const std::string p4 = "Next: a4/NAME.DOC; 1 document" + std::string(kPrompt);
  Invocation r = on_terminal({"-a", "name"}, "a1 a2 a3 a4");
  r.dialogue = {{p3, "y", true}, {p4, "\r", true}};
  Result out = run(r);
  EXPECT_EQ(recorded(), paged("1", "a1/NAME.DOC", "first section\n") +
                            paged("1", "a3/NAMELONG.DOC", "third, by its prefix\n") +
                            paged("1", "a4/NAME.DOC", "fourth, exact\n"));
  EXPECT_EQ(out.out, p3 + "\n" + p4 + "\n");
  EXPECT_EQ(out.status, 7);

  // With "+/TEXT" each starts at its own hit, the line shown in the prompt.
  r = on_terminal({"-a", "+/EXACT", "name"}, "a1 a2 a3 a4");
  const std::string q3 = "Next: a3/NAMELONG.DOC; 2 documents" + std::string(kPrompt);
  const std::string q4 = "Next: a4/NAME.DOC at line 1; 1 document" + std::string(kPrompt);
  r.dialogue = {{q3, "n", true}, {q4, "y", true}};
  out = run(r);
  EXPECT_EQ(recorded(), paged("1", "a1/NAME.DOC", "first section\n") +
                            paged("1", "a4/NAME.DOC", "fourth, exact\n"));
  // The message for a3 comes before its prompt, and so appears although that document is then
  // skipped: the search is done before the question is asked.
  EXPECT_EQ(out.out, "+/EXACT : not found in a1/NAME.DOC\n" +
                         std::string("+/EXACT : not found in a3/NAMELONG.DOC\n") + q3 + "\n" +
                         q4 + "\n");

  // With a section number, the plain lookup: one document, no prompt.
  out = run(on_terminal({"-a", "4", "name"}, "a1 a2 a3 a4"));
  EXPECT_EQ(recorded(), paged("1", "a4/NAME.DOC", "fourth, exact\n"));
  EXPECT_EQ(out.out, "");
}

}  // namespace

// The manual's recipe: -k's lines through a fuzzy finder, the chosen hit
// opened at its line.
TEST_F(OpenEach, TheFuzzyFinderRecipeOpensTheChosenHitAtItsLine) {
  std::string fzf = find_on_path("fzf");
  if (fzf.empty()) GTEST_SKIP() << "fzf not on PATH";
  // fzf splits each hit at ":", so {1} is the document and {2} its line. "become" replaces fzf
  // with hview, which makes the pager's 7 the status of the pipeline and of the shell.
  Invocation r = on_terminal(
      {"-c", "\"$HVIEW\" -k needle | \"$FZF\" --delimiter : --bind 'enter:become(\"$HVIEW\" +{2} {1})'"},
      "s1 s2");
  r.program = "/bin/sh";
  r.argv0 = "sh";
  r.env["HVIEW"] = hview_binary();
  r.env["FZF"] = fzf;
  r.env["TERM"] = "xterm";
  r.columns = 80;
  // "3/3" is fzf's count of matches and shows that the three hits have arrived; typing before that
  // could act on a partial list. "1/3" shows that the filter has taken effect, so Enter picks C's
  // hit and not the one selected before.
  r.dialogue = {{"3/3", "C.DOC"}, {"1/3", "\r"}};
  Result out = run(r);
  EXPECT_EQ(recorded(), kC);
  EXPECT_EQ(out.status, 7);
}
