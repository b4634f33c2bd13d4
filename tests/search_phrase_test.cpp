#include <gtest/gtest.h>

#include <string>

#include "phrase.h"

namespace {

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
