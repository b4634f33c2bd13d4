// How wide a text is on a terminal: display columns in a UTF-8 locale, a
// byte a column in any other, and where a text is cut to a width.
#ifndef HVIEW_DISPLAY_WIDTH_H
#define HVIEW_DISPLAY_WIDTH_H

#include <cstddef>

/// The columns the `length` bytes at `text` fill: under `utf8` character by
/// character (an East Asian wide character 2, a combining mark 0, a byte
/// that is not valid UTF-8 1), otherwise one a byte.
size_t text_columns(const char* text, size_t length, bool utf8);
size_t text_columns(const char* text, bool utf8);

/// How many of the `length` bytes at `text` fit in `columns` columns: whole
/// characters only, and the marks of no width that follow the last of them
/// kept with it. `*used`, when given, gets the columns they fill.
size_t fit_columns(const char* text, size_t length, size_t columns, bool utf8,
                   size_t* used = nullptr);

#endif  // HVIEW_DISPLAY_WIDTH_H
