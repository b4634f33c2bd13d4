// The small helpers every part of hview shares.
#include "util.h"

// Case-blind comparison, path splitting and conversion between decimal text and 16-bit numbers,
// none of which allocates memory.
bool equal_ignoring_case(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (ascii_lower(*a) != ascii_lower(*b)) return false;
  return *a == *b;
}

const char* base_name(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; p++)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  return base;
}

// The digits are built backwards from the end of a static buffer, so the next call overwrites an
// earlier result.
const char* number_text(uint16_t value) {
  static char area[6];
  char* p = area + sizeof area - 1;
  *p = '\0';
  do *--p = static_cast<char>('0' + value % 10);
  while (value /= 10);
  return p;
}

int16_t decimal_value(const char* text) {
  while (*text == ' ' || *text == '\t') text++;
  bool negative = *text == '-';
  if (*text == '+' || *text == '-') text++;
  long value = 0;
  for (; *text >= '0' && *text <= '9'; text++) {
    value = value * 10 + (*text - '0');
    if (value > 32768) value = 32768;  // saturate: keep going, never overflow
  }
  // The cap of 32768 lets -32768 through here, while a positive value stops at 32767.
  if (negative) return static_cast<int16_t>(-value);
  return static_cast<int16_t>(value > 32767 ? 32767 : value);
}
