// The pager command on arbitrary templates, paths and line numbers: no empty
// word, the path whole in its word, appended exactly when not substituted.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <string>

#include "pager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::string line = std::to_string(in.ConsumeIntegralInRange<int>(1, 32767));
  std::string path = in.ConsumeRandomLengthString(256);
  std::string tmpl = in.ConsumeRemainingBytesAsString();
  path = path.c_str();
  tmpl = tmpl.c_str();
  if (path.empty()) path = "x";

  std::vector<std::string> words =
      pager_words(tmpl.c_str(), path.c_str(), line.c_str(), less_search(nullptr).c_str());
  bool substituted = false;
  for (size_t i = 0; i + 1 < tmpl.size(); i++)
    if ((tmpl[i] == '%' || tmpl[i] == '^') && (tmpl[i + 1] | 0x20) == 'f') substituted = true;
  bool any_word = tmpl.find_first_not_of(" \t") != std::string::npos;
  if (!any_word && !words.empty()) abort();
  if (any_word && words.empty()) abort();
  for (const std::string& w : words)
    if (w.empty()) abort();
  if (any_word && !substituted && words.back() != path) abort();
  // Without blanks in the path, no word holds a blank or a tab.
  if (path.find_first_of(" \t") == std::string::npos)
    for (const std::string& w : words)
      if (w.find_first_of(" \t") != std::string::npos) abort();
  return 0;
}
