// The listing, byte for byte, to a file and on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>

#include "harness.h"

namespace {

// Checks what hview lists for -l, -v and -d: banner, section headers, names in columns, and the
// note when nothing matched. Tests build a tree of empty documents, run the program through list
// or on_terminal, and compare the output with text spelled out in full, trailing blanks included.
// Names run down the columns, either in a fixed grid of ten-character cells or in columns fitted
// to a width; which one applies depends on the terminal, COLUMNS and the length of the names. The
// banner opens the expected listings, so a change to its text is made here alone.
const std::string kBanner =
    "Help file viewer Version 3.03    by KEOR\n"
    " usage: hview [[-]<section#>] [+<line#>] [-l] [name]\n";

Result list(const TempDir& t, const std::string& path, std::vector<std::string> args = {"-l"},
            bool pty = false) {
  // No width is passed on, so with pty set the terminal reports none.
  return run_in(t, path, std::move(args), pty);
}

// A section of documents named by `prefix` and a two-digit number.
void fill(const TempDir& t, const std::string& dir, int count, const std::string& prefix = "n") {
  for (int i = 0; i < count; i++) {
    char name[128];
    // Two digits are a minimum: "n07", but "n100" from the hundredth on. Up to 100 documents the
    // order of the names is therefore the order of the numbers, which the expected grids rely on.
    snprintf(name, sizeof name, "%s%02d.DOC", prefix.c_str(), i);
    t.write(dir + "/" + name);
  }
}

// The grid uses the fewest rows that need no more than eight columns: 8 names take one row, 9 take
// two and 20 take three. Cells are padded to ten characters except in the last column, so a row
// that stops one column short ends in blanks, as after n07 in the section of 9.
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
  for_each_case(cases, [](const auto& c) { return c.section; }, [&](const auto& c) {
    Result r = list(t, c.section);
    int n = std::stoi(c.section);
    // Each directory is named by the number of documents in it, so one string gives both the name
    // and the count in the header.
    std::string header = "\n[SECTION 1: " + std::string(c.section) + " (" + std::to_string(n) + ")]\n";
    EXPECT_EQ(r.out, kBanner + header + c.body);
    EXPECT_EQ(r.status, 0);
  });
}

// One name more than eight rows of eight can hold, so a ninth row is needed and the columns become
// nine deep.
TEST(Listing, SixtyFiveEntriesRunDownNineRows) {
  TempDir t;
  fill(t, "s", 65);
  std::string body;
  for (int row = 0; row < 9; row++) {
    for (int col = 0; col < 8; col++) {
      // Going one column to the right skips nine names. Row 1 ends with 1 + 7 * 9 = 64, the last
      // name; row 2 would need 65, so it and the rows below end after seven padded cells.
      int i = row + col * 9;
      if (i >= 65) {
        body += "\n";
        break;
      }
      char name[8];
      // Only the first name under an initial letter is shown with a capital, here entry 0.
      snprintf(name, sizeof name, "%s%02d", i ? "n" : "N", i);
      body += name + std::string(col == 7 ? "\n" : "       ");
    }
  }
  EXPECT_EQ(list(t, "s").out, kBanner + "\n[SECTION 1: s (65)]\n" + body);
}

TEST(Listing, NamesLettersAndHeaders) {
  TempDir t;
  // The names differ in case so that the order can be told apart: "_" sorts before "a" but after
  // "A" in ASCII, so "_under" ahead of "Apple" shows that names are compared in lower case.
  for (const char* n : {"APPLE", "apricot", "Banana", "1st", "2nd", "_under", "longername1",
                        "longername2"})
    t.write(std::string("s/") + n + ".DOC");
  // Neither this name nor the one with another suffix is listed or counted: the header says 8.
  t.write("s/.HIDDEN.DOC");
  t.write("s/OTHER.TXT");
  t.write("dots/.A.DOC");
  t.write("dots/.B.DOC");
  t.mkdir("empty");
  // The first name of each letter gets a capital and later ones are in lower case, whatever the
  // files are called; digits and "_" stay as they are. "Longername1" overfills its ten-character
  // cell and is followed by a single blank.
  std::string names =
      "1st       2nd       _under    Apple     apricot   Banana    Longername1 longername2\n";
  // With -l a section where nothing matches has no header, yet "dots" has one with a count of 0,
  // as its documents match but begin with a dot. With -v the empty section is shown too. Section
  // numbers follow the place in HLPPATH, so "dots" stays number 3 when "empty" is left out.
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
  for_each_case(cases, [](const auto& c) { return c.path + " " + shown_args(c.args); }, [&](const auto& c) {
    // Only the -l case depends on the dot names being seen; with -v the header and its 0 are
    // printed for an empty directory as well.
    if (c.path == "s;empty;dots" && c.args[0] == "-l" &&
        windows_skips(c.path + " -l", "wine marks a name that begins with \".\" hidden, so that "
                                      "the directory holds nothing the Windows build sees"))
      return;
    Result r = list(t, c.path, c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 0);
  });
}

TEST(Listing, NameShorterThanTheSuffixIsKeptWhole) {
  // "*" and the suffix ".*" make "*.*", which takes every name.
  TempDir t;
  t.write("s/a");
  t.write("s/bc.x");
  Invocation r = invocation_in(t, "s");
  // The listing cuts off as many characters as the suffix has, here two: "bc.x" becomes "Bc",
  // while "a" is too short to cut.
  r.env["HLPSUFF"] = ".*";
  r.args = {"-l"};
  EXPECT_EQ(run(r).out, kBanner + "\n[SECTION 1: s (2)]\nA         Bc\n");
}

TEST(Listing, HighlightedOnATerminal) {
  SKIP_ON_WINDOWS(kOnWinesConsole);
  TempDir t;
  for (const char* n : {"apple", "apricot", "1st", "banana", "b2", "b3", "b4", "b5", "b6"})
    t.write(std::string("s/") + n + ".DOC");
  Result r = list(t, "s", {"-l"}, true);
  // The nine names fill two rows, so "apple" and "b2", the first of their letters, both land in
  // the second. Their capitals are in reverse yellow, the digit of "1st" is not, and the padding
  // counts visible characters only: "Apple" is followed by five blanks.
  EXPECT_EQ(r.out, kBanner + "\n[SECTION 1: s (9)]\n"
                             "1st       apricot   b3        b5        banana\n"
                             "\033[7;33mA\033[0mpple     \033[7;33mB\033[0m2        b4        "
                             "b6        \n");
  // Eight in one row: the last cell is an index letter.
  TempDir u;
  for (const char* n : {"a", "b", "c", "d", "e", "f", "g", "h"}) u.write(std::string("s/") + n + ".DOC");
  r = list(u, "s", {"-l"}, true);
  // The highlight must be switched off before the newline, and the last column still gets no
  // padding.
  EXPECT_NE(r.out.find("\033[7;33mG\033[0m         \033[7;33mH\033[0m\n"), std::string::npos) << r.out;
}

// Runs "hview -l" on a terminal of `columns` (0: one that reports no width).
Result on_terminal(const TempDir& t, const std::string& path, unsigned short columns,
                   const std::map<std::string, std::string>& env = {{"NO_COLOR", "1"}}) {
  Invocation r = invocation_in(t, path, {"-l"}, true, columns);
  // A caller's map replaces the default one whole, so passing {} removes NO_COLOR and lets the
  // highlight through.
  for (const auto& [k, v] : env) r.env[k] = v;
  return run(r);
}

TEST(Listing, LongNamesToAPipeNeverTouch) {
  TempDir t;
  // Eleven characters, one more than a cell holds, so only the blank after each name keeps
  // neighbours apart.
  fill(t, "s", 14, "document-");
  for (const char* n : {"a", "a-very-long-name-that-is-wider-than-the-terminal", "b", "c"})
    t.write(std::string("w/") + n + ".DOC");
  // The fixed layout of up to eight columns, each cell followed by a blank.
  EXPECT_EQ(list(t, "s").out, kBanner + "\n[SECTION 1: s (14)]\n"
                                        "Document-00 document-02 document-04 document-06 "
                                        "document-08 document-10 document-12\n"
                                        "document-01 document-03 document-05 document-07 "
                                        "document-09 document-11 document-13\n");
  // A 48-character name pushes the rest of its row to the right; it is neither cut nor given a row
  // of its own here.
  EXPECT_EQ(list(t, "w").out,
            kBanner + "\n[SECTION 1: w (4)]\n"
                      "A         a-very-long-name-that-is-wider-than-the-terminal B         C\n");
}

TEST(Listing, LongNamesFitTheTerminal) {
  SKIP_ON_WINDOWS(kOnWinesConsole);
  TempDir t;
  fill(t, "s", 14, "document-");
  fill(t, "short", 20);
  for (const char* n : {"a", "a-very-long-name-that-is-wider-than-the-terminal", "b", "c"})
    t.write(std::string("w/") + n + ".DOC");
  const std::string head = kBanner + "\n[SECTION 1: s (14)]\n";
  // The fitted layout takes the fewest rows that fit, with two blanks between columns. Two rows
  // would need seven columns, 7 * 11 + 6 * 2 = 89 characters; three rows need five columns, 63.
  // Unlike in the fixed grid, a short row has no trailing blanks.
  const std::string at80 = head +
                           "Document-00  document-03  document-06  document-09  document-12\n"
                           "document-01  document-04  document-07  document-10  document-13\n"
                           "document-02  document-05  document-08  document-11\n";
  // The 89 characters of two rows now fit, while all 14 names in one row would take 180.
  const std::string at120 = head +
                            "Document-00  document-02  document-04  document-06  document-08  "
                            "document-10  document-12\n"
                            "document-01  document-03  document-05  document-07  document-09  "
                            "document-11  document-13\n";
  // Four rows would need four columns, 50 characters; five rows need three columns, 37.
  const std::string at40 = head +
                           "Document-00  document-05  document-10\n"
                           "document-01  document-06  document-11\n"
                           "document-02  document-07  document-12\n"
                           "document-03  document-08  document-13\n"
                           "document-04  document-09\n";
  const struct {
    std::string path;
    unsigned short columns;
    std::map<std::string, std::string> env;
    std::string out;
  } cases[] = {
      {"s", 80, {{"NO_COLOR", "1"}}, at80},
      {"s", 0, {{"NO_COLOR", "1"}}, at80},  // no width known: 80
      {"s", 120, {{"NO_COLOR", "1"}}, at120},
      {"s", 40, {{"NO_COLOR", "1"}}, at40},
      // COLUMNS overrides the terminal's width; one that is no width does not.
      {"s", 80, {{"NO_COLOR", "1"}, {"COLUMNS", "120"}}, at120},
      {"s", 120, {{"NO_COLOR", "1"}, {"COLUMNS", "40"}}, at40},
      {"s", 40, {{"NO_COLOR", "1"}, {"COLUMNS", "0"}}, at40},
      {"s", 40, {{"NO_COLOR", "1"}, {"COLUMNS", "wide"}}, at40},
      // Short names on a terminal narrower than 80.
      {"short", 40, {{"NO_COLOR", "1"}},
       kBanner + "\n[SECTION 1: short (20)]\n"
                 "N00  n03  n06  n09  n12  n15  n18\n"
                 "n01  n04  n07  n10  n13  n16  n19\n"
                 "n02  n05  n08  n11  n14  n17\n"},
      // A name wider than the terminal has a row of its own, uncut.
      {"w", 40, {{"NO_COLOR", "1"}},
       kBanner + "\n[SECTION 1: w (4)]\n"
                 "A\na-very-long-name-that-is-wider-than-the-terminal\nB  C\n"},
  };
  for_each_case(cases,
                [](const auto& c) {
                  // Several cases share a path and a width, so COLUMNS is part of the name that a
                  // failure is traced with.
                  return c.path + " on " + std::to_string(c.columns) + " columns" +
                         (c.env.count("COLUMNS") ? ", COLUMNS=" + c.env.at("COLUMNS") : "");
                },
                [&](const auto& c) {
                  Result r = on_terminal(t, c.path, c.columns, c.env);
                  EXPECT_EQ(r.out, c.out);
                  EXPECT_EQ(r.status, 0);
                });
}

// Off a terminal a COLUMNS that is set is the width, as ls -C takes it; unset
// or no width, the fixed layout stays.
TEST(Listing, ColumnsSetFitsTheListingOffATerminalToo) {
  TempDir t;
  fill(t, "s", 14, "document-");
  fill(t, "short", 20);
  const std::string head = kBanner + "\n[SECTION 1: s (14)]\n";
  // The fixed grid is 7 * 11 + 6 = 83 characters wide, so it differs from the listing fitted to
  // COLUMNS=80.
  const std::string fixed = head +
                            "Document-00 document-02 document-04 document-06 "
                            "document-08 document-10 document-12\n"
                            "document-01 document-03 document-05 document-07 "
                            "document-09 document-11 document-13\n";
  const struct {
    std::string path;
    const char* columns;  // null: unset
    std::string out;
  } cases[] = {
      {"s", "40", head +
                      "Document-00  document-05  document-10\n"
                      "document-01  document-06  document-11\n"
                      "document-02  document-07  document-12\n"
                      "document-03  document-08  document-13\n"
                      "document-04  document-09\n"},
      {"s", "80", head +
                      "Document-00  document-03  document-06  document-09  document-12\n"
                      "document-01  document-04  document-07  document-10  document-13\n"
                      "document-02  document-05  document-08  document-11\n"},
      {"s", nullptr, fixed},
      {"s", "0", fixed},
      {"s", "wide", fixed},
      {"short", "40", kBanner + "\n[SECTION 1: short (20)]\n"
                                "N00  n03  n06  n09  n12  n15  n18\n"
                                "n01  n04  n07  n10  n13  n16  n19\n"
                                "n02  n05  n08  n11  n14  n17\n"},
  };
  for_each_case(cases,
                [](const auto& c) {
                  return c.path + ", COLUMNS=" + (c.columns ? c.columns : "(unset)");
                },
                [&](const auto& c) {
                  Invocation r = invocation_in(t, c.path, {"-l"});
                  // A null pointer must not be assigned to a std::string, and leaving the variable
                  // out is what the unset case tests.
                  if (c.columns) r.env["COLUMNS"] = c.columns;
                  Result out = run(r);
                  EXPECT_EQ(out.out, c.out);
                  EXPECT_EQ(out.status, 0);
                });
}

TEST(Listing, FittedColumnsAreAsWideAsTheirLongestName) {
  SKIP_ON_WINDOWS(kOnWinesConsole);
  TempDir t;
  // The seven names take 58 characters and the gaps 12, so 70 fit into 80 in one row. Counting the
  // 11 bytes of escape codes around each of the six highlighted letters would give 136 and break
  // the row.
  for (const char* n : {"alpha", "apple-pie-recipe", "banana", "cherry-blossom", "date",
                        "elderberry", "fig"})
    t.write(std::string("s/") + n + ".DOC");
  // The highlight takes no room: each column is its longest name and two blanks.
  EXPECT_EQ(on_terminal(t, "s", 80, {}).out,
            kBanner + "\n[SECTION 1: s (7)]\n"
                      "\033[7;33mA\033[0mlpha  apple-pie-recipe  \033[7;33mB\033[0manana  "
                      "\033[7;33mC\033[0mherry-blossom  \033[7;33mD\033[0mate  "
                      "\033[7;33mE\033[0mlderberry  \033[7;33mF\033[0mig\n");
  // Three rows give columns of 16, 14 and 3 characters, 37 with the gaps; two rows would need 49.
  EXPECT_EQ(on_terminal(t, "s", 40).out,
            kBanner + "\n[SECTION 1: s (7)]\n"
                      "Alpha             Cherry-blossom  Fig\n"
                      "apple-pie-recipe  Date\n"
                      "Banana            Elderberry\n");
}

TEST(Listing, EightThreeNamesKeepTheFixedLayoutOnAnyWideTerminal) {
  SKIP_ON_WINDOWS(kOnWinesConsole);
  TempDir t;
  // Set two blanks apart, all 20 names would take 98 characters and fit one row at 120 or 250, so
  // the three rows expected here show that the fixed grid was kept.
  fill(t, "s", 20);
  const std::string body = kBanner + "\n[SECTION 1: s (20)]\n"
                           "N00       n03       n06       n09       n12       n15       n18\n"
                           "n01       n04       n07       n10       n13       n16       n19\n"
                           "n02       n05       n08       n11       n14       n17       \n";
  for (unsigned short columns : {80, 120, 250}) {
    EXPECT_EQ(on_terminal(t, "s", columns).out, body) << columns;
    // The terminal reports 40, which alone would give fitted columns; COLUMNS has to win for the
    // same text to appear.
    EXPECT_EQ(on_terminal(t, "s", 40, {{"NO_COLOR", "1"}, {"COLUMNS", std::to_string(columns)}}).out,
              body) << columns;
  }
}

TEST(Listing, NoHighlightWhereColourIsUnwanted) {
  SKIP_ON_WINDOWS(kOnWinesConsole);
  TempDir t;
  t.write("s/apple.DOC");
  t.write("s/banana.DOC");
  const std::string plain = kBanner + "\n[SECTION 1: s (2)]\nApple     Banana\n";
  const std::string colour =
      kBanner + "\n[SECTION 1: s (2)]\n\033[7;33mA\033[0mpple     \033[7;33mB\033[0manana\n";
  // NO_COLOR counts with any value that is not empty, and TERM only when it is exactly "dumb";
  // with neither set the highlight is on.
  const struct {
    std::map<std::string, std::string> env;
    std::string out;
  } cases[] = {
      {{}, colour},
      {{{"NO_COLOR", "1"}}, plain},
      {{{"NO_COLOR", "yes please"}}, plain},
      {{{"NO_COLOR", ""}}, colour},  // set but empty: not asked for
      {{{"TERM", "dumb"}}, plain},
      {{{"TERM", "xterm"}}, colour},
      {{{"TERM", "dumber"}}, colour},
  };
  for_each_case(cases, [](const auto& c) { return shown_env(c.env); },
                [&](const auto& c) { EXPECT_EQ(on_terminal(t, "s", 80, c.env).out, c.out); });
}

TEST(Listing, ANoteOnATerminalWhenNothingMatched) {
  SKIP_ON_WINDOWS(kOnWinesConsole);
  TempDir t;
  t.write("s/apple.DOC");
  t.write("dots/.hidden.DOC");
  t.mkdir("empty");
  // The pattern searched for comes first, then the directories that were not found, in path order
  // and only among the sections searched. Control characters typed in a name are shown as "?", so
  // they cannot act on the terminal.
  const struct {
    std::string path;
    std::vector<std::string> args;
    std::string note;
  } cases[] = {
      {"s", {"-l", "nosuch"}, "nosuch*.DOC : no document matched\n"},
      {"empty;dots", {"-l"}, "*.DOC : no document matched\n"},
      {"missing;s;gone/deeper", {"-l", "zz"},
       "zz*.DOC : no document matched\nmissing : directory not found\n"
       "gone/deeper : directory not found\n"},
      {"missing;s", {"-l", "2", "zz"}, "zz*.DOC : no document matched\n"},  // only section 2
      {"s", {"-l", "ap"}, ""},
      {"s", {"-l", "ap\033]0;x\a"}, "ap?]0;x?*.DOC : no document matched\n"},
      // The description listing says the same; its names-only form is as
      // quiet as the names listing.
      {"s", {"-d", "nosuch"}, "nosuch*.DOC : no document matched\n"},
      {"missing;s", {"-d", "zz"},
       "zz*.DOC : no document matched\nmissing : directory not found\n"},
      {"s", {"-d", "ap"}, ""},
      {"s", {"-bd", "nosuch"}, ""},
  };
  for_each_case(cases, [](const auto& c) { return c.path + " " + shown_args(c.args); }, [&](const auto& c) {
    Invocation r = invocation_in(t, c.path, c.args);
    // Standard output to a pipe: the note goes to standard error alone,
    // and only when that is a terminal.
    Result piped = run(r);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.status, 0);
    r.pty = true;
    // With standard output on /dev/null, what the terminal shows is standard error alone, so the
    // note can be compared whole.
    r.in_child = [] { dup2(open("/dev/null", O_WRONLY), 1); };
    Result shown = run(r);
    EXPECT_EQ(shown.out, c.note);
    EXPECT_EQ(shown.status, 0);
    // Standard output is the same either way.
    r.in_child = nullptr;
    r.pty = false;
    Invocation to_file = r;
    to_file.pty = true;
    std::string out = t / "out";
    // The path is captured by value for use in the child. All cases write to the same file, so
    // O_TRUNC is needed to keep a longer earlier listing from showing through.
    to_file.in_child = [out] { dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1); };
    // Standard error is on the terminal again and the note goes there; only the file matters,
    // which must equal the bytes sent to the pipe.
    run(to_file);
    EXPECT_EQ(read_file(out), piped.out);
  });
}

TEST(Listing, BannerAndReportsComeBeforeTheListingOnAPipe) {
  TempDir t;
  // The 300 names make about 9,500 bytes, more than a 4 KiB output buffer holds, so a banner kept
  // back in a buffer of its own would come out after part of the listing.
  fill(t, "s", 300, "a_much_longer_document_name_");
  Result r = list(t, "s", {"-v"});
  // rfind from position 0 can match only at the very start, so this tests what the output begins
  // with.
  ASSERT_EQ(r.out.rfind(kBanner + "HLPPATH=\"s\" (env)\n", 0), 0u);
  EXPECT_NE(r.out.find("HLPPAGER=\"more\" (env)\n\n[SECTION 1: s (300)]\n"), std::string::npos);
}

}  // namespace
