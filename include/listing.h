// The listing of the sections' documents: in sorted columns, names only, or
// as the list of documents that the search goes through.
#ifndef HVIEW_LISTING_H
#define HVIEW_LISTING_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "name_list.h"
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

/// Writes `count` entry texts, the first of each initial marked, in the
/// layout's columns: the listing of one section after its header.
void list_entries(NameNode* first, int count, const ListingStyle& style);

/// A document as the listing shows it: its entry text and its file's path.
struct ListedDocument {
  const char* text;
  std::string path;
};
/// The documents of one section (section > 0) or all, in the listing's
/// order. With `bare` a document whose text or path holds a control (any that
/// terminal_safe would replace, C1 as the locale encodes it) is left out: it
/// could fake a line of its own or send a terminal a command, and no one
/// types it.
std::vector<ListedDocument> listed_documents(const SectionList& sections, int section,
                                             const char* pattern, size_t suffix_length,
                                             bool bare);

/// The documents of one section, as the listing finds them.
struct ListedSection {
  int number = 0;
  const char* directory = nullptr;
  bool yielded = false;  ///< the directory search found a name, skipped ones included
  std::vector<ListedDocument> documents;
  /// What holds the documents' texts, given back with the section (and
  /// with any copy of it): a section's texts live as long as it does.
  std::shared_ptr<void> names;
};
/// Section `number` (1 for the first) with its documents, in the listing's
/// order; several threads may list sections at once.
ListedSection listed_section(const SectionList& sections, int number, const char* pattern,
                             size_t suffix_length, bool bare);
/// The sections that listed_documents goes through, each with its
/// documents, in the listing's order.
std::vector<ListedSection> listed_sections(const SectionList& sections, int section,
                                           const char* pattern, size_t suffix_length,
                                           bool bare);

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
