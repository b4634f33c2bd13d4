// The description listing -d, its names-only form -bd and the search of
// names and descriptions -dk, from outside.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"

namespace {

struct Describe : ::testing::Test {
  TempDir t;
  void SetUp() override {
    t.write("s1/alpha.DOC", "\n  \t\n  First line of words  \t\r\nsecond line\n");
    t.write("s1/crlf.DOC", "Windows text\r\nline two\r\n");
    t.write("s1/empty.DOC", "");
    t.write("s1/binary.DOC", std::string("ab\0cd\nwords\n", 12));
    t.write("s1/dashes.DOC", "----\n====\n");
    t.write("s2/a-name-longer-than-the-column.DOC", "----\n\tLong name's\tline\x01!\n");
    t.write("s2/b.DOC", "x");
  }
  Result hview(std::vector<std::string> args, bool pty = false, unsigned short columns = 0) {
    return run_in(t, "s1;s2", std::move(args), pty, columns);
  }
};

// The description starts at column 24 where the name leaves room: alpha is 5 characters and 19
// spaces. A longer name is never cut but pushes its own description along, two spaces behind it.
const char kListing[] =
    "\n[SECTION 1: s1 (5)]\n"
    "alpha                   First line of words\n"
    "binary\n"
    "crlf                    Windows text\n"
    "dashes\n"
    "empty\n"
    "\n[SECTION 2: s2 (2)]\n"
    "a-name-longer-than-the-column  Long name's\tline\x01!\n"
    "b                       x\n";

TEST_F(Describe, OneLineADocumentUnderTheListingsHeaders) {
  Result r = hview({"-d"});
  EXPECT_EQ(r.out, kListing);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // The same documents as -l would list, and no banner either way round.
  EXPECT_EQ(hview({"-ld"}).out, kListing);
  // The padding is worked out over both sections together: alpha is alone in its section, yet the
  // long name in the other one widens its column to the full 24.
  EXPECT_EQ(hview({"-d", "a"}).out,
            "\n[SECTION 1: s1 (1)]\nalpha                   First line of words\n"
            "\n[SECTION 2: s2 (1)]\na-name-longer-than-the-column  Long name's\tline\x01!\n");
  // With b as the one name listed the column shrinks to 1 and two spaces. The section keeps its
  // number 2 although section 1 is not shown.
  EXPECT_EQ(hview({"-d", "2", "b"}).out, "\n[SECTION 2: s2 (1)]\nb  x\n");
}

// The column is the longest listed name plus two spaces, up to 24. For the prefix ab that is
// abcdef, 6 + 2 = 8; for t it is 22 + 2 = 24, the widest name that still fits. Each run measures
// just the names it lists, so ab moves from column 8 to 24 when all four are shown.
TEST_F(Describe, NamesAlignedToTheLongestUpToTwentyFourColumns) {
  TempDir u;
  u.write("s/ab.DOC", "first\n");
  u.write("s/abcdef.DOC", "second\n");
  u.write("s/twenty-two-characters.DOC", "third\n");
  u.write("s/twenty-three-character.DOC", "fourth\n");
  Invocation r = invocation_in(u, "s");
  r.args = {"-d", "ab"};
  EXPECT_EQ(run(r).out, "\n[SECTION 1: s (2)]\nab      first\nabcdef  second\n");
  r.args = {"-d", "t"};
  EXPECT_EQ(run(r).out,
            "\n[SECTION 1: s (2)]\n"
            "twenty-three-character  fourth\n"
            "twenty-two-characters   third\n");
  r.args = {"-d"};
  EXPECT_EQ(run(r).out,
            "\n[SECTION 1: s (4)]\n"
            "ab                      first\n"
            "abcdef                  second\n"
            "twenty-three-character  fourth\n"
            "twenty-two-characters   third\n");
}

TEST_F(Describe, OnATerminalEachLineIsCutToTheWidth) {
  const struct {
    unsigned short columns;
    std::string out;
  } cases[] = {
      {40,
       "\n[SECTION 1: s1 (5)]\n"
       "alpha                   First line of wo\n"
       "binary\n"
       "crlf                    Windows text\n"
       "dashes\n"
       "empty\n"
       "\n[SECTION 2: s2 (2)]\n"
       "a-name-longer-than-the-column  Long name\n"
       "b                       x\n"},
      {80,
       "\n[SECTION 1: s1 (5)]\n"
       "alpha                   First line of words\n"
       "binary\n"
       "crlf                    Windows text\n"
       "dashes\n"
       "empty\n"
       "\n[SECTION 2: s2 (2)]\n"
       "a-name-longer-than-the-column  Long name's line?!\n"
       "b                       x\n"},
  };
  for_each_case(cases, [](const auto& c) { return c.columns; }, [&](const auto& c) {
    Result r = hview({"-d"}, true, c.columns);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 0);
  });
}

// The second tab is written even when the description is empty, so a script can count on three
// fields. For the same reason a tab inside a description becomes a space, as does the control
// character.
TEST_F(Describe, NamesOnlyWithTheDescriptionAsAThirdField) {
  Result r = hview({"-bd"});
  EXPECT_EQ(r.out,
            "alpha\ts1/alpha.DOC\tFirst line of words\n"
            "binary\ts1/binary.DOC\t\n"
            "crlf\ts1/crlf.DOC\tWindows text\n"
            "dashes\ts1/dashes.DOC\t\n"
            "empty\ts1/empty.DOC\t\n"
            "a-name-longer-than-the-column\ts2/a-name-longer-than-the-column.DOC\t"
            "Long name's line !\n"
            "b\ts2/b.DOC\tx\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(Describe, PhraseInTheNameOrTheDescription) {
  const struct {
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
      {{"-dk", "WORDS"}, "\n[SECTION 1: s1 (1)]\nalpha  First line of words\n", 0},
      {{"-dk", "l"},
       "\n[SECTION 1: s1 (2)]\n"
       "alpha                   First line of words\n"
       "crlf                    Windows text\n"
       "\n[SECTION 2: s2 (1)]\n"
       "a-name-longer-than-the-column  Long name's\tline\x01!\n",
       0},
      {{"-dk", "bin"}, "\n[SECTION 1: s1 (1)]\nbinary\n", 0},
      // Text behind the description is not searched.
      {{"-dk", "second"}, "second : no such a document\n", 1},
      {{"-bdk", "windows"}, "crlf\ts1/crlf.DOC\tWindows text\n", 0},
      {{"-dk", "x", "2"}, "\n[SECTION 2: s2 (1)]\nb  x\n", 0},
  };
  for_each_case(cases, [](const auto& c) { return shown_args(c.args); }, [&](const auto& c) {
    Result r = hview(c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
  });
  Invocation v = invocation_in(t, "s1;s2");
  v.args = {"-dkv", "windows"};
  EXPECT_EQ(run(v).out,
            "HLPPATH=\"s1;s2\" (env)\nHLPSUFF=\".DOC\" (default)\nHLPPAGER=\"more\" (env)\n"
            "\n[SECTION 1: s1 (1)]\ncrlf  Windows text\n\n[SECTION 2: s2 (0)]\n");
}

TEST_F(Describe, CompressedDocumentsAreDecoded) {
  if (!format_built("gzip"))
    GTEST_SKIP() << "gzip not built";
  std::string gzip = find_on_path("gzip");
  if (gzip.empty()) GTEST_SKIP() << "gzip not on PATH";
  std::string in = t.write("plain.txt", "\n  Zipped words  \nsecond\n");
  std::string command = gzip + " -c -n < '" + in + "' > '" + (t / "s2/zipped.DOC.gz") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  Result r = hview({"-d", "2"});
  EXPECT_EQ(r.out,
            "\n[SECTION 2: s2 (3)]\n"
            "a-name-longer-than-the-column  Long name's\tline\x01!\n"
            "b                       x\n"
            "zipped                  Zipped words\n");
  EXPECT_EQ(hview({"-bdk", "zipped"}).out, "zipped\ts2/zipped.DOC.gz\tZipped words\n");
}

TEST_F(Describe, TheSearchReadsTheCopyThatTheListingShows) {
  if (!format_built("gzip"))
    GTEST_SKIP() << "gzip not built";
  // The reading starts while the directory is read: a compressed copy met
  // before the plain one may be read, but only the plain one's description
  // shows, and nothing of the other is reported. Enough documents for many
  // batches, which come out in the listing's order.
  TempDir u;
  const std::string corrupt = std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + "garbage";
  u.write("s/doc.DOC.gz", corrupt);
  u.write("s/doc.DOC", "plain words\n");
  u.write("s/bad.DOC.gz", corrupt);
  std::string expected = "doc\ts/doc.DOC\tplain words\n";
  for (int i = 0; i < 300; i++) {
    char name[16];
    snprintf(name, sizeof name, "n%03d", i);
    u.write(std::string("s/") + name + ".DOC", std::string("words of ") + name + "\n");
    expected += std::string(name) + "\ts/" + name + ".DOC\twords of " + name + "\n";
  }
  Result r = run_in(u, "s", {"-bdk", "words"});
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "s/bad.DOC.gz : file read error\n");
  EXPECT_EQ(r.status, 0);
  r = run_in(u, "s", {"-bdk", "bad"});
  EXPECT_EQ(r.out, "bad\ts/bad.DOC.gz\t\n");
  EXPECT_EQ(r.err, "s/bad.DOC.gz : file read error\n");
}

TEST_F(Describe, TheBoundCountsFromTheFirstByteKept) {
  // Leading blanks are taken off before the 4 KiB are counted; the cut
  // falls 4,096 bytes after the description's first byte.
  const std::string kept(4096, 'w');
  const struct {
    const char* name;
    std::string text;
    std::string description;
  } cases[] = {
      {"spaces4095", std::string(4095, ' ') + "desc\n", "desc"},
      {"spaces4096", std::string(4096, ' ') + "desc\n", "desc"},
      {"tabs9000", std::string(9000, '\t') + "desc  \n", "desc"},
      {"long", "   " + kept + "tail\n", kept},
      {"dashes", "\n" + std::string(5000, ' ') + "--" + kept + "\n", "--" + kept.substr(2)},
  };
  for (const auto& c : cases) t.write(std::string("b/") + c.name + ".DOC", c.text);
  for_each_case(cases, [](const auto& c) { return c.name; }, [&](const auto& c) {
    Result r = run_in(t, "b", {"-bd", c.name});
    EXPECT_EQ(r.out, std::string(c.name) + "\tb/" + c.name + ".DOC\t" + c.description + "\n");
  });
}

TEST_F(Describe, BinaryByANulInTheFirstTwoKibibytes) {
  // Whatever line the description is on: a NUL within the first 2 KiB of
  // text makes the document binary, one behind them does not.
  std::string words = "words " + std::string(5000, 'w');
  const struct {
    const char* name;
    std::string text;
    std::string description;
  } cases[] = {
      {"after", std::string("words\nmore\0\n", 12), ""},
      {"at2047", "words\n" + std::string(2041, 'x') + std::string(1, '\0'), ""},
      {"at2048", "words\n" + std::string(2042, 'x') + std::string(1, '\0'), "words"},
      // Behind the window a NUL is a control byte, a blank in -bd's field.
      {"inline", words.substr(0, 3000) + std::string(1, '\0') + words.substr(3000) + "\n",
       words.substr(0, 3000) + " " + words.substr(3000, 1095)},
  };
  for (const auto& c : cases) t.write(std::string("n/") + c.name + ".DOC", c.text);
  for_each_case(cases, [](const auto& c) { return c.name; }, [&](const auto& c) {
    Result r = run_in(t, "n", {"-bd", c.name});
    EXPECT_EQ(r.out, std::string(c.name) + "\tn/" + c.name + ".DOC\t" + c.description + "\n");
  });
  // The search of descriptions takes the same verdict, though a binary
  // document's NAME line comes before its NUL.
  EXPECT_EQ(run_in(t, "n", {"-bdk", "words"}).out,
            "at2048\tn/at2048.DOC\twords\ninline\tn/inline.DOC\t" + cases[3].description + "\n");
  EXPECT_EQ(run_in(t, "n", {"-bdk", "after"}).out, "after\tn/after.DOC\t\n");
}

// Manual pages in roff: described by their NAME section, as man's index
// has them.
const char kManPage[] =
    ".\\\" Written by hand; \"NAME\" below is quoted.\n"
    ".TH MAN 1 \"2024\" \"x\"\n"
    ".SH \"NAME\"\n"
    "man\\-page, other \\- show a \\fBmanual\\fR page \\(em\n"
    "briefly \\\" a comment\n"
    ".SH SYNOPSIS\n"
    ".B man\n";
const char kMdocPage[] =
    ".\\\" An mdoc page\n"
    ".Dd January 1, 2024\n"
    ".Dt MDOC 1\n"
    ".Os\n"
    ".Sh NAME\n"
    ".Nm mdoc ,\n"
    ".Nm other\n"
    ".Nd semantic \\&markup \\(lqpage\\(rq\n"
    ".Sh SYNOPSIS\n"
    ".Nm\n";

TEST_F(Describe, ManualPagesByTheirNameSection) {
  t.write("m/man.DOC", kManPage);
  t.write("m/mdoc.DOC", kMdocPage);
  // A roff page without a NAME section keeps the first-line rule, and text
  // that is not roff is never read as roff.
  t.write("m/noname.DOC", ".TH NONAME 1\n.SH SYNOPSIS\nnoname\n");
  t.write("m/prose.DOC", " .SH NAME\nprose \\- not roff\n");
  Result r = run_in(t, "m", {"-d"});
  EXPECT_EQ(r.out,
            "\n[SECTION 1: m (4)]\n"
            "man     man-page, other - show a manual page - briefly\n"
            "mdoc    mdoc, other - semantic markup \"page\"\n"
            "noname  .TH NONAME 1\n"
            "prose   .SH NAME\n");
  EXPECT_EQ(run_in(t, "m", {"-bdk", "briefly"}).out,
            "man\tm/man.DOC\tman-page, other - show a manual page - briefly\n");
  EXPECT_EQ(run_in(t, "m", {"-dk", "synopsis"}).out, "synopsis : no such a document\n");
}

TEST_F(Describe, CompressedManualPagesAreReadAsFarAsTheirNameSection) {
  if (!format_built("gzip"))
    GTEST_SKIP() << "gzip not built";
  std::string gzip = find_on_path("gzip");
  if (gzip.empty()) GTEST_SKIP() << "gzip not on PATH";
  // A NAME section behind 7 KiB of comments, read on in steps, and one
  // that the roff bound cuts short, taken as it stands up to the
  // description's bound.
  std::string comments;
  for (int i = 0; i < 100; i++) comments += ".\\\" " + std::string(70, 'c') + "\n";
  std::string late = comments + kManPage;
  std::string cut = ".TH CUT 1\n.SH NAME\n" + std::string(20000, 'n') + "\n";
  t.write("plain/late", late);
  t.write("plain/cut", cut);
  for (const char* name : {"late", "cut"}) {
    std::string command = gzip + " -c -n < '" + (t / "plain/") + name + "' > '" + (t / "z/") +
                          name + ".DOC.gz'";
    t.mkdir("z");
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  EXPECT_EQ(run_in(t, "z", {"-bd"}).out,
            "cut\tz/cut.DOC.gz\t" + std::string(4096, 'n') + "\n" +
            "late\tz/late.DOC.gz\tman-page, other - show a manual page - briefly\n");
}

TEST_F(Describe, ADocumentThatCannotBeReadIsReported) {
  t.write("s3/locked.DOC", "secret\n");
  chmod((t / "s3/locked.DOC").c_str(), 0);
  Invocation r = invocation_in(t, "s3");
  r.args = {"-d"};
  // As root the run drops to nobody, who needs a copy of hview to run.
  r.program = copy_of_hview(t);
  r.in_child = become_nobody;
  Result got = run(r);
  EXPECT_EQ(got.out, "\n[SECTION 1: s3 (1)]\nlocked\n");
  EXPECT_EQ(got.err, "s3/locked.DOC : file open error\n");
}

}  // namespace
