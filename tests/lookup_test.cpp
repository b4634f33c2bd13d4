// Finding a document by name through the sections.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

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

}  // namespace
