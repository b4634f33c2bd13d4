// The Windows build as a user of the console sees it, run through wine:
// attributes, names without case, "\" joins and drive letters, CR LF text,
// the pager's search and exit code, batch pagers, -setup and the dialogue.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <string.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace {

// The two lines the tests expect ahead of a -l listing. Document copies, searches and error
// messages are compared without them.
const std::string kBanner =
    "Help file viewer Version 3.03    by KEOR\r\n"
    " usage: hview [[-]<section#>] [+<line#>] [-l] [name]\r\n";

// How wine keeps the hidden and system attributes of a file.
void set_dos_attributes(const std::string& path, const char* value) {
  // The value goes in as bare text with no closing NUL, and flags of 0 let it create or replace
  // the attribute. The file must exist first. ASSERT_EQ leaves just this helper on failure, so the
  // calling test still runs on, marked as failed.
  ASSERT_EQ(setxattr(path.c_str(), "user.DOSATTRIB", value, strlen(value), 0), 0) << path;
}

// A path as Windows programs see it under wine.
std::string windows_path(const std::string& path) {
  // Wine's Z: drive stands for the Unix root, so the path must be absolute: /tmp/x/sec becomes
  // Z:\tmp\x\sec.
  std::string w = "Z:" + path;
  for (char& c : w)
    if (c == '/') c = '\\';
  return w;
}

Invocation hview(const TempDir& t, std::vector<std::string> args) {
  // The common start of a run: the working directory is the temporary one, so a relative HLPPATH
  // such as "d" names a directory the test made. Tests change fields and variables on the returned
  // value before run().
  Invocation r;
  r.cwd = t.path;
  r.env["HLPPAGER"] = "more";
  r.args = std::move(args);
  return r;
}

// What a terminal showed, without the console's cursor sequences and
// carriage returns.
std::string screen_text(const std::string& out) {
  std::string text;
  for (size_t i = 0; i < out.size(); i++) {
    if (out[i] == '\033' && i + 1 < out.size() && out[i + 1] == '[') {
      // Steps past ESC and "[" before looking for the final byte, because "[" itself lies between
      // "@" and "~" and would end the scan at once. The loop stops on the final byte and the for's
      // own i++ passes it: "\033[7;33mO\033[0mne" gives "One". A sequence cut off by the end of
      // the output is dropped.
      i += 2;
      while (i < out.size() && !(out[i] >= '@' && out[i] <= '~')) i++;
      continue;
    }
    if (out[i] != '\r') text += out[i];
  }
  return text;
}

TEST(WindowsListing, OrdinaryAndReadOnlyFilesOnly) {
  TempDir t;
  t.write("d/PLAIN.DOC");
  // Taking away the write bits is how a file becomes read-only to a Windows program under wine.
  // Such a file must still be listed, unlike the hidden and system ones below.
  chmod(t.write("d/RO.DOC").c_str(), 0444);
  set_dos_attributes(t.write("d/HIDDEN.DOC"), "0x2");
  set_dos_attributes(t.write("d/SYSTEM.DOC"), "0x4");
  t.mkdir("d/SUB.DOC");
  Invocation r = hview(t, {"-l"});
  r.env["HLPPATH"] = "d";
  Result out = run(r);
  // The count is of the documents shown, 2, not of the five entries in d; the directory SUB.DOC is
  // left out in spite of its suffix. Names lose the suffix, keep one capital and are padded to
  // columns of ten.
  EXPECT_EQ(out.out, kBanner + "\r\n[SECTION 1: d (2)]\r\nPlain     Ro\r\n");
  EXPECT_EQ(out.status, 0);
}

TEST(WindowsListing, IndexLettersHighlightedOnTheConsole) {
  TempDir t;
  t.write("d/ONE.DOC");
  t.write("d/TWO.DOC");
  Invocation r = hview(t, {"-l"});
  r.env["HLPPATH"] = "d";
  r.pty = true;
  Result out = run(r);
  // Compared with the raw output, since screen_text would strip the very sequences that mark the
  // index letter.
  EXPECT_NE(out.out.find("\033[7;33mO\033[0mne"), std::string::npos) << out.out;
  EXPECT_NE(out.out.find("\033[7;33mT\033[0mwo"), std::string::npos) << out.out;
  EXPECT_EQ(out.status, 0);
}

TEST(WindowsListing, WildcardSectionsSkipHiddenAndSystemDirectories) {
  TempDir t;
  t.write("s/one/A.DOC");
  t.write("s/two/B.DOC");
  // 0x12 is the directory bit 0x10 with hidden 0x2, and 0x14 the same with system 0x4. Each of the
  // two directories gets a document below, so it can't be missing from the listing merely for
  // being empty.
  set_dos_attributes(t.mkdir("s/hid"), "0x12");
  set_dos_attributes(t.mkdir("s/sys"), "0x14");
  t.write("s/hid/C.DOC");
  t.write("s/sys/D.DOC");
  // The three spellings must give one result: either separator before the wildcard, and a
  // directory name in the wrong case. Skipped directories use up no section number.
  for (const char* path : {"s/*", "s\\*", "S\\*"}) {
    Invocation r = hview(t, {"-l"});
    r.env["HLPPATH"] = path;
    Result out = run(r);
    EXPECT_EQ(out.out, kBanner + "\r\n[SECTION 1: one (1)]\r\nA\r\n\r\n[SECTION 2: two (1)]\r\nB\r\n")
        << path;
  }
}

TEST(WindowsLookup, NamesWithoutCaseBackslashJoinsDriveLetters) {
  TempDir t;
  t.write("sec/LS.DOC", "ls\r\n");
  t.write("sec/lsmore.doc", "lsmore\r\n");
  t.write("Other/Readme.Doc", "readme\r\n");
  std::string drive_path = windows_path(t / "sec");
  // "ls" must choose the exact name though LSMORE also begins with it, while "lsm" is enough to
  // find LSMORE. In "sec;other" the argument 2 picks the second section. The message for a missing
  // document is expected on standard output, with status 1.
  const struct {
    std::string path;
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
      {drive_path, {"ls"}, "ls\r\n", 0},
      {drive_path, {"LSMORE"}, "lsmore\r\n", 0},
      {drive_path, {"lsm"}, "lsmore\r\n", 0},
      {"OTHER", {"readme"}, "readme\r\n", 0},
      {"sec;other", {"2", "README"}, "readme\r\n", 0},
      {"sec", {"Sec\\Ls.doc"}, "ls\r\n", 0},  // a path as given, in any case
      {"sec", {"nosuch"}, "nosuch : no such a document\r\n", 1},
  };
  for (const auto& c : cases) {
    Invocation r = hview(t, c.args);
    r.env["HLPPATH"] = c.path;
    Result out = run(r);
    EXPECT_EQ(out.out, c.out) << c.path << " " << c.args.back();
    EXPECT_EQ(out.status, c.status) << c.path << " " << c.args.back();
  }
  // The environment's names without case, as Windows keeps them.
  Invocation r = hview(t, {"ls"});
  // hview() has already set HLPPAGER, so it is erased first; otherwise the environment would hold
  // two names that differ in case alone.
  r.env.erase("HLPPAGER");
  r.env["hlppager"] = "more";
  r.env["HlpPath"] = drive_path;
  EXPECT_EQ(run(r).out, "ls\r\n");
}

TEST(WindowsSearch, PathsJoinedWithBackslash) {
  TempDir t;
  t.write("s1/INTRO.DOC", "An intro\nsee the Index\n");
  t.write("s2/index.doc", "the index document\n");
  // A -k hit is path, line number and text: "index" matches "Index" without case, yet the line is
  // printed as written. A -b entry is the name in lower case, a tab and the path with the file's
  // own case. The documents end lines in a bare LF, but these reports end in CR LF.
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"-k", "index"}, "s1\\INTRO.DOC:2:see the Index\r\ns2\\index.doc:1:the index document\r\n"},
      {{"-b"}, "intro\ts1\\INTRO.DOC\r\nindex\ts2\\index.doc\r\n"},
  };
  for (const auto& c : cases) {
    Invocation r = hview(t, c.args);
    r.env["HLPPATH"] = "s1;s2";
    Result out = run(r);
    EXPECT_EQ(out.out, c.out) << c.args[0];
    EXPECT_EQ(out.status, 0) << c.args[0];
  }
}

// A line of a CR LF document keeps its one CR: text output adds none where
// one stands before the line feed.
TEST(WindowsSearch, CrLfLinesEndInOneCrLf) {
  TempDir t;
  t.write("d/DOS.DOC", "one\r\ntwo needle\r\nthree\rneedle\r\nlast needle");
  t.write("d/UNIX.DOC", "a needle\n");
  Invocation r = hview(t, {"-k", "needle"});
  r.env["HLPPATH"] = "d";
  Result out = run(r);
  EXPECT_EQ(out.out,
            "d\\DOS.DOC:2:two needle\r\nd\\DOS.DOC:3:three\rneedle\r\n"
            "d\\DOS.DOC:4:last needle\r\nd\\UNIX.DOC:1:a needle\r\n");
  EXPECT_EQ(out.status, 0);
}

TEST(WindowsCopy, TheDocumentsBytes) {
  TempDir t;
  // Mixed line ends show that the copy translates nothing: text mode would turn the bare LF into
  // CR LF. The 0x1a byte would end a text-mode read on Windows, so what follows it proves that the
  // file is read as binary.
  std::string text = "one\r\ntwo\nafter\x1a the end of file mark\n";
  t.write("d/DOC.DOC", text);
  Invocation r = hview(t, {"doc"});
  r.env["HLPPATH"] = "d";
  Result out = run(r);
  EXPECT_EQ(out.out, text);
  EXPECT_EQ(out.status, 0);
}

TEST(WindowsCopy, LostOutputIsNeverASuccess) {
  TempDir t;
  t.write("d/DOC.DOC", "text\n");
  // The document copy and the listing are separate kinds of output, and a failed write must give
  // status 1 in both. The message is looked for on standard error, as standard output is what has
  // failed.
  for (std::vector<std::string> args : {std::vector<std::string>{"doc"}, {"-l"}}) {
    Invocation r = hview(t, args);
    r.env["HLPPATH"] = "d";
    r.in_child = stdout_to_full_disk;
    Result out = run(r);
    EXPECT_NE(out.err.find(" : write error: "), std::string::npos) << args[0] << out.err;
    EXPECT_EQ(out.status, 1) << args[0];
  }
}

// `text` compressed by the host's gzip.
std::string gzipped(const TempDir& t, const std::string& text) {
  std::string in = t.write("gzip.in", text);
  std::string out = in + ".gz";
  // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
  // function that returns a string. The -n option keeps the file name and time out of the gzip
  // header.
  EXPECT_EQ(system(("gzip -c -n <" + in + " >" + out).c_str()), 0);
  std::string bytes = read_file(out);
  remove(in.c_str());
  remove(out.c_str());
  return bytes;
}

TEST(WindowsCompressed, GzipThroughZlib) {
  TempDir t;
  std::string gz = gzipped(t, "zipped\r\ntext\n");
  t.write("s/ZIPPED.DOC.gz", gz);
  std::string xz = "\xfd" "7zXZ not decoded here";
  t.write("s/LEFT.DOC.xz", xz);
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"zipped"}, "zipped\r\ntext\n"},
      {{"left"}, xz},  // xz is not in the Windows build: as it stands
      {{"-l"}, kBanner + "\r\n[SECTION 1: s (2)]\r\nLeft      Zipped\r\n"},
  };
  for (const auto& c : cases) {
    Invocation r = hview(t, c.args);
    r.env["HLPPATH"] = "s";
    Result out = run(r);
    EXPECT_EQ(out.out, c.out) << c.args[0];
    EXPECT_EQ(out.status, 0);
  }

  // The pager reads the text from a private file of the document's name, in
  // a directory of its own, both removed after it.
  t.write("bin/pager.bat",
          "@copy /b %1 \"%TEST_PAGER_OUT%\" >NUL\r\n"
          "@echo %~1> \"%TEST_PAGER_OUT%.name\"\r\n"
          "@exit /b 3\r\n");
  Invocation r = hview(t, {"zipped"});
  r.pty = true;
  r.env["HLPPATH"] = "s";
  r.env["HLPPAGER"] = windows_path(t / "bin/pager.bat");
  r.env["TEST_PAGER_OUT"] = windows_path(t / "pager.out");
  Result out = run(r);
  EXPECT_EQ(out.status, 3);
  EXPECT_EQ(read_file(t / "pager.out"), "zipped\r\ntext\n");
  // The file's name as wine keeps it: C: is the prefix's drive_c.
  std::string name = read_file(t / "pager.out.name");
  ASSERT_GT(name.size(), 4u);
  EXPECT_EQ(name.substr(0, 3), "C:\\");
  std::string unix_name = std::string(getenv("WINEPREFIX")) + "/drive_c/" +
                          name.substr(3, name.find_last_not_of("\r\n ") - 2);
  for (char& c : unix_name)
    if (c == '\\') c = '/';
  struct stat st;
  EXPECT_NE(stat(unix_name.c_str(), &st), 0) << unix_name << " is left";
  std::string dir = unix_name.substr(0, unix_name.rfind('/'));
  EXPECT_EQ(unix_name.substr(dir.size()), "/ZIPPED.DOC");
  EXPECT_NE(dir.substr(dir.rfind('/')).find("/hview."), std::string::npos) << dir;
  EXPECT_NE(stat(dir.c_str(), &st), 0) << dir << " is left";
}

TEST(WindowsVerbose, ReportsInTextLines) {
  TempDir t;
  t.write("d/A.DOC", "a\n");
  Invocation r = hview(t, {"-v", "a"});
  // The "!" is part of the value: the report repeats it as given, and the document is still found
  // in d. HLPSUFF is not set by hview(), hence "(default)". The report lines end in CR LF, while
  // the document's "a\n" is copied unchanged.
  r.env["HLPPATH"] = "!d";
  Result out = run(r);
  EXPECT_EQ(out.out,
            "HLPPATH=\"!d\" (env)\r\nHLPSUFF=\".DOC\" (default)\r\nHLPPAGER=\"more\" (env)\r\na\n");
}

// A run on the console, whose pager writes what it got to pager.out.
struct PagerRun {
  Result result;
  std::string got;
};

PagerRun run_pager(const TempDir& t, const std::string& pager, std::vector<std::string> args,
                   std::map<std::string, std::string> env = {}) {
  Invocation r = hview(t, std::move(args));
  r.pty = true;
  r.env["HLPPATH"] = "sec";
  r.env["HLPPAGER"] = pager;
  r.env["TEST_PAGER_OUT"] = windows_path(t / "pager.out");
  // Set last, so a caller's variables replace the ones above.
  for (const auto& [k, v] : env) r.env[k] = v;
  // Several runs share one TempDir; a file left by the run before would pass for the output of a
  // pager that never started.
  remove((t / "pager.out").c_str());
  PagerRun p;
  p.result = run(r);
  p.got = read_file(t / "pager.out");
  return p;
}

// Shows its first three arguments as cmd hands them over, quotes included, so a wrongly split name
// is visible. There is no blank before ">", because echo would write it to the file. The test
// pager program reports in the same form with "exe" in front, which tells the tests which one ran.
const char kBatchPager[] =
    "@echo off\r\n"
    "echo bat [%1] [%2] [%3]> \"%TEST_PAGER_OUT%\"\r\n"
    "exit /b %TEST_PAGER_STATUS%\r\n";

TEST(WindowsPager, ExitStatusIsTheRuns) {
  TempDir t;
  t.write("sec/LS.DOC", "ls\n");
  t.write("bin/pager.bat", kBatchPager);
  std::string exe_pager = windows_path(HVIEW_TEST_PAGER);
  std::string bat_pager = windows_path(t / "bin/pager.bat");
  std::string doc = windows_path(t / "sec") + "\\LS.DOC";
  for (const char* status : {"0", "3", "7"}) {
    // %l becomes the line number from "+12", and as the command has no %f the document is added at
    // the end. Both kinds of pager must hand their status through unchanged.
    PagerRun p = run_pager(t, exe_pager + " +%l", {"+12", "ls"}, {{"TEST_PAGER_STATUS", status}});
    EXPECT_EQ(p.got, "exe [+12] [sec\\LS.DOC]\n");
    EXPECT_EQ(p.result.status, atoi(status));
    p = run_pager(t, bat_pager, {"ls"}, {{"TEST_PAGER_STATUS", status}});
    EXPECT_EQ(p.got, "bat [sec\\LS.DOC] [] []\r\n");
    EXPECT_EQ(p.result.status, atoi(status));
  }
  PagerRun p = run_pager(t, windows_path(t / "bin/nosuch"), {"ls"});
  EXPECT_NE(screen_text(p.result.out).find(" : pager not found\n"), std::string::npos)
      << p.result.out;
  EXPECT_EQ(p.result.status, 1);
  // A file that exists but is no program is a different failure from a missing one: it has its own
  // message, with the same status 1.
  t.write("bin/notes.txt", "no program\n");
  p = run_pager(t, windows_path(t / "bin/notes.txt"), {"ls"});
  EXPECT_NE(screen_text(p.result.out).find(" : pager could not be started: "), std::string::npos)
      << p.result.out;
  EXPECT_EQ(p.result.status, 1);
}

TEST(WindowsPager, SearchedInTheCurrentDirectoryThenPath) {
  TempDir t;
  t.write("sec/LS.DOC", "ls\n");
  t.write("bin/show.bat", kBatchPager);
  std::string exe = read_file(HVIEW_TEST_PAGER);
  t.write("bin/show.exe", exe);  // .EXE before .BAT
  t.write("bin/only.bat", kBatchPager);
  t.write("here.bat", kBatchPager);
  t.write("first.bat", kBatchPager);  // the current directory before PATH
  t.write("bin/first.exe", exe);
  t.write("bin/script.cmd", kBatchPager);
  // Wine adds WINEPATH to the PATH that Windows programs see, which puts bin on the search path
  // without touching the host's PATH.
  std::map<std::string, std::string> env = {{"WINEPATH", windows_path(t / "bin")}};
  const char* bat = "bat [sec\\LS.DOC] [] []\r\n";
  EXPECT_EQ(run_pager(t, "show", {"ls"}, env).got, "exe [sec\\LS.DOC]\n");
  EXPECT_EQ(run_pager(t, "only", {"ls"}, env).got, bat);
  EXPECT_EQ(run_pager(t, "here", {"ls"}, env).got, bat);
  // The directory counts before the extension: first.bat in the current directory wins over
  // bin/first.exe. A name given with its extension, as "show.bat" next, is taken as it stands even
  // with show.exe beside it.
  EXPECT_EQ(run_pager(t, "first", {"ls"}, env).got, bat);
  EXPECT_EQ(run_pager(t, "show.bat", {"ls"}, env).got, bat);
  EXPECT_EQ(run_pager(t, "script.cmd", {"ls"}, env).got, bat);
  // A batch file runs through the interpreter COMSPEC names. (wine sets
  // COMSPEC for every program it starts from outside: cmd sets it here.)
  Invocation r = hview(t, {});
  r.program = HVIEW_WINE;
  r.argv0 = "wine";
  // The test pager plays the interpreter and so reports the switches it was given. No blank may
  // stand before "&", since set would make it part of COMSPEC's value.
  r.args = {"cmd", "/c",
            "set COMSPEC=" + windows_path(HVIEW_TEST_PAGER) + "& " + hview_binary() + " ls"};
  r.pty = true;
  r.env["HLPPATH"] = "sec";
  r.env["HLPPAGER"] = "only";
  r.env["WINEPATH"] = env["WINEPATH"];
  r.env["TEST_PAGER_OUT"] = windows_path(t / "pager.out");
  r.env["TEST_PAGER_STATUS"] = "6";
  remove((t / "pager.out").c_str());
  EXPECT_EQ(run(r).status, 6);
  std::string got = read_file(t / "pager.out");
  // The 18 characters are exactly "exe [/d] [/s] [/c]"; the command that follows the switches is
  // not compared.
  EXPECT_EQ(got.substr(0, 18), "exe [/d] [/s] [/c]") << got;
}

TEST(WindowsPager, VerboseWaitsForOneKeyOnTheConsole) {
  TempDir t;
  t.write("sec/LS.DOC", "ls\n");
  std::string bat = windows_path(t.write("bin/pager.bat", kBatchPager));
  Invocation r = hview(t, {"-v", "ls"});
  r.pty = true;
  r.env["HLPPATH"] = "sec";
  r.env["HLPPAGER"] = bat + " %f";
  r.env["TEST_PAGER_OUT"] = windows_path(t / "pager.out");
  r.env["TEST_PAGER_STATUS"] = "4";
  // The key typed during the first pause is discarded type-ahead only if it
  // came before; here it comes after each prompt.
  auto later = [] { usleep(1000 * 1000); };
  std::string pager_out = t / "pager.out";
  // Used at the second prompt: a second after it appears, the pager must still have written
  // nothing. Without the wait, a pager started too early might not have got as far as its output.
  auto not_yet = [&] {
    usleep(1000 * 1000);
    EXPECT_EQ(read_file(pager_out), "");  // the pager waits for the key
  };
  // The answers carry no Return, so each pause must end on a single key.
  r.dialogue = {{"CONTINUE ---", "x", false, later}, {"CONTINUE ---", "y", false, not_yet}};
  Result out = run(r);
  std::string shown = screen_text(out.out);
  // (The console shows no blank at the end of a line.)
  EXPECT_NE(shown.find("Command to execute : " + bat + " sec\\LS.DOC\n"), std::string::npos)
      << shown;
  EXPECT_EQ(read_file(t / "pager.out"), "bat [sec\\LS.DOC] [] []\r\n");
  EXPECT_EQ(out.status, 4);
}

TEST(WindowsPager, BlanksAndCmdCharactersStayInOneWord) {
  TempDir t;
  t.write("sec/LS.DOC", "ls\n");
  t.write("a dir/A&B.DOC", "x\n");
  // A name Windows can hold: a document that cannot be opened (one with a
  // "|") never reaches the pager.
  t.write("a dir/C^D (1);E=F.DOC", "x\n");
  t.write("bin/pager.bat", kBatchPager);
  t.write("B.DOC.bat", "@echo second command> second.out\r\n");
  std::string bat = windows_path(t / "bin/pager.bat");
  const struct {
    std::string name;
    std::string bat;
    std::string exe;
  } cases[] = {
      {"a dir\\A&B.DOC", "bat [\"a dir\\A&B.DOC\"] [] []\r\n", "exe [a dir\\A&B.DOC]\n"},
      {"a dir\\C^D (1);E=F.DOC", "bat [\"a dir\\C^D (1);E=F.DOC\"] [] []\r\n",
       "exe [a dir\\C^D (1);E=F.DOC]\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run_pager(t, bat, {c.name}).got, c.bat);
    EXPECT_EQ(run_pager(t, windows_path(HVIEW_TEST_PAGER), {c.name}).got, c.exe);
  }
  EXPECT_EQ(read_file(t / "second.out"), "");
}

TEST(WindowsPager, StandardOutputThatIsNoConsoleGetsTheCopy) {
  TempDir t;
  t.write("sec/LS.DOC", "ls\n");
  // NUL is a character device but no console: the document is copied.
  Invocation r = hview(t, {});
  r.program = "/usr/bin/wine";
  r.argv0 = "wine";
  // cmd itself carries out the ">NUL", so hview still runs on a console and has just its standard
  // output elsewhere.
  r.args = {"cmd", "/c", hview_binary(), "ls", ">NUL"};
  r.pty = true;
  r.env["HLPPATH"] = "sec";
  r.env["HLPPAGER"] = windows_path(HVIEW_TEST_PAGER);
  // Were the pager started, the run would end with 5; the 0 expected below can come from the copy
  // alone.
  r.env["TEST_PAGER_STATUS"] = "5";
  r.env["TEST_PAGER_OUT"] = windows_path(t / "pager.out");
  Result out = run(r);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(read_file(t / "pager.out"), "");
}

// The console as each run leaves it, seen by the next program on it: the
// code page and mode are those from before, however the run ended.
TEST(WindowsConsole, PutBackAtEveryExit) {
  TempDir t;
  t.write("sec/LS.DOC", "ls\n");
  std::string image = read_file(hview_binary());
  std::string exe = windows_path(t.write("bin/hview.exe", image));
  // A copy without its path slot: -setup stops after the dialogue.
  size_t slot = image.find("\x11\x11ptid");
  ASSERT_NE(slot, std::string::npos);
  // Changes "ptid" to "xtid", so the slot's id is no longer found while the length and the rest of
  // the image stay the same.
  image[slot + 2] = 'x';
  std::string broken = windows_path(t.write("bin/broken.exe", image));
  std::string probe = windows_path(HVIEW_TEST_PAGER) + " --console";
  const struct {
    std::string command;
    std::string answer;
    std::string shown;
  } cases[] = {
      {exe + " -setup", "n\r", "(y/n) ?"},                         // declined
      {broken + " -setup", "y\r", "(y/n) ?"},                      // fatal
      {exe + " -l", "", ""},                                       // highlighted listing
      {exe + " nosuch", "", ""},                                   // fatal
  };
  for (const auto& c : cases) {
    Invocation r;
    r.cwd = t.path;
    r.program = HVIEW_WINE;
    r.argv0 = "wine";
    // "&" goes on whatever status the command before it gave, so the second probe also runs after
    // the fatal cases.
    r.args = {"cmd", "/c", probe + " & " + c.command + " & " + probe};
    r.pty = true;
    r.env["HLPPATH"] = "sec";
    r.env["HLPPAGER"] = "more";
    r.env["LANG"] = "C.UTF-8";
    r.env["TEST_PAGER_OUT"] = windows_path(t / "console.out");
    if (!c.answer.empty())
      r.dialogue = {{c.shown, c.answer, false, [] { usleep(1000 * 1000); }}};
    remove((t / "console.out").c_str());
    Result out = run(r);
    std::string seen = read_file(t / "console.out");
    size_t line = seen.find('\n');
    ASSERT_NE(line, std::string::npos) << c.command << "\n" << out.out;
    // The first line is the console before the run and the remainder the console after it. They
    // must be equal, so a second probe that wrote nothing fails too.
    EXPECT_EQ(seen.substr(line + 1), seen.substr(0, line + 1)) << c.command;
  }
}

// Kept as bytes, because output that goes to no console is compared unconverted. Octal escapes end
// after three digits, so the character after one can't run into it.
const std::string kShiftJisQuestion =
    "\r\n  \202\346\202\353\202\265\202\242\202\305\202\267\202\251 (y/n) ? ";

TEST(WindowsSetup, StoresTheValuesInACopyThatStillRuns) {
  TempDir t;
  t.write("sec/LS.DOC", "ls\n");
  // -setup rewrites the program file it was started from, so the test works on a copy and leaves
  // the built binary alone.
  std::string exe = t.write("bin/hview.exe", read_file(hview_binary()));
  Invocation r = hview(t, {"-setup"});
  r.program = exe;
  r.env["HLPPATH"] = "sec";
  r.env["HLPSUFF"] = ".DOC";
  r.env["HLPPAGER"] = "more +%l";
  r.input = "y\n";
  Result out = run(r);
  EXPECT_EQ(out.status, 0) << out.out;
  EXPECT_NE(out.out.find("HLPPAGER=more +%l\r\n"), std::string::npos) << out.out;
  EXPECT_NE(out.out.find(kShiftJisQuestion), std::string::npos);
  EXPECT_EQ(dir_entries(t / "bin"), (std::vector<std::string>{"hview.exe", "hview.exe.old"}));
  EXPECT_EQ(read_file(t / "bin/hview.exe.old"), read_file(hview_binary()));

  Invocation v = hview(t, {"-v", "ls"});
  v.program = exe;
  // With no variables set, the values can come only from the executable, which the report marks
  // "(include)" instead of "(env)".
  v.env.clear();
  Result stored = run(v);
  EXPECT_EQ(stored.out,
            "HLPPATH=\"sec\" (include)\r\nHLPSUFF=\".DOC\" (include)\r\n"
            "HLPPAGER=\"more +%l\" (include)\r\nls\n");
  EXPECT_EQ(stored.status, 0);

  // The next -setup removes the aside copy of the one before.
  r.env["HLPPAGER"] = "less";
  EXPECT_EQ(run(r).status, 0);
  EXPECT_EQ(dir_entries(t / "bin"), (std::vector<std::string>{"hview.exe", "hview.exe.old"}));
  // The first -setup left the built binary as the .old file; now .old must be the copy patched by
  // that run, so it differs from the built one.
  EXPECT_NE(read_file(t / "bin/hview.exe.old"), read_file(hview_binary()));
  EXPECT_NE(run(v).out.find("HLPPAGER=\"less\" (include)"), std::string::npos);
}

TEST(WindowsSetup, DeclinedOrReadOnlyLeavesTheFile) {
  TempDir t;
  std::string exe = t.write("bin/hview.exe", read_file(hview_binary()));
  Invocation r = hview(t, {"-setup"});
  r.program = exe;
  r.input = "n\n";
  EXPECT_EQ(run(r).status, 0);
  EXPECT_EQ(dir_entries(t / "bin"), std::vector<std::string>{"hview.exe"});
  EXPECT_EQ(read_file(exe), read_file(hview_binary()));

  // Keeps the execute bits so the program can still start. The message is the whole expected
  // output, so the refusal comes before the question even though a "y" is waiting.
  chmod(exe.c_str(), 0555);
  r.input = "y\n";
  Result out = run(r);
  EXPECT_EQ(out.out, windows_path(exe) + " : no write permission\r\n");
  EXPECT_EQ(out.status, 1);
}

TEST(WindowsSetup, DialogueOnTheConsoleInCodePage932) {
  TempDir t;
  std::string exe = t.write("bin/hview.exe", read_file(hview_binary()));
  Invocation r = hview(t, {"-setup"});
  r.program = exe;
  r.pty = true;
  // wine shows the console's text in the terminal's UTF-8.
  r.env["LANG"] = "C.UTF-8";
  // wine's console loses a line typed before the program has begun to read
  // it; a user's answer comes later than the prompt, and so does this one.
  r.dialogue = {{"(y/n) ?", "n\r", false, [] { usleep(1000 * 1000); }}};
  Result out = run(r);
  std::string shown = screen_text(out.out);
  // The text is searched after screen_text, since a cursor sequence in the middle of the sentence
  // would break the match. This source must stay in UTF-8 for the comparison to hold.
  EXPECT_NE(shown.find("以上の環境を実行ファイル"), std::string::npos) << out.out;
  EXPECT_NE(shown.find("よろしいですか (y/n) ?"), std::string::npos) << out.out;
  EXPECT_EQ(out.status, 0);
}

}  // namespace
