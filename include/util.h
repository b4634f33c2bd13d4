// The few small helpers that every part of hview shares: the ASCII letter
// fold, the last part of a path, and the 16-bit numbers of the command line.
#ifndef HVIEW_UTIL_H
#define HVIEW_UTIL_H

#include <cstddef>
#include <cstdint>

/// `c` with A to Z folded to a to z; every other byte, those above 0x7F
/// included, unchanged. Without a branch, so that a loop over a text
/// vectorises.
inline unsigned char ascii_lower(unsigned char c) {
  return static_cast<unsigned char>(c + ((static_cast<unsigned>(c - 'A') < 26u) << 5));
}
inline char ascii_lower(char c) {
  return static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
}

/// True when the texts are equal once A to Z are folded.
bool equal_ignoring_case(const char* a, const char* b);

/// The part of `path` behind its last backslash, slash or colon: the rule of
/// every system hview runs on, so that "C:NAME" and "dir\NAME" split alike.
const char* base_name(const char* path);

/// `value` as decimal text, in one static area overwritten by each call.
const char* number_text(uint16_t value);

/// The decimal value of a text: blanks and tabs, a sign, digits. Values past
/// the 16-bit range saturate at -32768 and 32767.
int16_t decimal_value(const char* text);

#endif  // HVIEW_UTIL_H
