// The names close to a miss, on a terminal's standard error, from outside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

struct Suggest : ::testing::Test {
  TempDir t;
  void SetUp() override {
    for (const char* name : {"listing", "lookup", "search", "settings"}) t.write(std::string("s1/") + name + ".DOC", "text\n");
    for (const char* name : {"copying", "copyright", "ls", "lsof"}) t.write(std::string("s2/") + name + ".DOC", "text\n");
  }
  Result hview(std::vector<std::string> args, bool pty, const std::string& path = "s1;s2") {
    return run_in(t, path, std::move(args), pty);
  }
};

TEST_F(Suggest, OnATerminalTheNamesOneEditAway) {
  const struct {
    const char* name;
    const char* close;  // null: no line
  } cases[] = {
      {"listimg", "listing"},     // a letter changed
      {"lsiting", "listing"},     // two letters swapped
      {"lsting", "listing"},      // a letter missing
      {"listiing", "listing"},    // a letter too many
      {"LISTIMG", "listing"},     // letters folded
      {"copyrigth", "copyright"},
      {"zzzzzz", nullptr},        // nothing close
      // A name of one or two characters: only whole names one edit away.
      {"lx", "ls"},
      {"x", nullptr},
      // Three: one edit at most, whole names before heads as close.
      {"lsx", "ls or lsof"},
      {"sarch", "search"},
      {"lokup", "lookup"},
      // Typed with its suffix, in either case: the name without it.
      {"listing.DOC", "listing"},
      {"LSOF.doc", "lsof"},
      {"ls.DOC", "ls"},
      {"nosuch.DOC", nullptr},
      {".DOC", nullptr},
  };
  for_each_case(cases, [](const auto& c) { return c.name; }, [&](const auto& c) {
    Result r = hview({c.name}, true);
    std::string out = std::string(c.name) + " : no such a document\n";
    if (c.close) out += std::string(c.name) + " : did you mean " + c.close + "?\n";
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.status, 1);
  });
}

TEST_F(Suggest, ClosestFirstTiesInTheListingsOrderFiveAtMost) {
  TempDir u;
  for (const char* name : {"abxdxf", "abcdxf-long-name", "abcdeg"}) u.write(std::string("s1/") + name + ".DOC");
  for (const char* name : {"abcdeg", "abdcef", "abcd", "zbcdef", "abc"}) u.write(std::string("s2/") + name + ".DOC");
  Invocation r = invocation_in(u, "s1;s2");
  r.pty = true;
  r.args = {"abcdef"};
  EXPECT_EQ(run(r).out,
            "abcdef : no such a document\n"
            "abcdef : did you mean abcdeg, abdcef, zbcdef, abcdxf-long-name or abxdxf?\n");
  // Only the sections searched.
  r.args = {"2", "abcdef"};
  EXPECT_EQ(run(r).out,
            "abcdef : no such a document\n"
            "abcdef : did you mean abcdeg, abdcef, zbcdef or abcd?\n");
}

TEST_F(Suggest, NothingAddedOffATerminalOrToADocumentFound) {
  Result miss = hview({"listimg"}, false);
  EXPECT_EQ(miss.out, "listimg : no such a document\n");
  EXPECT_EQ(miss.err, "");
  EXPECT_EQ(miss.status, 1);
  Result found = hview({"listin"}, false);
  EXPECT_EQ(found.out, "text\n");
  EXPECT_EQ(found.err, "");
  EXPECT_EQ(found.status, 0);
}

}  // namespace
