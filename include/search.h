// The full-text search of the documents that the listing would show: the
// document unit reads them, the phrase matcher scans their text, the ordered
// writer keeps the output in the listing's order, and this unit prints.
#ifndef HVIEW_SEARCH_H
#define HVIEW_SEARCH_H

#include "listing.h"
#include "section_list.h"

/// Searches the documents of one section (section > 0) or of all that match
/// `pattern`, in the listing's order, and prints "PATH:LINE:TEXT" for each
/// line that holds the phrase (with `names_only`: "NAME TAB PATH" for each
/// document that does). A document that cannot be read is reported on
/// standard error. Returns whether anything matched.
bool search_sections(const SectionList& sections, int section, const char* pattern,
                     const char* phrase, bool names_only, const ListingStyle& style);

#endif  // HVIEW_SEARCH_H
