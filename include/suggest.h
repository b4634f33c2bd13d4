// The names close to one that no section holds: what a user most likely
// meant, for the line that follows "no such a document" on a terminal.
#ifndef HVIEW_SUGGEST_H
#define HVIEW_SUGGEST_H

#include <string>
#include <vector>

#include "section_list.h"

/// How close an entry text is to `name`, both with A to Z folded and, under
/// `utf8`, taken character by character (else byte by byte), by the
/// Damerau-Levenshtein distance in its optimal-alignment form (an edit is
/// one insertion, deletion, substitution or swap of neighbours, and no
/// letter is edited twice): twice the distance when that is at
/// most 1 for a name of up to 4 characters and at most 2 for a longer one;
/// else, for a name of 3 characters or more, twice the distance plus one
/// when a head of the entry is one edit from `name`, so that a whole name
/// comes before a head as close; else -1, not close. The smaller, the
/// closer.
int name_closeness(const char* name, const char* entry, size_t entry_length, bool utf8);

/// The length of `name` without `suffix` where it ends with it (letters in
/// either case, as the lookup matches names) and something comes before
/// it; else 0.
size_t length_before_suffix(const char* name, const char* suffix);

/// The entry texts of the documents of one section (section > 0) or all
/// that are close to `name`, at most `most`: closest first, ties in the
/// listing's order, each text once. A name typed with its suffix comes
/// before all when that document exists. One directory pass a section, the
/// sections shared among threads.
std::vector<std::string> close_names(const SectionList& sections, int section, const char* name,
                                     const char* suffix, bool utf8, size_t most = 5);

/// The line that names them: "NAME : did you mean A, B or C?\n", each text
/// as a terminal shows it.
std::string suggestion_line(const char* name, const std::vector<std::string>& names);

#endif  // HVIEW_SUGGEST_H
