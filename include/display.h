// Showing a document: through the pager, or copied to standard output.
#ifndef HVIEW_DISPLAY_H
#define HVIEW_DISPLAY_H

#include <string>
#include <vector>

/// The pager's words: the template with "%f"/"^f" replaced by the path and
/// "%l"/"^l" by the line number, split at blanks and tabs; the path is
/// appended as the last word when the template names no file. A substituted
/// text never splits a word.
std::vector<std::string> pager_words(const char* pager_template,
                                     const char* path, const char* line);

/// The path the pager is handed for the document at `path`: the path itself
/// for a plain document or one that cannot be opened; for a compressed one a
/// file holding its text, a memory file where the system has them, else a
/// private temporary file whose path is also stored in `temp`, to be removed
/// once the pager has ended. Ends the run when the text cannot be read.
std::string pager_path(const char* path, std::string* temp);

/// Runs the pager in place of hview; ends the run when it cannot start.
[[noreturn]] void run_pager(const char* pager_template, const char* path);

/// Copies the file to standard output.
void copy_file(const char* path);

#endif  // HVIEW_DISPLAY_H
