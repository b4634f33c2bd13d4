// A document's description: a manual page's NAME line, or else the first
// line of its text that holds a letter or digit. The description listing and
// the ranked search both describe documents so.
#ifndef HVIEW_DESCRIPTION_H
#define HVIEW_DESCRIPTION_H

#include <cstddef>
#include <functional>
#include <string>

#include "files.h"

/// The description of the document at `path`, from its text (decoded when
/// compressed). For roff source (is_roff_text of the binary window, which
/// is read first) with a NAME section within its first
/// kRoffDescriptionBound bytes, that section's text (roff_description);
/// otherwise the first line that holds an ASCII letter or digit or a byte
/// above 0x7F, without the blanks (space, tab, CR, FF, VT) at either end.
/// At most kDescriptionBytes long, counted from its first byte kept. Empty
/// for a document with no such line, and for a binary one (text_is_binary).
/// Little behind the description is read: the binary window, and the roff
/// text in steps of 2 KiB. Returns null, or the message ("file open error",
/// "file read error") when the document cannot be read.
const char* read_description(const char* path, std::string* description);
constexpr size_t kDescriptionBytes = 4096;

/// Whether a caller wants the document whose description this is.
using DescriptionWanted = std::function<bool(const std::string& description)>;
/// read_description, for the document whose file is `name` in a held
/// directory (files.h), for a caller that keeps only the documents whose
/// description it wants, such as a search, and wants no empty description
/// where it does not want some other: `*is_wanted` tells whether it wants
/// this one, and only then is `description` set. A document whose first
/// bytes settle a description not wanted, read as though the text were not
/// binary, is read no further (were it binary, its empty description would
/// not be wanted either), so that most are decoded only as far as their
/// NAME line: neither the binary verdict nor a read error past those bytes
/// is then met.
const char* read_wanted_description(const HeldDirectory& directory, const char* name,
                                    const DescriptionWanted& wanted, std::string* description,
                                    bool* is_wanted);

/// The same description from the first `length` bytes of a document's text
/// already read (at least kBinaryWindow of them, or all of a shorter text),
/// for a reader that reads the text anyway. Returns false, with
/// `description` unset, when those bytes do not settle it (a NAME section
/// or first line that goes on past them): read_description then does.
bool describe_beginning(const char* text, size_t length, std::string* description);

#endif  // HVIEW_DESCRIPTION_H
