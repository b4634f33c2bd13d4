// The ranked search in words -f, -bf and -of, from outside, on documents
// whose order is known by hand.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "harness.h"

namespace {

size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

struct Find : ::testing::Test {
  TempDir t;
  Result hview(const std::string& path, std::vector<std::string> args, bool pty = false) {
    return run_in(t, path, std::move(args), pty, 80);
  }
};

TEST_F(Find, TheBestAnswerFirst) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  // "the" is in every document, "zebra" in one, once; "backup" is in two
  // texts alike, one of them named by it; "copy" is in two texts alike, one
  // of them describing itself by it (its first line).
  t.write("s1/common.DOC", "Common words\n" + std::string(30 * 4, ' ') + "\nthe the the the the\n");
  t.write("s1/rare.DOC", "Rare words\nthe end of a zebra\n");
  t.write("s1/aa.DOC", "A tool\nthe backup is made\n");
  t.write("s1/backup.DOC", "A tool\nthe backup is made\n");
  t.write("s1/bb.DOC", "Tool one\nthe copy\n");
  t.write("s1/cc.DOC", "copy tool\nthe one\n");
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"-f", "the zebra"}, "s1/rare.DOC:2:the end of a zebra\n"},
      {{"-f", "backup"}, "s1/backup.DOC:2:the backup is made\ns1/aa.DOC:2:the backup is made\n"},
      {{"-f", "COPY"}, "s1/cc.DOC:1:copy tool\ns1/bb.DOC:2:the copy\n"},
      {{"-bf", "copy"}, "cc\ts1/cc.DOC\nbb\ts1/bb.DOC\n"},
      {{"-Of", "copy"}, "s1/cc.DOC:1:copy tool\ns1/bb.DOC:2:the copy\n"},
      {{"-fo", "copy"}, "s1/cc.DOC:1:copy tool\ns1/bb.DOC:2:the copy\n"},
      {{"-f", "cop"}, "s1/cc.DOC:1:copy tool\ns1/bb.DOC:2:the copy\n"},
      // Words of one or two letters match whole words only.
      {{"-f", "co"}, ""},
  };
  for_each_case(cases, [](const auto& c) { return shown_args(c.args); }, [&](const auto& c) {
    Result r = hview("s1", c.args);
    if (c.out.empty()) {
      EXPECT_EQ(r.out, c.args.back() + " : no such a document\n");
      EXPECT_EQ(r.status, 1);
      return;
    }
    if (c.args[1] == "the zebra") {
      ASSERT_EQ(r.out.substr(0, c.out.size()), c.out);
    } else {
      EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(r.status, 0);
  });
}

TEST_F(Find, ADocumentThatSaysWhatOneAboveSaysComesAfterTheRest) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  // b scores next to a, and says the same after its dash; c scores less.
  t.write("s1/a.DOC", "a - copy files\ncopy files copy\n");
  t.write("s1/b.DOC", "b beta - Copy  files\ncopy files copy\n");
  t.write("s1/c.DOC", "c - moves things\nfiles copy\n");
  t.write("s1/d.DOC", "d\nfiles\n");
  Result r = hview("s1", {"-bf", "copy files"});
  EXPECT_EQ(r.out, "a\ts1/a.DOC\nc\ts1/c.DOC\nd\ts1/d.DOC\nb\ts1/b.DOC\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(Find, BinaryByTheRuleTheSearchFollows) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  // A NUL in the first 2048 bytes makes a document binary; one past them
  // does not, though it is in the first block read.
  t.write("s1/early.DOC", "zebra\n" + std::string(100, 'x') + std::string(1, '\0') + "\n");
  t.write("s1/late.DOC", "zebra\n" + std::string(3000, 'x') + std::string(1, '\0') + "\n");
  Result r = hview("s1", {"-bf", "zebra"});
  EXPECT_EQ(r.out, "late\ts1/late.DOC\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(Find, TiesInTheListingsOrderNarrowedAsTheSearchIs) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  for (const char* name : {"s1/beta.DOC", "s1/alpha.DOC", "s2/alpha.DOC", "s2/gamma.DOC"})
    t.write(name, "Same\nthe same words\n");
  t.write("s2/other.DOC", "nothing\n");
  const struct {
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
      {{"-bf", "words"}, "alpha\ts1/alpha.DOC\nbeta\ts1/beta.DOC\nalpha\ts2/alpha.DOC\ngamma\ts2/gamma.DOC\n", 0},
      {{"2", "-bf", "words"}, "alpha\ts2/alpha.DOC\ngamma\ts2/gamma.DOC\n", 0},
      {{"-bf", "words", "al"}, "alpha\ts1/alpha.DOC\nalpha\ts2/alpha.DOC\n", 0},
      {{"-f", "words", "zz"}, "words : no such a document\n", 1},
      {{"-f", "nowhere at all"}, "nowhere at all : no such a document\n", 1},
      {{"-f", "--"}, "-- : no such a document\n", 1},
      {{"-f"}, "-f : no words given\n", 1},
      {{"3", "-f", "x"}, "3 : no such a section\n", 1},
  };
  for_each_case(cases, [](const auto& c) { return shown_args(c.args); }, [&](const auto& c) {
    Result r = hview("s1;s2", c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
  });
}

TEST_F(Find, VerboseShowsTheScoreAndTheWordsHeld) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  t.write("s1/gzip.DOC", "gzip compresses\ngzip gzip\n");
  t.write("s1/other.DOC", "Other\nnothing\n");
  Result r = hview("s1", {"-bvf", "gzip compress"});
  EXPECT_NE(r.out.find("gzip\ts1/gzip.DOC\n\tscore "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(": gzip 3 (name, description), compress 1 (description)\n"),
            std::string::npos)
      << r.out;
}

TEST_F(Find, AWordAcrossABlocksEdgeAndCompressedDocuments) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  std::string big = std::string(65533, 'x') + "\nzebra lion\n";
  t.write("s1/big.DOC", big);
  std::string in = t.write("plain", "Zipped\nthe zebra lion\n");
  if (!format_built("gzip"))
    GTEST_SKIP() << "gzip not built";
  std::string gzip = find_on_path("gzip");
  if (gzip.empty()) GTEST_SKIP() << "gzip not on PATH";
  std::string command = gzip + " -c -n < '" + in + "' > '" + (t / "s1/zipped.DOC.gz") + "'";
  ASSERT_EQ(system(command.c_str()), 0);
  Result r = hview("s1", {"-f", "zebra lion"});
  EXPECT_EQ(r.out, "s1/zipped.DOC.gz:2:the zebra lion\ns1/big.DOC:2:zebra lion\n");
}

TEST_F(Find, BestLinesTooLongToHoldAreReadAgain) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  // One such line among short ones, then enough of them that they are read
  // on the pool; the documents are alike in length and words, so they tie
  // and the listing's order stands.
  for (int count : {3, 100}) {
    SCOPED_TRACE(count);
    TempDir tree;
    std::string expected;
    for (int d = 0; d < count; d++) {
      std::string name = "s1/d" + std::to_string(1000 + d) + ".DOC";
      bool long_line = d == 0 || count > 3;
      std::string line = "zebra " + std::string(long_line ? 1000 : 10, 'x');
      tree.write(name, "Title\n" + line + "\n" + std::string(long_line ? 0 : 990, 'y') + "\n");
      expected += name + ":2:" + line + "\n";
    }
    Result r = run_in(tree, "s1", {"-f", "zebra"});
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.status, 0);
  }
}

TEST_F(Find, TheSameOrderOnOneThreadAndMany) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  std::string path;
  for (int s = 0; s < 6; s++) {
    path += "m" + std::to_string(s) + ";";
    for (int d = 0; d < 150; d++) {
      std::string text = "Document " + std::to_string(d) + "\n";
      for (int l = 0; l < (d * 7 + s) % 13; l++) text += (l % 3 ? "the river\n" : "a stone\n");
      if ((d + s) % 11 == 0) text += "stone and river\n";
      t.write("m" + std::to_string(s) + "/d" + std::to_string(1000 + d) + ".DOC", text);
    }
  }
  Invocation many = invocation_in(t, path, {"-f", "river stone"});
  Invocation one = many;
  one.in_child = on_one_processor;
  Result alone = run(one);
  ASSERT_EQ(alone.status, 0);
  for (int i = 0; i < 10; i++) ASSERT_EQ(run(many).out, alone.out) << "run " << i;
}

TEST_F(Find, TheSameAnswerWhereNoScratchFileCanBeMadeAndNoneLeftBehind) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  // Enough documents that their records fill several of the scratch
  // file's blocks; with no temporary directory they are held in memory.
  std::string expected;
  for (int d = 0; d < 400; d++) {
    std::string text = "Document " + std::to_string(d) + "\n";
    for (int l = 0; l < d % 9; l++) text += "the river " + std::string(d % 200, 'r') + "\n";
    if (d % 7 == 0) text += "stone and river\n";
    t.write("s1/d" + std::to_string(1000 + d) + ".DOC", text);
  }
  std::string scratch = t.mkdir("tmp");
  for (const char* tmpdir : {"tmp", "none"}) {
    SCOPED_TRACE(tmpdir);
    Invocation r = invocation_in(t, "s1", {"-vf", "river stone"});
    r.env["TMPDIR"] = t / tmpdir;
    Result found = run(r);
    EXPECT_EQ(found.status, 0);
    // Every document but those of no river nor stone: d % 9 == 0, save d % 63 == 0.
    EXPECT_EQ(count_of(found.out, "\ns1/"), 400 - 45 + 7) << found.out.substr(0, 400);
    if (expected.empty()) expected = found.out;
    EXPECT_EQ(found.out, expected);
    EXPECT_EQ(found.err, "");
  }
  EXPECT_TRUE(dir_entries(scratch).empty());
}

TEST_F(Find, OnATerminalTheBestTenAndHowToSeeTheRest) {
  SKIP_ON_WINDOWS(kOnWinesConsole);
  for (int d = 0; d < 12; d++)
    t.write("s1/d" + std::to_string(10 + d) + ".DOC",
            "Document of " + std::to_string(d) + " rivers\n" + std::string(d, '\n') + "a river\n");
  Invocation r = invocation_in(t, "s1", {"-f", "river"}, true, 80);
  r.env["TERM"] = "xterm";
  Result out = run(r);
  EXPECT_EQ(out.status, 0);
  EXPECT_NE(out.out.find("1. d10  s1/d10.DOC\n    Document of 0 \033[1;31mriver\033[0ms\n"
                         "    1: Document of 0 \033[1;31mriver\033[0ms\n"),
            std::string::npos)
      << out.out;
  EXPECT_NE(out.out.find("10. d19  s1/d19.DOC"), std::string::npos) << out.out;
  EXPECT_EQ(out.out.find("11. "), std::string::npos) << out.out;
  EXPECT_NE(out.out.find("... 2 more: hview -f river | less\n"), std::string::npos) << out.out;
  r.env["NO_COLOR"] = "1";
  out = run(r);
  EXPECT_EQ(out.out.find("\033["), std::string::npos) << out.out;
}

TEST_F(Find, OnATerminalTheBestLineKeepsItsTabsAndTheDescriptionHasBlanks) {
  SKIP_ON_WINDOWS(kOnWinesConsole);
  // A tab of the best line fills the columns to its stop where the line is
  // cut to the width: after "    2: " and nine tabs, eight columns are left.
  t.write("s1/one.DOC", "A\ttool\nthe\tzebra\x01\n");
  t.write("s1/two.DOC", "Other\n" + std::string(9, '\t') + "a zebra, and more\n");
  Invocation r = invocation_in(t, "s1", {"-f", "zebra"}, true, 80);
  r.env["TERM"] = "xterm";
  Result out = run(r);
  EXPECT_EQ(out.status, 0);
  const std::string lines[] = {"    A tool\n    2: the\t\033[1;31mzebra\033[0m?\n",
                               "    2: " + std::string(9, '\t') + "a \033[1;31mzebra\033[0m,\n"};
  for (const std::string& shown : lines)
    EXPECT_NE(out.out.find(shown), std::string::npos) << out.out;
}

}  // namespace

namespace {

// A section past what 16 bits count is still the section its document
// came from.
TEST_F(Find, ADocumentInASectionPastSixteenBits) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  const int kSections = 32769;
  for (int i = 1; i <= kSections; i++) {
    char name[16];
    snprintf(name, sizeof name, "m/s%05d", i);
    t.mkdir(name);
  }
  t.write("m/s32769/zebra.DOC", "a zebra\n");
  Result r = hview("m/*", {"-bf", "zebra"});
  EXPECT_EQ(r.out, "zebra\tm/s32769/zebra.DOC\n");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
