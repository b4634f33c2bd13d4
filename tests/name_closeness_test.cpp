// How close an entry text is to a name that no section holds.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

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
      // One or two characters begin nearly every entry but for an edit:
      // only a whole name counts for them.
      {"lx", "lsof", -1},
      {"lx", "ls", 2},
      {"x", "b", 2},
      {"x", "xb", 2},
      {"x", "ab", -1},
      {"x", "act", -1},
      {"ab", "abcd", -1},
      {"lsx", "lsof", 3},  // three characters: a head again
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

TEST(LengthBeforeSuffix, TheSuffixInEitherCaseAfterSomething) {
  const struct {
    const char* name;
    const char* suffix;
    size_t expected;
  } cases[] = {
      {"alpha.DOC", ".DOC", 5}, {"ALPHA.doc", ".DOC", 5}, {"alpha", ".DOC", 0},
      {".DOC", ".DOC", 0},      {"alpha.DOC", "", 0},     {"a.txt.DOC", ".txt", 0},
      {"notes.1.gz", ".1.gz", 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(length_before_suffix(c.name, c.suffix), c.expected) << c.name << " " << c.suffix;
}

// The distance in full, as a textbook writes it: the table of the optimal
// alignment, every cell.
int reference_distance(const std::string& a, const std::string& b) {
  std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); i++) d[i][0] = static_cast<int>(i);
  for (size_t j = 0; j <= b.size(); j++) d[0][j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); i++)
    for (size_t j = 1; j <= b.size(); j++) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                          d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

TEST(NameCloseness, AgreesWithTheWholeTableOnRandomNames) {
  std::mt19937 random(25);
  for (int k = 0; k < 20000; k++) {
    // Few letters, so that names are often close; sometimes more, so that
    // most are far.
    unsigned letters = k % 4 == 0 ? 10 : 3;
    auto word = [&](size_t most) {
      std::string w(1 + random() % most, 'a');
      for (char& c : w) c = static_cast<char>('a' + random() % letters);
      return w;
    };
    std::string name = word(8), entry = word(12);
    int whole = reference_distance(name, entry);
    int head = whole;
    for (size_t j = 1; j <= entry.size(); j++)
      head = std::min(head, reference_distance(name, entry.substr(0, j)));
    int limit = name.size() <= 4 ? 1 : 2;
    bool heads = name.size() > 2;
    int expected = whole <= limit ? 2 * whole : heads && head <= 1 ? 2 * head + 1 : -1;
    ASSERT_EQ(closeness(name.c_str(), entry.c_str()), expected) << name << " " << entry;
  }
}

}  // namespace
