// The section path made into the ordered list of section directories.
#ifndef HVIEW_SECTION_LIST_H
#define HVIEW_SECTION_LIST_H

#include <string>
#include <vector>

/// The section directories, in the order the listing and the lookup take
/// them; section number n is `dirs[n - 1]`. Wider than the 16-bit numbers of
/// the command line, so that no section is ever cut short.
struct SectionList {
  char** dirs = nullptr;
  int count = 0;
};

/// The numbers of the sections a job covers: `section` alone when it is
/// above 0, else all of them.
struct SectionRange {
  int first;
  int last;
};
inline SectionRange sections_covered(const SectionList& list, int section) {
  return section > 0 ? SectionRange{section, section} : SectionRange{1, list.count};
}

/// Turns the section path into the section list: entries separated by runs
/// of semicolons and spaces, each wildcard entry replaced by its matching
/// directories, sorted.
SectionList build_section_list(const char* text);

/// The entries of the section path as written, split as build_section_list
/// splits them, wildcards unexpanded.
std::vector<std::string> section_path_entries(const char* text);

#endif  // HVIEW_SECTION_LIST_H
