// A manual page's description, from its roff source: the text of its NAME
// section ("gzip, gunzip, zcat - compress or expand files"), with the roff
// escapes turned into text. Pure functions over the beginning of a
// document's decoded text, so that a reader may feed them block by block.
#ifndef HVIEW_ROFF_DESCRIPTION_H
#define HVIEW_ROFF_DESCRIPTION_H

#include <cstddef>
#include <string>

/// True when `text` (a document's beginning) is roff: its first line that is
/// not blank is a request or a comment, beginning with `.`, `'` or `\"`.
/// Only that line's first bytes are looked at.
bool is_roff_text(const char* text, size_t length);

/// What roff_description made of the text it was given.
enum class RoffScan {
  found,  ///< the description is set
  more,   ///< the NAME section may go on past the text given: give more
  none,   ///< the text holds no NAME section
};

/// The description of the roff document whose first `length` bytes are
/// `text`: for a man page the text lines of its NAME section (`.SH NAME`,
/// quoted or not), up to the next heading or paragraph break, joined with
/// blanks; for an mdoc page (`.Sh NAME`) its `.Nm` names, comma-joined, then
/// " - " and its `.Nd` text. Requests between them are passed over, the
/// text of the font macros (`.B`, `.BR`, ...) kept, escapes turned into text
/// (`\-` a hyphen, fonts and sizes dropped, `\(em` a dash, ...), and each run
/// of blanks is one blank, none at either end. `whole` says that nothing
/// follows the text (its end, or the reader's bound): a section it cuts short
/// is then taken as it stands. Without `whole`, a line not ended by a newline
/// is not read and the answer may be `more`. Sets `description` only on
/// `found`; the caller bounds its length.
RoffScan roff_description(const char* text, size_t length, bool whole, std::string* description);

/// How much of a document a reader should give roff_description before it
/// takes its answer as final: this system's manual pages end their NAME
/// sections within the first 6.1 KiB of their text.
constexpr size_t kRoffDescriptionBound = 16 << 10;

#endif  // HVIEW_ROFF_DESCRIPTION_H
