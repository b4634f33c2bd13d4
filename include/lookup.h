// Finding the document a name stands for through the sections.
#ifndef HVIEW_LOOKUP_H
#define HVIEW_LOOKUP_H

#include <string>

#include "section_list.h"

/// The path of the document `name` + `suffix` in one section (section > 0)
/// or the first section that holds it; failing that, of the document whose
/// name begins with `name` that the listing shows first. Empty when there is
/// none. One directory pass a section.
std::string find_document(const SectionList& sections, int section, const char* name,
                          const char* suffix);

#endif  // HVIEW_LOOKUP_H
