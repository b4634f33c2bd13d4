// Turning words into a Windows command line that gives back the same words.
#ifndef HVIEW_WINDOWS_QUOTING_H
#define HVIEW_WINDOWS_QUOTING_H

#include <string>

/// `word` as one word of a command line split by the C runtime's rules.
std::string quote_argument(const std::string& word);

/// `word` as one argument of a batch file run through `cmd /s /c "..."`:
/// none of cmd's special characters (&|<>^%) takes effect.
std::string quote_batch_argument(const std::string& word);

#endif  // HVIEW_WINDOWS_QUOTING_H
