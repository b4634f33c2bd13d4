// One line a document with its description (description.h): the listing
// -d, its names-only form -bd, and the search of names and descriptions
// -dk. No index is kept: each document is read up to its description, on
// the ordered writer's threads.
#ifndef HVIEW_DESCRIBE_H
#define HVIEW_DESCRIBE_H

#include "listing.h"
#include "section_list.h"

/// The description listing of the documents that the listing would show for
/// `pattern` in one section (section > 0) or all, in its order: under the
/// listing's headers, each entry text padded to a common column (at most 24
/// wide) and its description, each line cut to the width on a terminal;
/// with `bare`, "NAME TAB PATH TAB DESCRIPTION" and no headers. With a
/// `phrase`, only the documents whose entry text or description holds it,
/// as the search matches it. A document that cannot be read is reported on
/// standard error. Returns whether any document was listed.
bool describe_sections(const SectionList& sections, int section, const char* pattern,
                       const char* phrase, bool bare, const ListingStyle& style);

#endif  // HVIEW_DESCRIBE_H
