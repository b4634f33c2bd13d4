// Finding the document a name stands for through the sections.
#ifndef HVIEW_LOOKUP_H
#define HVIEW_LOOKUP_H

#include <string>
#include <vector>

#include "section_list.h"

/// The path of the document `name` + `suffix` in one section (section > 0)
/// or the first section that holds it; failing that, of the document whose
/// name begins with `name` that the listing shows first. Empty when there is
/// none. One directory pass a section.
std::string find_document(const SectionList& sections, int section, const char* name,
                          const char* suffix);

/// For -a: in section order, the path that find_document gives in each
/// section that holds such a document.
std::vector<std::string> find_in_each_section(const SectionList& sections, const char* name,
                                              const char* suffix);

#endif  // HVIEW_LOOKUP_H
