#include <gtest/gtest.h>

#include <string>

#include "output.h"
#include "util.h"

namespace {

TEST(NumberText, Decimal) {
  EXPECT_STREQ(number_text(0), "0");
  EXPECT_STREQ(number_text(7), "7");
  EXPECT_STREQ(number_text(65535), "65535");
}

// Leading blanks, tabs and one sign are accepted, reading stops at the first other character, and
// no digits give 0. Results are held to -32768..32767. The 20-digit rows exceed even 64 bits, so
// the limit has to be applied while the digits are read.
TEST(DecimalValue, ReadsAndSaturates) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"3", 3},        {"3x", 3},        {" \t+12", 12},    {"-4", -4},
      {"", 0},         {"x", 0},         {"+", 0},          {"32767", 32767},
      {"32768", 32767}, {"99999999999999999999", 32767},    {"-32768", -32768},
      {"-99999999999999999999", -32768}, {"007", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(decimal_value(c.text), c.value) << c.text;
}

// Colon, backslash and slash all end a component on every platform, and a path that ends in one
// gives an empty name.
TEST(BaseName, LastComponent) {
  const struct {
    const char* path;
    const char* base;
  } cases[] = {
      {"A:", ""},           {"DIR\\", ""},        {"A:NAME", "NAME"},
      {"C:\\DOS\\PROG.EXE", "PROG.EXE"}, {"/usr/share/help", "help"},
      {"plain", "plain"},   {"dir/", ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(base_name(c.path), c.base) << c.path;
}

// One "?" stands for each byte, so the length in bytes is kept. Without UTF-8, 0x9B is masked
// although 0x93 and 0x96 close by pass unchanged.
TEST(TerminalSafe, ControlBytesShownAsQuestionMarks) {
  const struct {
    std::string text;
    bool utf8;
    std::string shown;
  } cases[] = {
      {"plain name", false, "plain name"},
      {"x\033]0;TITLE\007", false, "x?]0;TITLE?"},
      {"a\rb\nc\td\177e\001", true, "a?b?c?d?e?"},
      {"\x9b" "2J", false, "?2J"},             // the one-byte CSI of an 8-bit terminal
      {"\x9b" "2J", true, "\x9b" "2J"},        // no character at all in UTF-8
      {"\xc2\x9b" "2J", true, "??2J"},         // U+009B, a CSI in UTF-8
      {"\xc2\x80\xc2\x9f\xc2\xa0", true, "????\xc2\xa0"},  // C1 only, not U+00A0
      {"\xc2\x9b", false, "\xc2?"},
      {"\x93\xfa\x96\x7b \xe9t\xe9 \xe6\x97\xa5", true, "\x93\xfa\x96\x7b \xe9t\xe9 \xe6\x97\xa5"},
      {"\x93\xfa\x96\x7b \xe9t\xe9", false, "\x93\xfa\x96\x7b \xe9t\xe9"},
      {"\xc2", true, "\xc2"},  // a lead byte at the very end
      {"", false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(terminal_safe_for(c.text.data(), c.text.size(), c.utf8), c.shown) << c.text;
  }
  EXPECT_EQ(output_text("a\033b", false), "a\033b");  // not a terminal: unchanged
}

TEST(TerminalSafe, TheStartOfAControlAtTheEndIsHeldBack) {
  const struct {
    std::string text;
    bool utf8;
    size_t held;
  } cases[] = {
      {"ab\xc2", true, 1},      // U+0080 to U+009F may follow
      {"ab\xc2", false, 0},     // no two-byte control in an 8-bit encoding
      {"ab\xc2\x9b", true, 0},  // whole, and shown as such
      {"ab\xc3", true, 0},      // no C1 control begins so
      {"", true, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(unfinished_control(c.text.data(), c.text.size(), c.utf8), c.held) << c.text;
}

TEST(TerminalSafe, ATabBecomesWhatTheFormatAsks) {
  const struct {
    char replacement, tab;
    std::string shown;
  } cases[] = {
      {'?', '?', "a?b?c??"},     // a control like any other
      {'?', '\t', "a\tb?c??"},  // a line's text on a terminal
      {'?', ' ', "a b?c??"},     // a description, whose columns are counted
      {' ', ' ', "a b c  "},     // a field of -bd
  };
  const std::string text = "a\tb\033c\xc2\x9b";
  for (const auto& c : cases)
    EXPECT_EQ(terminal_safe_for(text.data(), text.size(), true, c.replacement, c.tab), c.shown)
        << c.replacement << c.tab;
}

}  // namespace
