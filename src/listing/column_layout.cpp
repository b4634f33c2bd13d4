// The column layout of a listing, fixed or fitted to the terminal's width.
#include "column_layout.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "display_width.h"
#include "environment.h"
#include "terminal.h"

static const int kFixedColumns = 8;
static const int kFixedWidth = 10;
static const int kDefaultWidth = 80;

static ColumnLayout fixed_layout(int count) {
  ColumnBlock block;
  block.count = count;
  block.rows = (count + kFixedColumns - 1) / kFixedColumns;
  block.columns = (count + block.rows - 1) / block.rows;
  block.widths.assign(block.columns, kFixedWidth);
  ColumnLayout layout;
  layout.blocks.push_back(block);
  return layout;
}

// The column widths of the block's entries in `rows` rows, or false as soon
// as a line reaches the width. Lengths are summed in long, so that no text
// can overflow them.
static bool fit_rows(const int* lengths, int rows, int width, ColumnBlock* block) {
  int count = block->count;
  int columns = (count + rows - 1) / rows;
  block->widths.clear();
  long line = 0;
  for (int c = 0; c < columns; c++) {
    long gap = c + 1 < columns ? 2 : 0;
    int longest = 0;
    for (int i = c * rows; i < count && i < (c + 1) * rows; i++) {
      longest = std::max(longest, lengths[i]);
      if (line + longest + gap >= width && columns > 1) return false;
    }
    block->widths.push_back(longest + static_cast<int>(gap));
    line += longest + gap;
  }
  block->rows = rows;
  block->columns = columns;
  return true;
}

// Fits one block: each row count is tried once, from the most columns that
// could fit (at least one byte and two blanks behind each but the last)
// down to one column, which always fits.
static ColumnBlock fitted_block(const std::vector<int>& lengths, int first, int count,
                                int width) {
  ColumnBlock block;
  block.first = first;
  block.count = count;
  int most = std::min(count, std::max(1, width / 3 + 1));
  int tried = 0;
  for (int columns = most; columns >= 1; columns--) {
    int rows = (count + columns - 1) / columns;
    if (rows == tried) continue;
    tried = rows;
    if (fit_rows(lengths.data() + first, rows, width, &block)) break;
  }
  return block;
}

ColumnLayout column_layout(const char* const* texts, int count, int width, bool utf8) {
  if (count <= 0) return ColumnLayout();
  if (width <= 0) return fixed_layout(count);
  std::vector<int> lengths(count);
  bool short_names = true;
  for (int i = 0; i < count; i++) {
    size_t length = utf8 ? text_columns(texts[i], true) : strlen(texts[i]);
    lengths[i] = static_cast<int>(std::min<size_t>(length, INT_MAX / 2));
    if (length >= kFixedWidth) short_names = false;
  }
  if (short_names && width >= kDefaultWidth) return fixed_layout(count);

  ColumnLayout layout;
  layout.fitted = true;
  int first = 0;
  for (int i = 0; i <= count; i++) {
    if (i < count && lengths[i] < width) continue;
    if (i > first) layout.blocks.push_back(fitted_block(lengths, first, i - first, width));
    if (i < count) layout.blocks.push_back(fitted_block(lengths, i, 1, width));
    first = i + 1;
  }
  return layout;
}

int columns_variable() {
  if (const char* text = env_lookup("COLUMNS")) {
    char* end;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (end != text && *end == '\0' && errno == 0 && value > 0 && value <= INT_MAX)
      return static_cast<int>(value);
  }
  return 0;
}

int listing_width() {
  if (int value = columns_variable()) return value;
  int columns = stdout_columns();
  return columns > 0 ? columns : kDefaultWidth;
}
