// The terminal: whether the standard handles are one, its width, a key read
// without echo, how it shows characters, and the console state a run changes
// and puts back. One source file per platform implements them.
#ifndef HVIEW_TERMINAL_H
#define HVIEW_TERMINAL_H

#include <cstddef>

/// True when standard output is a terminal.
bool stdout_is_terminal();
/// True when standard error is a terminal.
bool stderr_is_terminal();
/// The width in columns of the terminal on standard output; 0 when it is
/// not a terminal or does not say.
int stdout_columns();

/// Readies the terminal on standard output for the run's text (Windows: the
/// console interprets ANSI sequences); platform_init calls it. What it
/// changes, platform_exit puts back.
void terminal_init();

/// True when the terminal shows text as UTF-8: the user's locale (LC_CTYPE)
/// encodes it so (POSIX), the console's output code page is 65001 (Windows).
bool locale_is_utf8();

/// The first character of the `length` bytes at `text` (`length` > 0) as a
/// terminal in the user's UTF-8 locale shows it: returns how many bytes it
/// takes (at least 1) and stores in `*columns` how many columns it fills
/// (wcwidth: 2 for an East Asian wide character, 0 for a combining mark).
/// A byte that is not valid UTF-8 (a form past U+10FFFF or longer than four
/// bytes included) is one character of one column, and so is a character
/// the locale gives no width.
size_t utf8_char_columns(const char* text, size_t length, int* columns);

/// Prepares standard output for the self-install's Japanese dialogue; true
/// when it is to be written in UTF-8, false for Shift_JIS. What was written
/// before must be out first. What it changes in the console, platform_exit
/// puts back.
bool open_dialogue();

/// Puts back whatever the run changed in the console; called on every way
/// out (fatal, finish, failed output), harmless when nothing changed.
void platform_exit();

/// Discards type-ahead and reads one key without echo when standard input is a
/// terminal; otherwise reads one byte. End of input counts as a key (-1).
/// Stopped meanwhile (Ctrl-Z), the run gives the terminal back as it found
/// it; continued, it takes single keys again and returns kKeyAfterStop.
int wait_key();

/// wait_key's answer after the run was stopped and continued: the caller
/// shows its prompt again and reads the key once more.
constexpr int kKeyAfterStop = -2;

#endif  // HVIEW_TERMINAL_H
