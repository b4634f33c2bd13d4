// How close an entry text is to a name that no section holds.
#include <gtest/gtest.h>

#include <string.h>

#include "suggest.h"

namespace {

int closeness(const char* name, const char* entry, bool utf8 = false) {
  return name_closeness(name, entry, strlen(entry), utf8);
}

TEST(NameCloseness, TwiceTheEditsForAWholeNameOneMoreForAHead) {
  const struct {
    const char* name;
    const char* entry;
    int expected;
  } cases[] = {
      {"listimg", "listing", 2},      // a substitution
      {"lsiting", "listing", 2},      // a swap of neighbours is one edit
      {"lsting", "listing", 2},       // a letter missing
      {"listiing", "listing", 2},     // a letter too many
      {"LISTING", "listing", 0},      // letters folded
      {"lstng", "listing", 4},        // two edits: a name of 5 takes two
      {"lstg", "listing", -1},        // a name of 4 takes one
      {"abc", "axc", 2},
      {"abc", "xyc", -1},
      {"copyrigth", "copyright", 2},
      {"copyrigth", "copyright-notes", 3},  // a head one edit away
      {"copyrigth", "copyrihgt-notes", -1}, // a head two edits away
      {"lx", "lsof", 3},
      {"zzzzzz", "listing", -1},
      {"", "listing", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(closeness(c.name, c.entry), c.expected) << c.name << " " << c.entry;
}

TEST(NameCloseness, CharactersUnderUtf8BytesElsewhere) {
  EXPECT_EQ(closeness("cafe", "café", true), 2);
  EXPECT_EQ(closeness("cafe", "café", false), 3);  // two bytes: only a head is one edit away
  EXPECT_EQ(closeness("メモ", "メエ", true), 2);
  EXPECT_EQ(closeness("メモ", "メエ", false), 4);  // two of the six bytes differ
  // Only the length of the entry given counts: the suffix is not its text.
  EXPECT_EQ(name_closeness("listimg", "listing.DOC", 7, false), 2);
}

}  // namespace
