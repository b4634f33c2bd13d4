// Showing a document through the pager that the template names.
#ifndef HVIEW_PAGER_H
#define HVIEW_PAGER_H

#include <cstdint>
#include <string>
#include <vector>

#include "pager_file.h"

/// The pager's words: the template with "%f"/"^f" replaced by the path,
/// "%l"/"^l" by the line number and "%p"/"^p" by `search` (less_search's),
/// split at blanks and tabs; the path is appended as the last word when the
/// template names no file. A substituted text never splits a word.
std::vector<std::string> pager_words(const char* pager_template, const char* path,
                                     const char* line, const char* search);

/// What "%p" stands for: less's options that highlight `phrase` where it
/// stands and let "n" find the next, without moving from the start line:
/// "--use-backslash +/^K" and a pattern that matches the phrase as the
/// search does (letters A-Z in either case, every other byte only itself),
/// in one word that less splits at its blank. With no phrase (null),
/// "--use-backslash" alone, which changes nothing a user sees.
std::string less_search(const char* phrase);
/// The same for any of `words` (a ranked question's: letters and digits),
/// each where a word of the text begins, as "%p" stands for under -of.
/// No words: "--use-backslash" alone.
std::string less_search_any(const std::vector<std::string>& words);

/// Runs the pager on the terminal in place of hview on the file readied for
/// it, starting at `line`; with `verbose` it shows the command and waits for
/// a key first. `search` is what "%p" stands for (less_search's or
/// less_search_any's). A private file is removed after the pager, hview then
/// ending with its status. Ends the run when the pager cannot start.
[[noreturn]] void run_pager(const char* pager_template, const PagerFile& file, long line,
                            const std::string& search, bool verbose);

/// As run_pager, but hview waits for the pager, removes any private file
/// after it and goes on. Returns the pager's exit status (128 + the signal's
/// number when a signal ended it); ends the run when the pager cannot start.
int show_in_pager(const char* pager_template, const PagerFile& file, long line,
                  const std::string& search, bool verbose);

#endif  // HVIEW_PAGER_H
