// The column layout of arbitrary texts on a terminal of any width: the
// blocks take every text once, in order, each grid big enough for its
// texts, and no line as the listing writes it is wider than the width,
// save a text that is wider alone (fitted lines stay shorter than it).
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "column_layout.h"
#include "display_width.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  bool utf8 = in.ConsumeBool();
  int width = in.ConsumeIntegralInRange<int>(0, 200);
  std::vector<std::string> texts;
  while (in.remaining_bytes() > 0 && texts.size() < 300) {
    std::string text = in.ConsumeRandomLengthString(40);
    texts.push_back(text.c_str());
  }
  std::sort(texts.begin(), texts.end());
  std::vector<const char*> pointers;
  for (const std::string& t : texts) pointers.push_back(t.c_str());
  int count = static_cast<int>(pointers.size());
  ColumnLayout layout = column_layout(pointers.data(), count, width, utf8);

  int next = 0;
  for (const ColumnBlock& block : layout.blocks) {
    if (block.first != next || block.count <= 0 || block.rows <= 0 || block.columns <= 0) abort();
    if (static_cast<long>(block.rows) * block.columns < block.count ||
        static_cast<long>(block.rows) * (block.columns - 1) >= block.count)
      abort();
    if (static_cast<int>(block.widths.size()) != block.columns) abort();
    next += block.count;
    // Each row as the listing writes it: a cell padded to its column's
    // width (and one blank past its text at least), the last cell of a
    // fitted row unpadded.
    for (int r = 0; r < block.rows; r++) {
      long line = 0, last = 0;
      bool alone_too_wide = false;
      for (int c = 0; c < block.columns; c++) {
        int k = block.first + c * block.rows + r;
        if (c * block.rows + r >= block.count) break;
        long length = static_cast<long>(text_columns(pointers[k], utf8));
        last = length;
        line += std::max<long>(block.widths[c], length + 1);
        if (block.count == 1 && length >= width) alone_too_wide = true;
      }
      if (layout.fitted) {
        // The last cell of the row is written without its padding.
        int cells = std::min(block.columns, (block.count - r + block.rows - 1) / block.rows);
        line -= std::max<long>(block.widths[cells - 1], last + 1) - last;
        if (!alone_too_wide && line >= width) abort();
      } else if (width > 0 && line > width) {
        abort();
      }
    }
  }
  if (next != count) abort();
  return 0;
}
