// Full-text search of the documents that the listing would show: a reader
// (the document unit), a searcher that scans blocks for the phrase, and a
// printer that owns the output format.
#ifndef HVIEW_SEARCH_H
#define HVIEW_SEARCH_H

#include <cstddef>
#include <cstdint>
#include <string>

/// A phrase ready for scanning: folded (A-Z to a-z), with the byte that
/// memchr looks for, the one least common in text.
struct Phrase {
  std::string folded;
  size_t rare = 0;  // index of that byte in `folded`
};

Phrase make_phrase(const char* text);

/// Copies `length` bytes, A-Z folded to a-z and every other byte unchanged.
void fold_copy(char* dest, const char* src, size_t length);

/// The offset of the first occurrence of the phrase in a folded text, or
/// `length` when there is none.
size_t find_phrase(const Phrase& phrase, const char* folded, size_t length);

/// Searches the documents of one section (section > 0) or of all that match
/// `pattern`, in the listing's order, and prints "PATH:LINE:TEXT" for each
/// line that holds the phrase (with -b: "NAME TAB PATH" for each document
/// that does). Ends the run: status 0 when something matched, otherwise
/// "PHRASE : no such a document".
[[noreturn]] void search_sections(char** sections, int16_t section, const char* pattern,
                                  const char* phrase);

#endif  // HVIEW_SEARCH_H
