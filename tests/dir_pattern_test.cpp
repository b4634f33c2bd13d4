/*
 * Runs dir_pattern_match over a table of patterns and names and compares each answer with the
 * row's. The rows fix that ASCII case is ignored while bytes beyond ASCII must be equal, that
 * brackets stand for themselves, and that `*.*` also takes a name without a dot.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "dir_pattern.h"

namespace {

struct Case {
  const char* pattern;
  const char* name;
  size_t length;  // of the name's bytes matched; SIZE_MAX for all of it
  bool result;
};

// `a*b*c?` on `abcbcx` needs a second try: if the second star takes nothing, `c?` covers `cb` and
// `cx` is left over, so the star must grow to `cb`.
const Case kCases[] = {
    {"*.1.gz", "ls.1.gz", SIZE_MAX, true},    {"*.1.gz", "LS.1.GZ", SIZE_MAX, true},
    {"*.1.gz", "ls.1", SIZE_MAX, false},      {"*.1.gz", ".1.gz", SIZE_MAX, true},
    {"*.1.gz", "1.gz", SIZE_MAX, false},      {"*.1.gz", "ls.1.gz.1.gz", SIZE_MAX, true},
    {"*.1.gz", "ls.1.gzip", SIZE_MAX, false}, {"*.1.gz*", "ls.1.gzip", SIZE_MAX, true},
    {"*.1.gz*", "ls.1", SIZE_MAX, false},     {"*.1*", "a.1b.1c", SIZE_MAX, true},
    {"l?.*", "ls.1", SIZE_MAX, true},         {"l?", "l", SIZE_MAX, false},
    {"*?", "", SIZE_MAX, false},              {"*", "", SIZE_MAX, true},
    {"", "", SIZE_MAX, true},                 {"", "a", SIZE_MAX, false},
    {"a*b*c", "axbyc", SIZE_MAX, true},       {"a*b*c", "axbycd", SIZE_MAX, false},
    {"a*b*c?", "abcbcx", SIZE_MAX, true},       {"*.*", "README", SIZE_MAX, true},
    {"[a]", "[A]", SIZE_MAX, true},           {"\xc0", "\xe0", SIZE_MAX, false},
    // The first bytes of a name alone: a compressed copy's name without
    // its extension.
    {"*.1", "ls.1.gz", 4, true},              {"*.1.gz", "ls.1.gz", 4, false},
    {"ls", "ls.1", 2, true},                  {"ls*", "ls.1", 1, false},
    {"*s", "ls.1", 2, true},                  {"?", "ls", 1, true},
    {"*", "ls", 0, true},                     {"?", "ls", 0, false},
};

TEST(DirPattern, Table) {
  for (const Case& c : kCases) {
    bool got = c.length == SIZE_MAX ? dir_pattern_match(c.pattern, c.name)
                                    : dir_pattern_match(c.pattern, c.name, c.length);
    // The smaller of the two lengths keeps std::string from reading past the name when the row
    // says SIZE_MAX.
    EXPECT_EQ(got, c.result) << "pattern `" << c.pattern << "` name `"
                             << std::string(c.name, std::min(c.length, strlen(c.name))) << "`";
  }
}

}  // namespace
