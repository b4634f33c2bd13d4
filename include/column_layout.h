// The column layout of a section's listing: how many rows and columns, and
// how wide each column is, from the entry texts and the terminal's width.
#ifndef HVIEW_COLUMN_LAYOUT_H
#define HVIEW_COLUMN_LAYOUT_H

#include <vector>

/// A run of `count` sorted entries from entry `first` on, laid out as one
/// grid: its entry first + k stands in row k % rows, column k / rows.
struct ColumnBlock {
  int first = 0;
  int count = 0;
  int rows = 0;
  int columns = 0;
  std::vector<int> widths;  ///< one a column
};

/// A cell that is not the last of its row is padded to the larger of its
/// column's width and its length plus one, so that no two cells touch. In
/// the fixed layout every column is 10 wide and a row that stops before the
/// last column keeps its last cell's padding; in a fitted layout the last
/// cell of each row ends the line.
struct ColumnLayout {
  bool fitted = false;
  std::vector<ColumnBlock> blocks;
};

/// The layout of `count` sorted texts. `width` is the terminal's width, or 0
/// when the listing goes to no terminal: that gets the fixed layout of up to
/// eight columns of 10, as does a terminal of 80 or more columns when every
/// text fits in 9. Otherwise the columns are fitted to the width as `ls -C`
/// fits them: the fewest rows for which each line, with two blanks behind
/// every column but the last, stays shorter than the width. A text that
/// never fits has a row of its own, and the texts before and after it are
/// laid out as grids of their own. Under `utf8` a text's length is its
/// display columns (display_width.h), otherwise its bytes.
ColumnLayout column_layout(const char* const* texts, int count, int width, bool utf8 = false);

/// The width a listing on a terminal is fitted to: COLUMNS when it is a
/// positive number, else the terminal's own width, else 80.
int listing_width();

/// COLUMNS when it is a positive number, else 0: off a terminal a listing is
/// fitted to it only when it is set so, as `ls -C` does.
int columns_variable();

#endif  // HVIEW_COLUMN_LAYOUT_H
