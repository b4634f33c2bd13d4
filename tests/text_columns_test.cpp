// Display columns of a text and its cut to a width.
#include <gtest/gtest.h>

#include <string>

#include "display_width.h"

namespace {

TEST(TextColumns, ByCharacterUnderUtf8ByByteElsewhere) {
  const struct {
    std::string text;
    size_t utf8, bytes;
  } cases[] = {
      {"plain", 5, 5},
      {"café", 4, 5},
      {"re\xcc\x81sume\xcc\x81", 6, 10},  // combining marks take none
      {"メモ", 4, 6},                      // wide characters take two
      {"a\xff" "b", 3, 3},                  // a byte that is not UTF-8 takes one
      {"\xe3\x83", 2, 2},                   // so does each byte of a cut character
      {"\xf4\x90\x80\x80", 4, 4},           // and of a form past U+10FFFF
      {"\xf8\x88\x80\x80\x80", 5, 5},       // or longer than four bytes
      {"\xed\xa0\x80", 3, 3},               // or of a surrogate
      {"\xf4\x8f\xbf\xbf", 1, 4},           // U+10FFFF, the last character
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_columns(c.text.data(), c.text.size(), true), c.utf8) << c.text;
    EXPECT_EQ(text_columns(c.text.c_str(), false), c.bytes) << c.text;
  }
}

TEST(TextColumns, ACutKeepsWholeCharactersAndTheirMarks) {
  const struct {
    std::string text;
    size_t columns;
    bool utf8;
    size_t bytes, used;
  } cases[] = {
      {"abcdef", 4, true, 4, 4},
      {"abc", 10, true, 3, 3},
      {"メモ帳", 3, true, 3, 2},              // the second wide character needs 4
      {"メモ帳", 4, true, 6, 4},
      {"re\xcc\x81sume", 2, true, 4, 2},     // "e" keeps its accent
      {"re\xcc\x81sume", 1, true, 1, 1},
      {"メモ帳", 3, false, 3, 3},             // a byte a column
      {"abc", 0, true, 0, 0},
  };
  for (const auto& c : cases) {
    size_t used = 99;
    EXPECT_EQ(fit_columns(c.text.data(), c.text.size(), c.columns, c.utf8, &used), c.bytes)
        << c.text << " " << c.columns;
    EXPECT_EQ(used, c.used) << c.text << " " << c.columns;
  }
}

}  // namespace
