// The run state and the small operations every part of hview shares.
#ifndef HVIEW_DRIVER_H
#define HVIEW_DRIVER_H

#include <cstdint>
#include <string>

// Run state: set once early in the run, read by the parts that need it.
extern char* prog_name;
extern bool list_mode;
extern bool verbose_mode;
extern int16_t line_no;
extern bool stdout_is_tty;
// The width a listing is fitted to on a terminal; 0 when standard output is
// not a terminal.
extern int screen_width;
extern bool short_headers;
// Wider than the 16-bit numbers of the command line, so that no section and
// no suffix length is ever cut short.
extern int section_count;
extern int suffix_len;
extern const char* index_format;
extern const char* index_last_format;
// The search phrase of -k, or null; -b, the names-only listing.
extern const char* search_phrase;
extern bool bare_mode;

/// The whole run; never returns.
[[noreturn]] void hview_main(int argc, char** argv);

/// Prints "who : message" on standard output (on standard error when standard
/// output has failed) and exits with status 1. A null `who` names the
/// program. On a terminal the texts are shown terminal_safe.
[[noreturn]] void fatal(const char* who, const char* message);

/// Lets a test harness end a case instead of the process; it must not return.
/// Never set by the program itself.
extern void (*fatal_hook)(const char* who, const char* message);

/// Ends the run with status 1 after standard output failed: the message goes
/// to standard error, since standard output is what failed.
[[noreturn]] void output_failed(int error);

/// Flushes the standard output stream; ends the run with status 1 when
/// anything written to it was lost.
void flush_output();

/// flush_output, then exit with status 0.
[[noreturn]] void finish();

/// The part of `path` behind its last backslash, slash or colon.
const char* base_name(const char* path);

/// `text` with each control byte (below 0x20, and 0x7F) shown as "?", so that
/// no name or setting written to a terminal can send it a command; also a C1
/// control, as the locale's encoding has it: under UTF-8 the two-byte form
/// (C2 80 to C2 9F), otherwise the one-byte CSI 0x9B. The length is kept, one
/// "?" a byte, so that a text fills the same field as before.
std::string terminal_safe(const char* text);
/// terminal_safe of the `length` bytes at `text`.
std::string terminal_safe(const char* text, size_t length);
/// terminal_safe for an output in UTF-8 (`utf8`) or in another encoding.
std::string terminal_safe_for(const char* text, size_t length, bool utf8);
/// `text` as written to an output: terminal_safe on a `terminal`, otherwise
/// byte for byte.
std::string output_text(const char* text, bool terminal);
std::string output_text(const char* text, size_t length, bool terminal);


/// True when output to the terminal may be coloured: standard output is a
/// terminal, NO_COLOR is unset or empty, and TERM is not "dumb".
bool colour_wanted();

/// `value` as decimal text, in one static area overwritten by each call.
const char* number_text(uint16_t value);

/// The decimal value of a text: blanks and tabs, a sign, digits. Values past
/// the 16-bit range saturate at -32768 and 32767.
int16_t decimal_value(const char* text);

/// In verbose mode on a terminal: shows a prompt and waits for one key.
void verbose_pause();

/// Parses the command line; returns the section number (0 for all) and
/// stores the document name or null. Sets list_mode, verbose_mode, line_no.
int16_t parse_args(int argc, char** argv, const char** name);

/// Prints the banner and usage line; cuts the extension off prog_name.
void usage();
/// --help: the usage text, one line per option and setting; exits with 0.
[[noreturn]] void help();
/// --version: the banner line; exits with 0.
[[noreturn]] void version();

#endif  // HVIEW_DRIVER_H
