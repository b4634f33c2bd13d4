// The column layout of a section's listing: how many rows and columns, and
// how wide each column is, from the entry texts and the terminal's width.
#ifndef HVIEW_COLUMN_LAYOUT_H
#define HVIEW_COLUMN_LAYOUT_H

#include <vector>

/// Entry i stands in row i % rows, column i / rows. A cell that is not the
/// last of its row is padded to the larger of its column's width and its
/// length plus one, so that no two cells touch. In the fixed layout every
/// column is 10 wide and a row that stops before the last column keeps its
/// last cell's padding; in a fitted layout the last cell of each row ends
/// the line.
struct ColumnLayout {
  int rows = 0;
  int columns = 0;
  bool fitted = false;
  std::vector<int> widths;  ///< one a column
};

/// The layout of `count` sorted texts. `width` is the terminal's width, or 0
/// when the listing goes to no terminal: that gets the fixed layout of up to
/// eight columns of 10, as does a terminal of 80 or more columns when every
/// text fits in 9. Otherwise the columns are fitted to the width as `ls -C`
/// fits them: the fewest rows for which each line, with two blanks behind
/// every column but the last, stays shorter than the width; one column when
/// none does, so that a text wider than the terminal has a row of its own.
ColumnLayout column_layout(const char* const* texts, int count, int width);

/// The width a listing on a terminal is fitted to: COLUMNS when it is a
/// positive number, else the terminal's own width, else 80.
int listing_width();

#endif  // HVIEW_COLUMN_LAYOUT_H
