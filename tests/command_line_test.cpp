// The command line, the driver's failures and the program name, from outside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "harness.h"

namespace {

// An array rather than a pointer, so that sizeof gives the text's length plus its closing null.
// The -V case relies on this: it cuts sizeof kBanner - 1 characters off kAll to put the settings
// between banner and listing.
const char kBanner[] =
    "Help file viewer Version 3.03    by KEOR\n"
    " usage: hview [[-]<section#>] [+<line#>] [-l] [name]\n";

/// A run off a terminal: its arguments, its standard output and status.
struct RunCase {
  std::vector<std::string> args;
  // The whole of standard output, compared exactly. Error messages belong here too, since
  // expect_runs wants standard error empty in each case.
  std::string out;
  int status;
};

// Three sections that each hold a FOO.DOC with its own text, so the output tells which section
// answered. Each test gets a new fixture, and so a tree of its own that it may add files to.
struct CommandLine : ::testing::Test {
  TempDir t;
  void SetUp() override {
    t.write("s1/FOO.DOC", "foo1\n");
    // A document named by a digit, like 4.DOC below, lets a number be either a section or a name.
    // "3 4" takes section 3 and prints "four", while "- 3" has its section settled by the "-" and
    // prints "three".
    t.write("s1/3.DOC", "three\n");
    t.write("s2/FOO.DOC", "foo2\n");
    t.write("s3/FOO.DOC", "foo3\n");
    t.write("s3/4.DOC", "four\n");
  }
  Result hview(std::vector<std::string> args) { return run_in(t, "s1;s2;s3", std::move(args)); }
  // N is deduced from the table, so a test can pass a plain local array and add rows without
  // keeping a count.
  template <size_t N>
  void expect_runs(const RunCase (&cases)[N]) {
    for_each_case(cases, [](const RunCase& c) { return shown_args(c.args); }, [&](const RunCase& c) {
      Result r = hview(c.args);
      // EXPECT, not ASSERT, so a wrong output still lets the status and standard error of the same
      // run be reported.
      EXPECT_EQ(r.out, c.out);
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.err, "");
    });
  }
};

// The listing of all sections: number, directory and count, then the names padded to ten columns.
// A file added to SetUp changes the counts and names here, and in the shorter listings the tables
// spell out.
const std::string kAll = std::string(kBanner) +
                         "\n[SECTION 1: s1 (2)]\n3         Foo\n"
                         "\n[SECTION 2: s2 (1)]\nFoo\n"
                         "\n[SECTION 3: s3 (2)]\n4         Foo\n";

TEST_F(CommandLine, Options) {
  // Some rows pin less obvious rules. Letters after a section number are ignored ("-3x" is section
  // 3), a number too large is reported as 32767, and a section may follow the name ("foo 2"). A
  // second word after the name passes in "foo bar" but is refused once a section came first, as in
  // "2 foo bar". Start lines do not shorten output off a terminal: "+5x +7 foo" still prints the
  // one line of foo.
  const RunCase cases[] = {
      {{}, kAll, 0},
      {{"-3x", "foo"}, "foo3\n", 0},
      {{"3x", "foo"}, "foo3\n", 0},
      {{"-0"}, "-0 : unknown option\n", 1},
      {{"0"}, "0 : no such a document\n", 1},
      {{"3", "4"}, "four\n", 0},
      {{"foo", "2"}, "foo2\n", 0},
      {{"foo", "bar"}, "foo1\n", 0},
      {{"2", "foo", "bar"}, "bar : too many args\n", 1},
      {{"3", "-4"}, "-4 : unknown option\n", 1},
      {{"-", "3"}, "three\n", 0},
      {{"3", "-"}, kAll, 0},
      {{"2", "-"}, kAll, 0},
      {{"-", "foo", "x"}, "x : too many args\n", 1},
      {{"+0", "foo"}, "+0 : illegal line no\n", 1},
      {{"+", "foo"}, "+ : illegal line no\n", 1},
      {{"+x", "foo"}, "+x : illegal line no\n", 1},
      {{"+-3", "foo"}, "+-3 : illegal line no\n", 1},
      {{"+5x", "+7", "foo"}, "foo1\n", 0},
      {{"-v", "foo"},
       "HLPPATH=\"s1;s2;s3\" (env)\nHLPSUFF=\".DOC\" (default)\nHLPPAGER=\"more\" (env)\n"
       "foo1\n",
       0},
      {{"-V"},
       std::string(kBanner) +
           "HLPPATH=\"s1;s2;s3\" (env)\nHLPSUFF=\".DOC\" (default)\nHLPPAGER=\"more\" (env)\n" +
           kAll.substr(sizeof kBanner - 1),
       0},
      {{"-l", "fo"},
       std::string(kBanner) + "\n[SECTION 1: s1 (1)]\nFoo\n\n[SECTION 2: s2 (1)]\nFoo\n"
                              "\n[SECTION 3: s3 (1)]\nFoo\n",
       0},
      {{"-L", "2"}, std::string(kBanner) + "\n[SECTION 2: s2 (1)]\nFoo\n", 0},
      {{"2"}, std::string(kBanner) + "\n[SECTION 2: s2 (1)]\nFoo\n", 0},
      {{"-set"}, "-set : unknown option\n", 1},
      {{"-s"}, "-s : unknown option\n", 1},
      {{"-setupx"}, "-setupx : unknown option\n", 1},
      {{"-lx"}, "-lx : unknown option\n", 1},
      {{"-x", "-setup"}, "-x : unknown option\n", 1},
      {{"+3"}, "hview : no document name specified\n", 1},
      {{"7", "foo"}, "7 : no such a section\n", 1},
      {{"-l", "7"}, std::string(kBanner) + "7 : no such a section\n", 1},
      {{"99999999", "foo"}, "32767 : no such a section\n", 1},
      {{"-99999999", "foo"}, "32767 : no such a section\n", 1},
      {{"nosuch"}, "nosuch : no such a document\n", 1},
  };
  expect_runs(cases);
}

// Each pair of job letters means what its letters say, or the run ends
// with a message before anything is read: no letter is dropped.
TEST_F(CommandLine, JobLettersCombinedOrRefused) {
  // The order in a message is not always the order typed: "-l +/foo" reports +/foo against -l, and
  // "-df" reports -f against -d. Where several letters clash, one pair is named: "-aof" mentions
  // -o alone.
  const RunCase cases[] = {
      {{"-o", "foo1", "-a", "foo"}, "-a : cannot be combined with -o\n", 1},
      {{"-a", "-k", "foo1", "foo"}, "-a : cannot be combined with -k\n", 1},
      {{"-al", "foo"}, "-a : cannot be combined with -l\n", 1},
      {{"-ab", "foo"}, "-a : cannot be combined with -b\n", 1},
      {{"-ad", "foo"}, "-a : cannot be combined with -d\n", 1},
      {{"-a", "-bo", "foo1", "foo"}, "-a : cannot be combined with -b\n", 1},
      {{"+2", "-l"}, "+2 : cannot be combined with -l\n", 1},
      {{"-l", "+/foo", "foo"}, "+/foo : cannot be combined with -l\n", 1},
      {{"+/foo", "-b", "foo"}, "+/foo : cannot be combined with -b\n", 1},
      {{"+2", "-d"}, "+2 : cannot be combined with -d\n", 1},
      {{"+2", "-k", "foo1"}, "+2 : cannot be combined with -k\n", 1},
      {{"+/x", "-o", "foo1", "foo"}, "+/x : cannot be combined with -o\n", 1},
      {{"-k", "foo1", "-o", "foo2"}, "foo2 : too many phrases\n", 1},
      {{"-kk", "one", "two"}, "two : too many phrases\n", 1},
      // The ranked search is a job of its own.
      {{"-a", "-f", "foo1", "foo"}, "-a : cannot be combined with -f\n", 1},
      {{"-aof", "foo1", "foo"}, "-a : cannot be combined with -o\n", 1},
      {{"+2", "-f", "foo1"}, "+2 : cannot be combined with -f\n", 1},
      {{"-f", "foo1", "-k", "foo"}, "-f : cannot be combined with -k\n", 1},
      {{"-df", "foo1"}, "-f : cannot be combined with -d\n", 1},
      {{"-ff", "one", "two"}, "two : too many questions\n", 1},
      // A job that needs a name gets no listing in its place.
      {{"2", "+3"}, "hview : no document name specified\n", 1},
      {{"-v", "+/foo"}, "hview : no document name specified\n", 1},
      {{"2", "-a"}, "hview : no document name specified\n", 1},
      {{"-va"}, "hview : no document name specified\n", 1},
      // What the letters say together.
      {{"-a", "+2", "foo"}, "foo1\nfoo2\nfoo3\n", 0},
      {{"2", "-a", "foo"}, "foo2\n", 0},  // one section: the plain lookup
      {{"+/foo", "+2", "foo"}, "foo1\n", 0},  // the last start given
      {{"-", "-l", "fo"},
       std::string(kBanner) + "\n[SECTION 1: s1 (1)]\nFoo\n\n[SECTION 2: s2 (1)]\nFoo\n"
                              "\n[SECTION 3: s3 (1)]\nFoo\n",
       0},  // after a lone "-" a word of "-" is still an option
  };
  expect_runs(cases);
}

// -b and -d make -o's search a list on a terminal too: -bo is -bk, -do -dk.
TEST_F(CommandLine, ANamesFormTurnsOpenIntoTheSearch) {
  SKIP_ON_WINDOWS(kOnWinesConsole);
  // Each row pairs a command line using -o with the -k line that must print the same. The last row
  // has the letters in separate words and a section number at the end.
  const struct {
    std::vector<std::string> open, search;
  } cases[] = {
      {{"-bo", "foo"}, {"-bk", "foo"}},
      {{"-do", "foo"}, {"-dk", "foo"}},
      {{"-o", "foo", "-b", "2"}, {"-k", "foo", "-b", "2"}},
  };
  for_each_case(cases, [](const auto& c) { return shown_args(c.open); }, [&](const auto& c) {
    Result open = run_in(t, "s1;s2;s3", c.open, true);
    Result search = run_in(t, "s1;s2;s3", c.search, true);
    // Without this, two runs that both printed nothing would pass as equal.
    EXPECT_NE(search.out, "");
    EXPECT_EQ(open.out, search.out);
    EXPECT_EQ(open.status, 0);
  });
}

// The help's lines say what those options do, as the cases above show it.
TEST_F(CommandLine, HelpSaysWhatTheOptionsDo) {
  // The texts looked for start and end with a newline, so each must match a whole line of the
  // help, spacing included.
  Result r = hview({"--help"});
  for (const char* line :
       {"\n  -                        all sections, explicitly; a number after it is a name\n",
        "\n  -o PHRASE                as -k; on a terminal, page each document at its hit\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
  EXPECT_EQ(r.status, 0);
}

// The name shown comes from the link the program is started through, in lower case. It keeps its
// extension in "prog.exe : ..." and loses it once the usage text has been printed, so the two runs
// expect different names.
TEST_F(CommandLine, ProgramNameLosesItsExtensionWithTheUsageText) {
  std::string link = t / "PROG.EXE";
  // ASSERT, because neither run below can start without the link.
  ASSERT_EQ(symlink(hview_binary().c_str(), link.c_str()), 0);
  Invocation r;
  r.cwd = t.path;
  r.program = link;
  r.argv0 = link;
  r.args = {"+3"};
  EXPECT_EQ(run(r).out, "prog.exe : no document name specified\n");
  r.args = {"-l"};  // the usage text comes before the missing pager
  EXPECT_EQ(run(r).out,
            "Help file viewer Version 3.03    by KEOR\n"
            " usage: prog [[-]<section#>] [+<line#>] [-l] [name]\n"
            "prog : env \"HLPPAGER\" not assigned\n");
}

// The last two names match no file, and they expect "file open error" rather than "no such a
// document": that wording shows the name was opened as a path and not looked up in the sections.
TEST_F(CommandLine, NameWithPathCharactersIsUsedAsAPath) {
  t.write("docs/intro", "intro text\n");
  const struct {
    std::string name, out;
    int status;
  } cases[] = {
      {"docs/intro", "intro text\n", 0},
      {t / "docs/intro", "intro text\n", 0},
      {"a:readme", "a:readme : file open error\n", 1},
      {"docs\\intro", "docs\\intro : file open error\n", 1},
  };
  for_each_case(cases, [](const auto& c) { return c.name; }, [&](const auto& c) {
    // Leaves only this case; the return ends the lambda, not the test.
    if (c.name == "docs\\intro" && windows_skips(c.name, "\\ parts a path on Windows")) return;
    Result r = hview({c.name});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
  });
}

TEST_F(CommandLine, NameNoSectionHoldsFallsBackToAFile) {
  // Written beside the sections, not in one, so only the fallback to the run's own directory can
  // find it.
  t.write("README", "plain file\n");
  Result r = hview({"README"});
  EXPECT_EQ(r.out, "plain file\n");
  EXPECT_EQ(r.status, 0);
}

// Where a run stops on a user's slip, a terminal on standard error gets one
// line more: what to try next. Standard output and the status stay the same.
TEST(NextStep, ShownOnlyWhereStandardErrorIsATerminal) {
  SKIP_ON_WINDOWS(kOnWinesConsole);
  TempDir t;
  t.write("s/A.DOC", "a\n");
  // path becomes the run's HLPPATH. Its entries may be parted by spaces as well as semicolons, and
  // the hint joins them with commas; ";" holds no entry, so there is nothing to hint at.
  const struct {
    std::vector<std::string> args;
    std::string path, message, hint;
  } cases[] = {
      {{"-x"}, "s", "-x : unknown option\n", "Try 'hview --help' for the options.\n"},
      {{"-lq", "a"}, "s", "-lq : unknown option\n", "Try 'hview --help' for the options.\n"},
      {{"-setx"}, "s", "-setx : unknown option\n", "Try 'hview --help' for the options.\n"},
      {{"a"}, "nowhere/* also/x?", "env HLPPATH : wrong format\n",
       "No directory matched these entries: nowhere/*, also/x?\n"},
      {{"a"}, ";", "env HLPPATH : wrong format\n", ""},  // no entries at all
  };
  for_each_case(cases, [](const auto& c) { return c.args[0] + " " + c.path; }, [&](const auto& c) {
    // One invocation serves three runs and gathers settings on the way: piped, then on a terminal,
    // then on a terminal with standard output sent to a file. Their order matters, as nothing is
    // reset between them.
    Invocation r = invocation_in(t, c.path, c.args);
    Result piped = run(r);
    EXPECT_EQ(piped.out, c.message);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.status, 1);

    r.pty = true;
    Result terminal = run(r);
    // The terminal receives both streams, so this also checks that the hint comes after the
    // message.
    EXPECT_EQ(terminal.out, c.message + c.hint);
    EXPECT_EQ(terminal.status, 1);

    // Standard output to a file, standard error on the terminal.
    std::string file = t / "out";
    // Moves descriptor 1 alone, leaving standard error on the terminal. O_TRUNC matters because
    // the cases share one directory, and a longer message from an earlier case would otherwise
    // leave its tail in the file.
    r.in_child = [file] {
      int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      close(fd);
    };
    Result split = run(r);
    EXPECT_EQ(read_file(file), c.message);
    // Only the hint reaches the terminal here, which shows that it goes to standard error and
    // depends on that stream, not on standard output.
    EXPECT_EQ(split.out, c.hint);
    EXPECT_EQ(split.status, 1);
  });
}

}  // namespace
