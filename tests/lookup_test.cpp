// Finding a document by name through the sections.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

TEST(Lookup, WhichFileIsShown) {
  TempDir t;
  t.write("one/lsx.DOC", "one lsx\n");
  t.write("two/ls.DOC", "two ls\n");
  t.write("two/lsy.DOC", "two lsy\n");
  t.write("three/LS.DOC", "three LS\n");
  t.write("three/lsz.DOC", "three lsz\n");
  t.write("ro/RO.DOC", "read-only\n");
  chmod((t / "ro/RO.DOC").c_str(), 0444);
  t.mkdir("dirs/SUB.DOC");
  t.write("dirs/SUBWAY.DOC", "subway\n");
  ASSERT_EQ(symlink("../two/ls.DOC", (t / "dirs/LINK.DOC").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (t / "dirs/DANGLING.DOC").c_str()), 0);
  t.write("dirs/DANGLINGX.DOC", "not the dangling link\n");
  const struct {
    std::string path;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      // An earlier section's prefix match wins over a later exact one.
      {"one;two", {"ls"}, "one lsx\n"},
      {"one;two", {"2", "ls"}, "two ls\n"},  // one section only
      {"two", {"ls"}, "two ls\n"},           // exact before prefix
      {"three", {"ls"}, "three LS\n"},       // the case of a name does not matter
      {"three", {"LSZ"}, "three lsz\n"},
      {"one;two;three", {"3", "lsz"}, "three lsz\n"},
      {"ro", {"ro"}, "read-only\n"},
      {"dirs", {"sub"}, "subway\n"},  // a directory is no document
      {"dirs", {"link"}, "two ls\n"},
      {"dirs", {"dangling"}, "not the dangling link\n"},
      {"two", {"l?y"}, "two lsy\n"},  // wildcards in the name
  };
  for_each_case(cases, [](const auto& c) { return c.path + " " + shown_args(c.args); },
                [&](const auto& c) {
                  Result out = run_in(t, c.path, c.args);
                  EXPECT_EQ(out.out, c.out);
                  EXPECT_EQ(out.status, 0);
                });
}

TEST(Lookup, TheMatchTheListingShowsFirst) {
  // Created in and against their sorted order, so that no order in which a
  // directory yields its names can make the first one the right one by
  // chance.
  TempDir t;
  for (const char* n : {"apt-get", "appres", "apropos"}) t.write(std::string("down/") + n + ".DOC", n);
  for (const char* n : {"appres", "apropos", "apt-get"}) t.write(std::string("up/") + n + ".DOC", n);
  // Entry texts, not file names, decide: "Ab" lists before "aC".
  for (const char* n : {"aC", "Ab"}) t.write(std::string("case/") + n + ".DOC", n);
  // The suffix is off: "a" lists before "a-b", though "a-b.DOC" < "a.DOC".
  for (const char* n : {"a-b", "a"}) t.write(std::string("suffix/") + n + ".DOC", n);
  // Exact matches that differ only in case: the smaller name, either way round.
  for (const char* n : {"ls", "LS", "lsx"}) t.write(std::string("exact1/") + n + ".DOC", n);
  for (const char* n : {"LS", "ls", "lsa"}) t.write(std::string("exact2/") + n + ".DOC", n);
  const struct {
    std::string path;
    std::string name;
    std::string out;
  } cases[] = {
      {"down", "ap", "appres"},  {"up", "ap", "appres"},   {"down", "apt", "apt-get"},
      {"case", "a", "Ab"},       {"suffix", "a-", "a-b"},  {"suffix", "a*", "a"},
      {"exact1", "ls", "LS"},    {"exact2", "ls", "LS"},   {"exact1", "LS", "LS"},
      {"exact2", "l", "LS"},
  };
  for_each_case(cases, [](const auto& c) { return c.path + " " + c.name; }, [&](const auto& c) {
    Result out = run_in(t, c.path, {c.name});
    EXPECT_EQ(out.out, c.out);
    EXPECT_EQ(out.status, 0);
  });
}

TEST(Lookup, NameOfNoDocument) {
  TempDir t;
  t.write("one/A.DOC");
  t.write("plain", "plain\n");
  const struct {
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
      {{"plain"}, "plain\n", 0},  // a file of that name, no suffix added
      {{"nosuch"}, "nosuch : no such a document\n", 1},
      {{"1", "nosuch"}, "nosuch : no such a document\n", 1},
      {{"2", "a"}, "2 : no such a section\n", 1},
  };
  for_each_case(cases, [](const auto& c) { return shown_args(c.args); }, [&](const auto& c) {
    Result out = run_in(t, "one", c.args);
    EXPECT_EQ(out.out, c.out);
    EXPECT_EQ(out.status, c.status);
  });
}

// Each document holds its own path, so that what a run copies names the file
// it opened.
struct OpenedAndListed : ::testing::Test {
  TempDir t;
  bool gzip = false;  // whether compressed documents could be made
  void SetUp() override {
    for (const char* path :
         {"s1/ls.DOC", "s1/LS.DOC", "s1/lsa.DOC", "s1/.lsb.DOC", "s1/.xyz.DOC", "s1/xyz.DOC",
          "s1/Apple.DOC", "s2/ls.DOC", "s2/pre-fix.DOC", "s2/prefix.DOC", "s2/Mixed.DOC"})
      t.write(path, path);
    std::string tool = find_on_path("gzip");
    gzip = !tool.empty() && format_built("gzip");
    if (!gzip) return;
    // A compressed copy beside its document; one document compressed under
    // two names that differ in case; one stored compressed alone.
    for (const char* path :
         {"s1/apple.DOC.gz", "s2/Zed.DOC.gz", "s2/zed.DOC.gz", "s2/only.DOC.gz"}) {
      std::string in = t.write("in.txt", path);
      std::string command = tool + " -c -n < '" + in + "' > '" + (t / path) + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
  }
  Result hview(std::vector<std::string> args) {
    Invocation r = invocation_in(t, "s1;s2");
    r.args = std::move(args);
    return run(r);
  }
};

TEST_F(OpenedAndListed, TheDocumentANameOpensIsTheFirstTheNamesListingShows) {
  SKIP_ON_WINDOWS(kBackslashJoins);
  const struct {
    std::vector<std::string> name;  // with a section number before it, if any
    std::string path;               // the document both give
    bool compressed;                // the case needs compressed documents
  } cases[] = {
      {{"ls"}, "s1/LS.DOC", false},  // exact, of two that differ in case
      {{"LS"}, "s1/LS.DOC", false},
      {{"l"}, "s1/LS.DOC", false},  // a prefix
      {{"lsa"}, "s1/lsa.DOC", false},
      {{"l?a"}, "s1/lsa.DOC", false},
      {{"2", "ls"}, "s2/ls.DOC", false},   // one section only
      {{"pre"}, "s2/pre-fix.DOC", false},  // the first section that has one
      {{"mix"}, "s2/Mixed.DOC", false},
      {{".x"}, "s1/.xyz.DOC", false},  // a dot name, asked for
      {{".l"}, "s1/.lsb.DOC", false},
      {{"*xyz"}, "s1/xyz.DOC", false},  // a dot name, not asked for
      {{"x"}, "s1/xyz.DOC", false},
      {{"apple"}, "s1/Apple.DOC", true},  // the document, not its compressed copy
      {{"zed"}, "s2/Zed.DOC.gz", true},   // of two compressed names, the first
      {{"z"}, "s2/Zed.DOC.gz", true},
      {{"only"}, "s2/only.DOC.gz", true},
      {{"2", "o"}, "s2/only.DOC.gz", true},
  };
  for (const auto& c : cases) {
    std::string what = c.name.back() + (c.name.size() > 1 ? " in " + c.name[0] : "");
    if (c.compressed && !gzip) {
      std::cout << "[  SKIPPED ] " << what << ": gzip not on PATH or not built\n";
      continue;
    }
    Result opened = hview(c.name);
    EXPECT_EQ(opened.out, c.path) << what;
    EXPECT_EQ(opened.status, 0) << what;
    std::vector<std::string> bare = {"-b"};
    bare.insert(bare.end(), c.name.begin(), c.name.end());
    Result listed = hview(bare);
    size_t tab = listed.out.find('\t');
    ASSERT_NE(tab, std::string::npos) << what << ": " << listed.out;
    EXPECT_EQ(listed.out.substr(tab + 1, listed.out.find('\n') - tab - 1), c.path) << what;
  }
}

TEST_F(OpenedAndListed, DotNamesShownOnlyWhenTheNameBeginsWithADot) {
  SKIP_ON_WINDOWS("wine marks a name that begins with \".\" hidden");
  const struct {
    std::vector<std::string> args;
    bool shown;  // whether s1/.xyz.DOC is in the output
  } cases[] = {
      {{".x"}, true},         {{"-l", ".x"}, true},
      {{"-b", ".x"}, true},   {{"-k", "xyz", ".x"}, true},
      {{"-d", ".x"}, true},   {{"x"}, false},
      {{"*xyz"}, false},      {{"-l"}, false},
      {{"-b"}, false},        {{"-b", "*x"}, false},
      {{"-k", "xyz"}, false}, {{"-d"}, false},
  };
  for (const auto& c : cases) {
    std::string what;
    for (const std::string& a : c.args) what += " " + a;
    Result r = hview(c.args);
    EXPECT_EQ(r.status, 0) << what;
    // The listing shows the entry text, the others the path or the contents.
    std::string mark = c.args[0] == "-l" || c.args[0] == "-d" ? ".xyz" : "s1/.xyz.DOC";
    EXPECT_EQ(r.out.find(mark) != std::string::npos, c.shown) << what << ": " << r.out;
  }
}

}  // namespace
