// The column layout, from the entry texts and the width.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "column_layout.h"
#include "terminal.h"

namespace {

// A block written as "first+count:rows x columns widths...".
std::string describe(const ColumnLayout& layout) {
  std::string text = layout.fitted ? "fitted" : "fixed";
  for (const ColumnBlock& b : layout.blocks) {
    text += " " + std::to_string(b.first) + "+" + std::to_string(b.count) + ":" +
            std::to_string(b.rows) + "x" + std::to_string(b.columns);
    for (int w : b.widths) text += " " + std::to_string(w);
    text += ";";
  }
  return text;
}

std::vector<std::string> letters(int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; i++) texts.push_back(std::string(1, 'a' + i));
  return texts;
}

TEST(ColumnLayout, FromTextsAndWidth) {
  const std::vector<std::string> long_one = {"alpha-long-name", "b", "c"};
  const std::vector<std::string> fours = {"aaaa", "bbbb", "cccc"};
  const std::vector<std::string> threes = {"aaa", "bbb", "ccc"};
  const std::vector<std::string> wide = {"a", "b", "waytoolongname", "c", "d"};
  const std::vector<std::string> nine = {"ninechars", "b"};
  const std::vector<std::string> ten = {"tenchars10", "b"};
  const struct {
    std::vector<std::string> texts;
    int width;
    std::string layout;
  } cases[] = {
      // No terminal: up to eight columns of 10, whatever the texts.
      {letters(9), 0, "fixed 0+9:2x5 10 10 10 10 10;"},
      {long_one, 0, "fixed 0+3:1x3 10 10 10;"},
      {letters(20), 0, "fixed 0+20:3x7 10 10 10 10 10 10 10;"},
      // A terminal of 80 or more with texts of at most 9: the same.
      {letters(9), 80, "fixed 0+9:2x5 10 10 10 10 10;"},
      {nine, 200, "fixed 0+2:1x2 10 10;"},
      // A text of 10, or a terminal narrower than 80: fitted.
      {ten, 80, "fitted 0+2:1x2 12 1;"},
      {letters(9), 40, "fitted 0+9:1x9 3 3 3 3 3 3 3 3 1;"},
      {letters(9), 20, "fitted 0+9:2x5 3 3 3 3 1;"},
      {long_one, 80, "fitted 0+3:1x3 17 3 1;"},
      // A line must stay shorter than the width: 4 + 2 + 4 is too long for 10.
      {fours, 10, "fitted 0+3:3x1 4;"},
      {threes, 10, "fitted 0+3:2x2 5 3;"},
      // A text that never fits has a row of its own; a text as long as the
      // width counts as one.
      {wide, 10, "fitted 0+2:1x2 3 1; 2+1:1x1 14; 3+2:1x2 3 1;"},
      {wide, 14, "fitted 0+2:1x2 3 1; 2+1:1x1 14; 3+2:1x2 3 1;"},
      {wide, 15, "fitted 0+5:5x1 14;"},
      {{"waytoolongname"}, 5, "fitted 0+1:1x1 14;"},
  };
  for (const auto& c : cases) {
    std::vector<const char*> texts;
    for (const std::string& t : c.texts) texts.push_back(t.c_str());
    EXPECT_EQ(describe(column_layout(texts.data(), static_cast<int>(texts.size()), c.width)),
              c.layout)
        << c.texts.size() << " texts, width " << c.width;
  }
}

TEST(ColumnLayout, EveryLineOfAFittedLayoutIsShorterThanTheWidth) {
  std::vector<std::string> names;
  for (int i = 0; i < 500; i++) names.push_back(std::string(1 + (i * 7919) % 23, 'a' + i % 26));
  std::vector<const char*> texts;
  for (const std::string& t : names) texts.push_back(t.c_str());
  for (int width : {1, 2, 3, 10, 24, 40, 79, 80, 132, 1000}) {
    ColumnLayout layout = column_layout(texts.data(), 500, width);
    EXPECT_TRUE(layout.fitted);
    int placed = 0;
    for (const ColumnBlock& b : layout.blocks) {
      EXPECT_EQ(b.first, placed);
      placed += b.count;
      EXPECT_EQ(b.columns, (b.count + b.rows - 1) / b.rows);
      long line = 0;
      for (int w : b.widths) line += w;
      // One column always fits; more than one only when the line is short.
      if (b.columns > 1) {
        EXPECT_LT(line, width) << width;
      }
    }
    EXPECT_EQ(placed, 500) << width;
  }
}

TEST(ListingWidth, ColumnsOverridesTheTerminal) {
  int terminal = stdout_columns() > 0 ? stdout_columns() : 80;
  const struct {
    const char* columns;  // null: not set
    int width;
  } cases[] = {
      {"132", 132}, {"40", 40},       {"1", 1},      {nullptr, terminal}, {"", terminal},
      {"0", terminal}, {"-5", terminal}, {"abc", terminal}, {"80x", terminal},
      {"99999999999999999999", terminal},
  };
  for (const auto& c : cases) {
    if (c.columns)
      setenv("COLUMNS", c.columns, 1);
    else
      unsetenv("COLUMNS");
    EXPECT_EQ(listing_width(), c.width) << (c.columns ? c.columns : "(unset)");
  }
  unsetenv("COLUMNS");
}

}  // namespace
