// The section path made into the ordered list of section directories.
#ifndef HVIEW_SECTION_LIST_H
#define HVIEW_SECTION_LIST_H

/// The section directories, in the order the listing and the lookup take
/// them; section number n is `dirs[n - 1]`. Wider than the 16-bit numbers of
/// the command line, so that no section is ever cut short.
struct SectionList {
  char** dirs = nullptr;
  int count = 0;
};

/// Turns the section path into the section list: entries separated by runs
/// of semicolons and spaces, each wildcard entry replaced by its matching
/// directories, sorted.
SectionList build_section_list(const char* text);

#endif  // HVIEW_SECTION_LIST_H
