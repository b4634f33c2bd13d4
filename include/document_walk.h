// Showing several documents through the pager in turn, with one prompt and
// one key before each after the first: -o's matching documents, -a's copies.
#ifndef HVIEW_DOCUMENT_WALK_H
#define HVIEW_DOCUMENT_WALK_H

#include <string>
#include <vector>

#include "first_hit.h"

/// A document of the walk and the line its pager starts at; 0 when the line
/// is to be found from the walk's start (a "+/TEXT" phrase) when it comes.
struct WalkStop {
  std::string path;
  long line = 0;
};

/// Runs the pager (the template `pager`) on each document in turn, starting
/// at its line. Before each after the first it shows one prompt line (the
/// path, the line when a phrase found it, how many documents are left) and
/// reads one key as the verbose pause does (any other key rings the bell):
/// Enter or "y" shows the document, "n" skips it, "q" (or the end of input)
/// ends the run with status 0. A document that cannot be opened or is
/// refused when its turn comes is reported on standard error and passed by.
/// After the last document the run ends with the last pager's status, or 1
/// when a document after it could not be shown. An ending signal at the
/// prompt puts the terminal back and ends the run by it.
[[noreturn]] void walk_documents(const std::vector<WalkStop>& stops, const StartAt& start,
                                 const char* pager, bool verbose);

#endif  // HVIEW_DOCUMENT_WALK_H
