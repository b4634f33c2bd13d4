// Which file names are documents for a pattern, and the entry text a
// document is listed and looked up by.
#ifndef HVIEW_DOCUMENT_NAMES_H
#define HVIEW_DOCUMENT_NAMES_H

#include <cstddef>
#include <string>

/// How a file name matches a document pattern: as it stands, or once its
/// compression extension is taken off; `kept` is the length of the name
/// without that extension.
enum class NameForm { none, plain, compressed };
NameForm document_name_form(const char* pattern, const char* name, size_t* kept);

/// The directory-search pattern that yields every name that
/// document_name_form accepts for `pattern` (and maybe others).
std::string document_search_pattern(const char* pattern);

/// How many bytes of a document name of `length` bytes its entry text keeps:
/// all but the suffix of `suffix_length` bytes.
size_t entry_length(size_t length, size_t suffix_length);

/// The entry text of a document named by the first `kept` bytes of `name`
/// (the rest being a compression extension): the suffix off, lower case.
std::string entry_text(const char* name, size_t kept, size_t suffix_length);

/// Copies `count` bytes with A to Z folded to a to z, and a terminator.
char* lower_copy(char* dest, const char* src, size_t count);

#endif  // HVIEW_DOCUMENT_NAMES_H
