// Standard output: one buffer that every text of a run goes through, the
// ways a run ends, and how a text is shown on a terminal.
#ifndef HVIEW_OUTPUT_H
#define HVIEW_OUTPUT_H

#include <cstddef>
#include <string>

/// The program's name as messages give it: argument 0's last part, in lower
/// case. Set once by the driver; null before that ("hview" is used then).
extern char* prog_name;

/// Lets a test harness end a case instead of the process; it must not return.
/// Never set by the program itself.
extern void (*fatal_hook)(const char* who, const char* message);

/// Prints "who : message" on standard output (on standard error when standard
/// output has failed) and exits with status 1. A null `who` names the
/// program. On a terminal the texts are shown terminal_safe. Allocates
/// nothing, so that it serves when memory is exhausted.
[[noreturn]] void fatal(const char* who, const char* message);
/// fatal, with `note` on standard error behind the message: what the user
/// may try instead.
[[noreturn]] void fatal_with_note(const char* who, const char* message, const std::string& note);

/// Writes what the buffer holds. When any of it, or of anything written
/// before, was lost, the run ends with status 1 and a message on standard
/// error, since standard output is what failed.
void flush_output();

/// flush_output, then exit with status 0.
[[noreturn]] void finish();
/// flush_output, then exit with `status`.
[[noreturn]] void finish_with(int status);

/// Appends to the buffer, which is written whenever it fills; a block larger
/// than the buffer goes out straight behind what it holds. Several threads
/// may write in turn, each turn passed on through a lock.
void xwrite(const char* data, size_t size);
void xputs(const char* text);
void xprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Writes `text` to standard error, after what standard output's buffer
/// holds, so that a message never overtakes the text before it. A message
/// that is lost changes nothing.
void put_error(const std::string& text);

/// `text` with each control byte (below 0x20, and 0x7F) shown as "?", so that
/// no name or setting written to a terminal can send it a command; also a C1
/// control, as the locale's encoding has it: under UTF-8 the two-byte form
/// (C2 80 to C2 9F), otherwise the one-byte CSI 0x9B. The length is kept, one
/// "?" a byte, so that a text fills the same field as before.
std::string terminal_safe(const char* text);
/// terminal_safe of the `length` bytes at `text`.
std::string terminal_safe(const char* text, size_t length);
/// terminal_safe for an output in UTF-8 (`utf8`) or in another encoding,
/// each byte of a control shown as `replacement` and a tab as `tab`: a
/// format whose fields a control would break (a tab, a line end) takes a
/// blank, and a text that a terminal may lay out itself keeps its tabs.
std::string terminal_safe_for(const char* text, size_t length, bool utf8,
                              char replacement = '?', char tab = '?');
/// How many of the last of the `length` bytes at `text` may begin a control
/// with the bytes that follow them (under UTF-8 a lone C2 at the end): a
/// text written in pieces holds them back for the next piece, so that a
/// control split between two is still shown as one.
size_t unfinished_control(const char* text, size_t length, bool utf8);
/// True when terminal_safe would change any of the `length` bytes at `text`:
/// they hold a control, C1 as the locale encodes it.
bool holds_control(const char* text, size_t length);
/// `text` as written to an output: terminal_safe on a `terminal`, otherwise
/// byte for byte.
std::string output_text(const char* text, bool terminal);
std::string output_text(const char* text, size_t length, bool terminal);

/// True when output to a `terminal` may be coloured: NO_COLOR is unset or
/// empty, and TERM is not "dumb".
bool colour_wanted(bool terminal);
/// The highlights hview uses where colour is wanted: the first letter of
/// each initial in the listing, a match in the search, and their end.
constexpr char kIndexHighlight[] = "\033[7;33m";
constexpr char kMatchHighlight[] = "\033[1;31m";
constexpr char kHighlightEnd[] = "\033[0m";

/// On a `terminal`, shows the verbose prompt and waits for one key; the
/// buffer is written either way.
void verbose_pause(bool terminal);

#endif  // HVIEW_OUTPUT_H
