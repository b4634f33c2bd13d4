// Command lines for programs started on Windows, where a program receives
// one text and splits it into words itself.
#include "windows_quoting.h"

std::string quote_argument(const std::string& word) {
  // The rules by which a program's C runtime splits its command line:
  // backslashes are literal except before a quote, where they are doubled.
  if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) return word;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : word) {
    if (c == '\\') {
      backslashes++;
      continue;
    }
    if (c == '"') backslashes = backslashes * 2 + 1;
    quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

std::string quote_batch_argument(const std::string& word) {
  // cmd takes &, |, <, > and ^ literally between quotes, so a word holding
  // any of them, or blanks, is quoted whole. It expands %NAME% even there,
  // and no escape works between quotes: each % is followed by a reference
  // to a variable that is always set and expands to nothing (an empty
  // slice of %cd%), so that no name can form behind it.
  if (!word.empty() && word.find_first_of(" \t\"&|<>^%(),;=") == std::string::npos)
    return word;
  std::string quoted = "\"";
  for (char c : word) {
    if (c == '"') continue;  // no Windows file name holds one
    if (c == '%')
      quoted += "%%cd:~,%";
    else
      quoted += c;
  }
  quoted += '"';
  return quoted;
}
