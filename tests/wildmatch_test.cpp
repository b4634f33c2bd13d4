/*
 * Checks the wildcard matchers against one table and then against a pattern that invites endless
 * retries. Each row holds a pattern, a name and the expected result, where 0 is a match and -1 a
 * miss. A flag in the row sends it to match_entry, which is stricter about how a name begins, or
 * to plain wildmatch.
 */
#include <gtest/gtest.h>

#include "wildmatch.h"

namespace {

struct Case {
  const char* pattern;
  const char* name;
  int result;
  // For match_entry a leading "_" or "." must be met by the same plain character in the pattern.
  // "_*" finds "_FOO", but "*", "?FOO", "[_]*" and "\_*" do not. Further inside the name, as in
  // "A_B", a star covers it.
  bool entry;  // through match_entry rather than wildmatch
};

// The rows also fix the odd corners of sets. "]" straight after "[" closes an empty set, which
// matches nothing, and "[^]" matches any one character. In "[a-c-e]" the "c" ends one range and
// starts the next, so "D" matches. A reversed range such as "[c-a]" still matches its end "A", but
// not "B". A set left open and a backslash at the end of the pattern match nothing.
const Case kCases[] = {
    {"abc", "ABC", 0, false},       {"ABC", "abc", 0, false},
    {"abc", "abd", -1, false},      {"abc", "ab", -1, false},
    {"ab", "abc", -1, false},       {"", "", 0, false},
    {"", "a", -1, false},           {"a?c", "AXC", 0, false},
    {"ab?", "ab", -1, false},       {"*", "", 0, false},
    {"*", "README.TXT", 0, false},  {"a*", "A", 0, false},
    {"*c", "ABC", 0, false},        {"*.doc", "FOO.DOC", 0, false},
    {"a*b*c", "AXBYC", 0, false},   {"a*c", "ABCD", -1, false},
    {"*?", "", -1, false},          {"\\*", "*", 0, false},
    {"\\*", "A", -1, false},        {"\\A", "a", 0, false},
    {"a\\", "a", -1, false},        {"a\\", "a\\", -1, false},
    {"\\\\", "\\", 0, false},       {"[abc]", "B", 0, false},
    {"[abc]", "D", -1, false},      {"[A-C]", "b", 0, false},
    {"[a-cx]", "X", 0, false},      {"[a-c]x", "BX", 0, false},
    {"[^a-c]", "D", 0, false},      {"[^a-c]", "B", -1, false},
    {"[^a]", "", -1, false},        {"[]a]", "A", -1, false},
    {"[]a]", "]", -1, false},       {"[\\]a]", "]", 0, false},
    {"[^]", "X", 0, false},         {"[^]a]", "XA]", 0, false},
    {"[a-", "A", -1, false},        {"[abc", "A", -1, false},
    {"[a-c-e]", "D", 0, false},     {"[c-a]", "B", -1, false},
    {"[c-a]", "A", 0, false},       {"[-a]", "-", 0, false},
    {"[a-]", "-", -1, false},       {"[a-]", "A", 0, false},
    {"[a\\-z]", "-", 0, false},     {"[a\\-z]", "B", -1, false},
    {"[\\^a]", "^", 0, false},      {"[a^]", "^", 0, false},
    {"[Z-a]", "_", -1, false},      {"[Z-a]", "Z", 0, false},
    {"[+-]x", "+X", 0, false},      {"[+-]x", "5X", -1, false},
    {"*", "_FOO", -1, true},        {"_*", "_FOO", 0, true},
    {"?FOO", "_FOO", -1, true},     {"[_]*", "_FOO", -1, true},
    {"\\_*", "_FOO", -1, true},     {"*", ".X", -1, true},
    {".*", ".X", 0, true},          {"*_*", "A_B", 0, true},
    // Bytes above 0x7F pass unfolded, one at a time.
    {"\x83\x5c*", "\x83\x5cX", -1, false},  // the second byte escapes the star
    {"\x83\\\\*", "\x83\\X", 0, false},
    {"\xe0*", "\xE0Z", 0, false},   {"\xc0", "\xe0", -1, false},
    // A range hit that runs the skip to a later "]" goes on behind it.
    {"*[+-]x", "5X+X", 0, false},
};

TEST(Wildmatch, Table) {
  for (const Case& c : kCases) {
    int got = c.entry ? match_entry(c.pattern, c.name) : wildmatch(c.pattern, c.name);
    EXPECT_EQ(got, c.result) << (c.entry ? "match_entry" : "wildmatch") << " pattern `"
                             << c.pattern << "` name `" << c.name << "`";
  }
}

// The 40 starred letters can be spread over the 255 in a vast number of ways, and the final "b"
// fits none of them. A matcher that retried every star would not finish in any useful time.
TEST(Wildmatch, ManyStarsOnALongNameFinish) {
  std::string pattern;
  for (int i = 0; i < 40; i++) pattern += "*a";
  std::string name(255, 'a');
  EXPECT_EQ(wildmatch((pattern + "*b").c_str(), name.c_str()), -1);
  EXPECT_EQ(wildmatch((pattern + "*").c_str(), name.c_str()), 0);
}

}  // namespace
