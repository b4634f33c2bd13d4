// Display columns of a text, and its cut to a width.
#include "display_width.h"

#include <string.h>

#include "terminal.h"

namespace {

// The bytes and columns of the character at `p`; ASCII without asking the
// locale, since nearly every name is made of it.
size_t next_char(const char* p, size_t left, bool utf8, int* columns) {
  if (!utf8 || static_cast<unsigned char>(*p) < 0x80) {
    *columns = 1;
    return 1;
  }
  return utf8_char_columns(p, left, columns);
}

}  // namespace

size_t text_columns(const char* text, size_t length, bool utf8) {
  size_t total = 0;
  for (size_t i = 0; i < length;) {
    int columns;
    i += next_char(text + i, length - i, utf8, &columns);
    total += static_cast<size_t>(columns);
  }
  return total;
}

size_t text_columns(const char* text, bool utf8) {
  return text_columns(text, strlen(text), utf8);
}

size_t fit_columns(const char* text, size_t length, size_t columns, bool utf8, size_t* used) {
  size_t i = 0, filled = 0;
  while (i < length) {
    int width;
    size_t bytes = next_char(text + i, length - i, utf8, &width);
    if (filled + static_cast<size_t>(width) > columns) break;
    filled += static_cast<size_t>(width);
    i += bytes;
  }
  if (used) *used = filled;
  return i;
}
