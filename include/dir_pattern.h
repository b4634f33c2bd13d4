// The wildcard rule by which a directory search matches entry names.
#ifndef HVIEW_DIR_PATTERN_H
#define HVIEW_DIR_PATTERN_H

#include <stddef.h>

/// The wildcard rule of every directory search, the same on every system:
/// "?" is one byte, "*" any run of bytes, letters match without regard to
/// case; "*.*" matches all.
bool dir_pattern_match(const char* pattern, const char* name);
/// The same rule for the first `length` bytes of `name`.
bool dir_pattern_match(const char* pattern, const char* name, size_t length);

#endif  // HVIEW_DIR_PATTERN_H
