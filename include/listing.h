// The listing of the sections' documents: in sorted columns or names only,
// with the section headers that the search and the descriptions share.
#ifndef HVIEW_LISTING_H
#define HVIEW_LISTING_H

#include <cstddef>
#include <string>
#include <vector>

#include "section_documents.h"
#include "section_list.h"

/// How the listing and the search show what they find; the driver chooses
/// it once for the run.
struct ListingStyle {
  bool terminal = false;       ///< standard output is a terminal
  int width = 0;               ///< the width a listing is fitted to; 0 off a terminal
  bool colour = false;         ///< highlights wanted (on a terminal only)
  bool short_headers = false;  ///< section headers without the directory
  bool verbose = false;        ///< a header for every section, empty ones too
  size_t suffix_length = 0;    ///< what the entry texts leave off the file names
  bool utf8 = false;           ///< widths in display columns: a UTF-8 locale
};

/// Lists one section (section > 0) or all of them, in sorted columns.
void list_sections(const SectionList& sections, int section, const char* pattern,
                   const ListingStyle& style);

/// The note of a listing that listed nothing, on standard error and only
/// when it is a terminal, where a user reads it: that nothing matched
/// `pattern` in section `section` (0: all), and which of those sections'
/// directories are missing.
void note_nothing_listed(const SectionList& sections, int section, const char* pattern);

/// Writes a section's documents, put in the listing's order and the first
/// of each initial marked, in the layout's columns: the listing of one
/// section after its header.
void list_entries(std::vector<SectionDocument>* documents, const ListingStyle& style);

/// Whether a section's header is shown: when its search found any name, and
/// in a verbose listing always.
bool shows_header(const ListedSection& s, const ListingStyle& style);
/// The header of section `number` holding `count` documents, as the listing
/// writes it.
std::string section_header(int number, const char* directory, int count,
                           const ListingStyle& style);

/// The names-only listing: "text TAB path" per document, in the listing's
/// order.
void list_bare(const SectionList& sections, int section, const char* pattern,
               const ListingStyle& style);

#endif  // HVIEW_LISTING_H
