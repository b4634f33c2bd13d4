// The full-text search -k, the names-only listing -b and the help, from
// outside.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "harness.h"

namespace {

struct Search : ::testing::Test {
  TempDir t;
  void SetUp() override {
    t.write("s1/INTRO.DOC", "An intro\nsee the Index\nnothing here\nINDEX again, index twice\n");
    t.write("s1/apple.DOC", "no match\n");
    t.write("s1/zed.DOC", "last line without newline: index");
    t.write("s2/index.DOC", "the index document\n");
    t.write("s2/bin.DOC", std::string("a\0b index\n", 10));
    t.write("s2/umlaut.DOC", "\xc3\x84pfel \xc3\xa4pfel\n");
  }
  Invocation with(std::vector<std::string> args) { return invocation_in(t, "s1;s2", std::move(args)); }
  Result hview(std::vector<std::string> args) { return run(with(std::move(args))); }
};

TEST_F(Search, LinesInTheListingsOrder) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  const struct {
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
      {{"-k", "index"},
       "s1/INTRO.DOC:2:see the Index\n"
       "s1/INTRO.DOC:4:INDEX again, index twice\n"
       "s1/zed.DOC:1:last line without newline: index\n"
       "s2/bin.DOC: binary document matches\n"
       "s2/index.DOC:1:the index document\n",
       0},
      {{"2", "-k", "INDEX"},
       "s2/bin.DOC: binary document matches\ns2/index.DOC:1:the index document\n", 0},
      {{"-k", "index", "in"},
       "s1/INTRO.DOC:2:see the Index\ns1/INTRO.DOC:4:INDEX again, index twice\n"
       "s2/index.DOC:1:the index document\n",
       0},
      {{"-K", "An I"}, "s1/INTRO.DOC:1:An intro\n", 0},
      {{"-kl", "newline: i"}, "s1/zed.DOC:1:last line without newline: index\n", 0},
      // Only A to Z fold: the two-byte letters are matched byte for byte.
      {{"-k", "\xc3\xa4pfel"}, "s2/umlaut.DOC:1:\xc3\x84pfel \xc3\xa4pfel\n", 0},
      {{"-k", "\xc3\x84pfel \xc3\x84"}, "\xc3\x84pfel \xc3\x84 : no such a document\n", 1},
      {{"-k", "nowhere"}, "nowhere : no such a document\n", 1},
      {{"-k", "index\nthe"}, "index\nthe : no such a document\n", 1},
      {{"-k"}, "-k : no phrase given\n", 1},
      {{"-vk"}, "-vk : no phrase given\n", 1},
      {{"-k", ""}, "-k : no phrase given\n", 1},
      {{"3", "-k", "x"}, "3 : no such a section\n", 1},
      {{"-kx", "intro"}, "-kx : unknown option\n", 1},
      {{"-bk", "index"},
       "intro\ts1/INTRO.DOC\nzed\ts1/zed.DOC\nbin\ts2/bin.DOC\nindex\ts2/index.DOC\n", 0},
  };
  for_each_case(cases, [](const auto& c) { return shown_args(c.args); }, [&](const auto& c) {
    Result r = hview(c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "");
  });
}

TEST_F(Search, AFileReachedAgainThroughALinkIsSearchedOnce) {
  SKIP_ON_WINDOWS("the Windows build tells no file's identity");
  TempDir u;
  u.write("s1/zed.DOC", "needle\n");
  u.write("s1/other.DOC", "needle too\n");
  ASSERT_EQ(symlink("zed.DOC", (u / "s1/alias.DOC").c_str()), 0);  // listed before its file
  ASSERT_EQ(symlink("s1", (u / "s2").c_str()), 0);                 // a section again
  const std::string hits = "s1/alias.DOC:1:needle\ns1/other.DOC:1:needle too\n";
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"-k", "needle"}, hits},
      {{"-o", "needle"}, hits},  // off a terminal -o is -k
      {{"-bk", "needle"}, "alias\ts1/alias.DOC\nother\ts1/other.DOC\n"},
      {{"-dk", "needle"},
       "\n[SECTION 1: s1 (2)]\nalias  needle\nother  needle too\n"},
      // The listings list names, each file under every name it has.
      {{"-b"},
       "alias\ts1/alias.DOC\nother\ts1/other.DOC\nzed\ts1/zed.DOC\n"
       "alias\ts2/alias.DOC\nother\ts2/other.DOC\nzed\ts2/zed.DOC\n"},
      {{"-l"},
       "Help file viewer Version 3.03    by KEOR\n"
       " usage: hview [[-]<section#>] [+<line#>] [-l] [name]\n"
       "\n[SECTION 1: s1 (3)]\nAlias     Other     Zed\n"
       "\n[SECTION 2: s2 (3)]\nAlias     Other     Zed\n"},
  };
  for_each_case(cases, [](const auto& c) { return shown_args(c.args); }, [&](const auto& c) {
    Result r = run_in(u, "s1 s2", c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 0);
  });
}

TEST_F(Search, VerboseReportsComeFirst) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  Result r = hview({"-kv", "twice"});
  EXPECT_EQ(r.out,
            "HLPPATH=\"s1;s2\" (env)\nHLPSUFF=\".DOC\" (default)\nHLPPAGER=\"more\" (env)\n"
            "s1/INTRO.DOC:4:INDEX again, index twice\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(Search, SameBytesOnOneThreadAndOnMany) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  // Enough documents that many threads finish out of order, some with much
  // output, some with none.
  std::string expected;
  for (int s = 1; s <= 3; s++)
    for (int d = 0; d < 150; d++) {
      char name[64];
      snprintf(name, sizeof name, "m%d/d%03d.DOC", s, d);
      std::string text;
      for (int line = 1; line <= (d % 7) * 300; line++) {
        bool hit = (line + d) % 5 == 0;
        text += hit ? "a Needle here\n" : "hay\n";
        if (hit) expected += std::string(name) + ":" + std::to_string(line) + ":a Needle here\n";
      }
      t.write(name, text);
    }
  Invocation many = with({"-k", "needle"});
  many.env["HLPPATH"] = "m1;m2;m3";
  Invocation one = many;
  one.in_child = on_one_processor;
  Result a = run(many), b = run(one);
  EXPECT_EQ(a.out, expected);
  EXPECT_EQ(b.out, expected);
  EXPECT_EQ(a.status, 0);
}

TEST_F(Search, ManySectionsKeepTheirOrderWhileListedTogether) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  // Sections listed on several threads at once, some of them empty or
  // missing, the documents' lines still in the listing's order.
  std::string path, expected;
  for (int s = 0; s < 40; s++) {
    std::string dir = "many/s" + std::to_string(10 + s);
    path += dir + ";";
    if (s % 9 == 4) continue;  // a section that is not there
    t.mkdir(dir);
    for (int d = 0; d < (s % 5) * 9; d++) {
      std::string name = dir + "/d" + std::to_string(100 + d) + ".DOC";
      t.write(name, "hay\nneedle " + std::to_string(s * 100 + d) + "\n");
      expected += name + ":2:needle " + std::to_string(s * 100 + d) + "\n";
    }
  }
  Invocation many = with({"-k", "needle"});
  many.env["HLPPATH"] = path;
  Invocation one = many;
  one.in_child = on_one_processor;
  EXPECT_EQ(run(one).out, expected);
  for (int i = 0; i < 20; i++) ASSERT_EQ(run(many).out, expected) << "run " << i;
}

TEST_F(Search, TheEncodingIsTheSameOnEveryThread) {
  SKIP_ON_WINDOWS(kOnWinesConsole);
  // A C1 control shown on a terminal under UTF-8: the whole two-byte form
  // is replaced, on whichever thread the document is searched.
  for (int d = 0; d < 100; d++) t.write("c1/D" + std::to_string(100 + d) + ".DOC", "needle \xc2\x9b x\n");
  Invocation many = with({"-k", "needle"});
  many.env["HLPPATH"] = "c1";
  many.env["LANG"] = "C.UTF-8";
  many.env["TERM"] = "dumb";
  many.pty = true;
  Invocation one = many;
  one.in_child = on_one_processor;
  Result alone = run(one);
  ASSERT_EQ(alone.status, 0);
  EXPECT_NE(alone.out.find("c1/D100.DOC:1:needle ?? x"), std::string::npos) << alone.out;
  EXPECT_EQ(alone.out.find("\xc2"), std::string::npos) << alone.out;
  // The fault showed in some runs of a hundred.
  for (int i = 0; i < 300; i++) {
    Result r = run(many);
    ASSERT_EQ(r.out, alone.out) << "run " << i;
  }
}

TEST_F(Search, LinesLongerThanAnyBuffer) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  // A line of 3 MiB with the phrase near its end, one with it nowhere, and a
  // line after them: each found whole, with the right line numbers.
  std::string long_hit = std::string(3 << 20, 'a') + "Phrase" + std::string(100, 'b');
  std::string long_miss(3 << 20, 'c');
  // The last line has no newline in the document, but the expected output ends it with one. The
  // line that misses still counts, which makes the next ones 3 and 4.
  t.write("long/L.DOC", long_hit + "\n" + long_miss + "\nphrase again\n" + long_hit);
  Invocation r = with({"-k", "phrase"});
  r.env["HLPPATH"] = "long";
  Result out = run(r);
  // Compared inside EXPECT_TRUE so that a failure prints the size of the output instead of several
  // megabytes of text.
  EXPECT_TRUE(out.out == "long/L.DOC:1:" + long_hit + "\nlong/L.DOC:3:phrase again\n" +
                             "long/L.DOC:4:" + long_hit + "\n")
      << out.out.size();
  EXPECT_EQ(out.status, 0);
}

TEST_F(Search, ABinaryVerdictFromTheDocumentsOwnFirstBytes) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  // A NUL within the first 2 KiB of text makes a document binary, one
  // further on does not: the same whether the document is searched alone or
  // after a long line has grown the thread's buffers.
  const struct {
    size_t nul_at;
    bool binary;
  } cases[] = {{0, true}, {2047, true}, {2048, false}, {17000, false}, {100000, false}};
  t.write("bv/A.DOC", "hello " + std::string(300000, 'x') + "\n");
  for_each_case(cases, [](const auto& c) { return std::to_string(c.nul_at); }, [&](const auto& c) {
    std::string text = c.nul_at == 0 ? std::string() : "hello\n" + std::string(c.nul_at - 6, 'y');
    t.write("bv/B.DOC", text + std::string(1, '\0') + "\nhello\n");
    std::string b = c.binary ? "bv/B.DOC: binary document matches\n"
                             : "bv/B.DOC:1:hello\nbv/B.DOC:3:hello\n";
    Invocation after = with({"-k", "hello"});
    after.env["HLPPATH"] = "bv";
    after.in_child = on_one_processor;
    Invocation alone = after;
    alone.args = {"-k", "hello", "b"};
    Result r = run(after);
    EXPECT_EQ(r.out.substr(r.out.find("bv/B.DOC")), b);
    EXPECT_EQ(run(alone).out, b);
  });
}

TEST_F(Search, UnreadableDocumentIsReportedAndTheSearchGoesOn) {
  SKIP_ON_WINDOWS("wine runs only as the owner of its prefix, so the run cannot drop to another user");
  chmod((t / "s1/INTRO.DOC").c_str(), 0);
  Invocation r = with({"-k", "index"});
  // As root the run drops to nobody, who needs a copy of hview to run.
  r.program = copy_of_hview(t);
  r.in_child = become_nobody;
  Result out = run(r);
  EXPECT_EQ(out.out,
            "s1/zed.DOC:1:last line without newline: index\n"
            "s2/bin.DOC: binary document matches\n"
            "s2/index.DOC:1:the index document\n");
  EXPECT_EQ(out.err, "s1/INTRO.DOC : file open error\n");
  EXPECT_EQ(out.status, 0);
}

TEST_F(Search, OnATerminalTheMatchIsHighlightedTabsKeptAndControlBytesShown) {
  SKIP_ON_WINDOWS(kOnWinesConsole);
  t.write("tty/CTL.DOC", "tab\there, Match and match\x1b[2J\n");
  const struct {
    std::map<std::string, std::string> env;
    std::string out;
  } cases[] = {
      {{{"TERM", "xterm"}},
       "tty/CTL.DOC:1:tab\there, \033[1;31mMatch\033[0m and \033[1;31mmatch\033[0m?[2J\n"},
      {{{"TERM", "xterm"}, {"NO_COLOR", "1"}}, "tty/CTL.DOC:1:tab\there, Match and match?[2J\n"},
      {{{"TERM", "xterm"}, {"NO_COLOR", ""}},
       "tty/CTL.DOC:1:tab\there, \033[1;31mMatch\033[0m and \033[1;31mmatch\033[0m?[2J\n"},
      {{{"TERM", "dumb"}}, "tty/CTL.DOC:1:tab\there, Match and match?[2J\n"},
  };
  for_each_case(cases, [](const auto& c) { return shown_env(c.env); }, [&](const auto& c) {
    Invocation r = with({"-k", "match"});
    r.env["HLPPATH"] = "tty";
    for (const auto& [k, v] : c.env) r.env[k] = v;
    r.pty = true;
    Result out = run(r);
    EXPECT_EQ(out.out, c.out);
    EXPECT_EQ(out.status, 0);
  });
  // To a pipe the text goes out as it stands.
  Invocation r = with({"-k", "match"});
  r.env["HLPPATH"] = "tty";
  EXPECT_EQ(run(r).out, "tty/CTL.DOC:1:tab\there, Match and match\x1b[2J\n");
}

TEST_F(Search, ALongLineIsHighlightedAcrossItsReads) {
  SKIP_ON_WINDOWS(kOnWinesConsole);
  // Past the length held whole, a line is printed as it is read again, in
  // blocks of 256 KiB: a match may straddle two of them.
  std::string line(3 << 20, 'a');
  // A block is 262,144 bytes, so a match at 262142 has Ma in the first block and TcH in the
  // second. 2 << 20 is eight whole blocks, which puts a match right at the start of one, and the
  // last match ends with the line.
  for (size_t at : {size_t(262142), size_t(2 << 20), line.size() - 5}) line.replace(at, 5, "MaTcH");
  std::string expected;
  size_t from = 0;
  // from is the first byte not yet copied to the expected text; each match adds the plain stretch
  // before it and then the coloured word.
  for (size_t at = line.find("MaTcH"); at != std::string::npos; at = line.find("MaTcH", at + 5)) {
    expected += line.substr(from, at - from) + "\033[1;31mMaTcH\033[0m";
    from = at + 5;
  }
  expected += line.substr(from);
  t.write("tty/LONG.DOC", line + "\n");
  Invocation r = with({"-k", "match"});
  r.env["HLPPATH"] = "tty";
  r.env["TERM"] = "xterm";
  r.pty = true;
  Result out = run(r);
  EXPECT_TRUE(out.out == "tty/LONG.DOC:1:" + expected + "\n") << out.out.size();
  EXPECT_EQ(out.status, 0);
}

TEST_F(Search, AControlSplitBetweenTheReadsOfALongLineIsShownAsOne) {
  SKIP_ON_WINDOWS(kOnWinesConsole);
  // U+009B, a CSI to a UTF-8 terminal, 600,000 times in a line past the
  // length held whole: one byte in front puts a pair across each read's end.
  std::string pairs;
  for (int i = 0; i < 600000; i++) pairs += "\xc2\x9b";
  t.write("tty/C1.DOC", "x" + pairs + " needle\n");
  const std::string shown = "tty/C1.DOC:1:x" + std::string(pairs.size(), '?') + " ";
  const struct {
    const char* term;
    std::string out;
  } cases[] = {
      {"dumb", shown + "needle\n"},
      {"xterm", shown + "\033[1;31mneedle\033[0m\n"},
  };
  for_each_case(cases, [](const auto& c) { return c.term; }, [&](const auto& c) {
    Invocation r = with({"-k", "needle"});
    r.env["HLPPATH"] = "tty";
    r.env["LC_ALL"] = "C.UTF-8";
    r.env["TERM"] = c.term;
    r.pty = true;
    Result out = run(r);
    EXPECT_EQ(out.out.find("\xc2\x9b"), std::string::npos);
    EXPECT_TRUE(out.out == c.out) << out.out.size();
  });
}

TEST_F(Search, BareListingHoldsWhatTheListingHolds) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  t.write("s2/bad\nname.DOC");
  t.write("s2/tab\tname.DOC");
  t.write("s2/.hidden.DOC");
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"-b"},
       "apple\ts1/apple.DOC\nintro\ts1/INTRO.DOC\nzed\ts1/zed.DOC\n"
       "bin\ts2/bin.DOC\nindex\ts2/index.DOC\numlaut\ts2/umlaut.DOC\n"},
      {{"-b", "2"}, "bin\ts2/bin.DOC\nindex\ts2/index.DOC\numlaut\ts2/umlaut.DOC\n"},
      {{"2", "-B", "i"}, "index\ts2/index.DOC\n"},
      {{"-lb", "-", "i"}, "intro\ts1/INTRO.DOC\nindex\ts2/index.DOC\n"},
      {{"-b", "nothing"}, ""},
  };
  for_each_case(cases, [](const auto& c) { return shown_args(c.args); }, [&](const auto& c) {
    Result r = hview(c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 0);
  });
  // The same documents as the listing shows, the bad names apart.
  Result listed = hview({"-l"});
  EXPECT_NE(listed.out.find("[SECTION 2: s2 (5)]"), std::string::npos) << listed.out;
}

TEST_F(Search, BareListingTakesAnEmptySuffixAndLongNames) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  // The name shown for this file has 38 characters and must come out uncut.
  t.write("e/averyveryverylongname.changelog.debian.gz");
  t.write("e/changelog.gz");
  Invocation r = with({"-b"});
  r.env["HLPPATH"] = "e";
  r.env["HLPSUFF"] = "";
  // A compressed document's entry leaves its compression extension off.
  EXPECT_EQ(run(r).out,
            "averyveryverylongname.changelog.debian\te/averyveryverylongname.changelog.debian.gz\n"
            "changelog\te/changelog.gz\n");
}

TEST_F(Search, HelpAndVersion) {
  const char banner[] = "Help file viewer Version 3.03    by KEOR\n";
  for (const char* arg : {"--help", "-h", "-H", "-vh"}) {
    Result r = hview({arg});
    // rfind with position 0 can match only at the start, so this tests that the output begins with
    // the banner and the usage line. For -vh that also means no settings are printed first.
    EXPECT_EQ(r.out.rfind(std::string(banner) + " usage: hview ", 0), 0u) << arg;
    for (const char* item : {"-l ", "-b ", "-k PHRASE", "-v ", "-setup", "--version", "HLPPATH",
                             "HLPSUFF", "HLPPAGER"})
      EXPECT_NE(r.out.find(item), std::string::npos) << arg << " " << item;
    EXPECT_EQ(r.status, 0) << arg;
  }
  Result v = hview({"--version"});
  EXPECT_EQ(v.out, banner);
  EXPECT_EQ(v.status, 0);
  // Long options must match whole and in lower case, although -h and -H are both taken. A bare --
  // is an unknown option here, not the end of the options.
  for (const char* arg : {"--helpx", "--Help", "--", "--ver", "-version"}) {
    Result r = hview({arg});
    EXPECT_EQ(r.out, std::string(arg) + " : unknown option\n") << arg;
    EXPECT_EQ(r.status, 1);
  }
}

}  // namespace
