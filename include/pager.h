// Showing a document through the pager that the template names.
#ifndef HVIEW_PAGER_H
#define HVIEW_PAGER_H

#include <cstdint>
#include <string>
#include <vector>

#include "pager_file.h"

/// The pager's words: the template with "%f"/"^f" replaced by the path and
/// "%l"/"^l" by the line number, split at blanks and tabs; the path is
/// appended as the last word when the template names no file. A substituted
/// text never splits a word.
std::vector<std::string> pager_words(const char* pager_template,
                                     const char* path, const char* line);

/// Runs the pager on the terminal in place of hview on the file readied for
/// it, starting at `line`; with `verbose` it shows the command and waits for
/// a key first. A private file is removed after the pager, hview then ending
/// with its status. Ends the run when the pager cannot start.
[[noreturn]] void run_pager(const char* pager_template, const PagerFile& file, long line,
                            bool verbose);

/// As run_pager, but hview waits for the pager, removes any private file
/// after it and goes on. Returns the pager's exit status (128 + the signal's
/// number when a signal ended it); ends the run when the pager cannot start.
int show_in_pager(const char* pager_template, const PagerFile& file, long line, bool verbose);

#endif  // HVIEW_PAGER_H
