/*
 * Checks phrase search from the folding of bytes up to the question whether a text holds a phrase.
 * Each phrase goes through make_phrase first, and the finders then return the offset of the first
 * match, or the text's length when there is none. The raw-text search is held to the same offsets
 * as the search of a folded copy.
 */
#include <gtest/gtest.h>

#include <string>

#include "phrase.h"

namespace {

// The neighbours of both letter ranges, @ [ ` and {, and the bytes from 0x80 up must come through
// unchanged.
TEST(FoldCopy, OnlyAToZ) {
  std::string in = "AZaz@[`{\xc3\x84\x80\xff 09";
  std::string out(in.size(), '\0');
  fold_copy(&out[0], in.data(), in.size());
  EXPECT_EQ(out, "azaz@[`{\xc3\x84\x80\xff 09");
}

TEST(FindPhrase, FirstPlaceOrLength) {
  const struct {
    const char* phrase;
    std::string text;  // already folded
    // A miss is the text's length: "ab" in "a" gives 1, and an empty text gives 0.
    size_t at;
  } cases[] = {
      {"qz", "aqqzqz", 2},        {"Quiz", "a quiz", 2},    {"ab", "ab", 0},
      {"ab", "xab", 1},           {"ab", "a", 1},           {"abc", "abxabc", 3},
      {"zzq", "zzzzq", 2},        {"x", "", 0},             {"ee", "e e", 3},
      {"a-b", "a b a-b", 4},      {"q", "aaaa", 4},         {"kq", "kkq", 1},
  };
  for (const auto& c : cases) {
    Phrase p = make_phrase(c.phrase);
    EXPECT_EQ(find_phrase(p, c.text.data(), c.text.size()), c.at) << c.phrase << " in " << c.text;
  }
}

// In the text as it stands: the rare byte met in either case, interleaved,
// and the place the same as in the folded text.
TEST(FindPhraseInText, FirstPlaceInEitherCase) {
  const struct {
    const char* phrase;
    std::string text;
    // Offsets count bytes: the first three bytes and the blank put the last row's match at 4,
    // since \xa4 does not fold to \x84. Likewise "{" is no other case of "[".
    size_t at;
  } cases[] = {
      {"qz", "aQqZqz", 2},    {"Quiz", "a qUIZ", 2},      {"quiz", "QUIX quiz", 5},
      {"quiz", "qUIX Quiz", 5}, {"ab", "a", 1},           {"zzq", "ZzZzQ", 2},
      {"q", "", 0},           {"a-b", "A B A-B", 4},      {"q", "aaaa", 4},
      {"[q", "{Q [q", 3},     {"\xc3\x84q", "\xc3\xa4q \xc3\x84Q", 4},
  };
  for (const auto& c : cases) {
    Phrase p = make_phrase(c.phrase);
    EXPECT_EQ(find_phrase_in_text(p, c.text.data(), c.text.size()), c.at)
        << c.phrase << " in " << c.text;
    // Folding keeps every byte at its offset, so the same expected place serves both searches.
    std::string folded(c.text.size(), '\0');
    fold_copy(&folded[0], c.text.data(), c.text.size());
    EXPECT_EQ(find_phrase(p, folded.data(), folded.size()), c.at) << c.phrase << " in " << c.text;
  }
}

TEST(HoldsPhrase, TextAsItStands) {
  const struct {
    const char* phrase;
    std::string text;
    bool holds;
  } cases[] = {
      {"Quiz", "A QUIZ NIGHT", true}, {"quiz", "qui z", false},
      {"a\nb", "a\nb", false},  // a phrase in no line is held by no text
      {"b", "a\nb", true},
  };
  for (const auto& c : cases) {
    Phrase p = make_phrase(c.phrase);
    EXPECT_EQ(holds_phrase(p, c.text.data(), c.text.size()), c.holds) << c.phrase;
  }
  EXPECT_TRUE(make_phrase("a\nb").in_no_line);
  EXPECT_FALSE(make_phrase("a b").in_no_line);
}

}  // namespace
