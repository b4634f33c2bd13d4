// Where a phrase is first found: the line of one document that the pager
// starts at for "+/TEXT", and the documents that hold it with their first
// such line, for -o.
#ifndef HVIEW_FIRST_HIT_H
#define HVIEW_FIRST_HIT_H

#include <string>
#include <vector>

#include "listing.h"
#include "phrase.h"
#include "section_list.h"

/// The number of the first line of the document at `path` that holds the
/// phrase, matched as the search matches it (so a phrase that holds a line
/// end is in no line); 0 when none does; -1 when the document cannot be
/// opened or read, with the message ("file open error", "file read error")
/// in `*error`. Reads the text only as far as the first hit.
long first_hit_line(const char* path, const Phrase& phrase, const char** error);

/// Where the pager starts: the line of "+<line#>", or the first line that
/// holds the phrase of "+/TEXT" (`phrase` non-null). The pager highlights
/// the phrase, or else any of `words` (a ranked question's).
struct StartAt {
  long line = 1;
  const char* phrase = nullptr;
  std::vector<std::string> words;
};

/// The line the pager starts at for the document at `path`. A phrase that no
/// line holds starts it at line 1, and when standard error is a terminal a
/// line there says so; a document that cannot be read starts at line 1 too,
/// the pager then showing what it can. `*found` tells whether a phrase was
/// found (false without one).
long start_line(const char* path, const StartAt& start, bool* found);

/// A document that holds the phrase and its first line that does.
struct DocumentHit {
  std::string path;
  long line;
};

/// The documents of one section (section > 0) or all that match `pattern`
/// and hold the phrase, in the listing's order (the search's), each with its
/// first line that holds it; read on a pool of threads. A document that
/// cannot be read is reported on standard error, as the search reports it.
std::vector<DocumentHit> documents_holding(const SectionList& sections, int section,
                                           const char* pattern, const char* phrase,
                                           const ListingStyle& style);

#endif  // HVIEW_FIRST_HIT_H
