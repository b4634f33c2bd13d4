// The closeness of a name to an entry text against a plain full table of the
// Damerau-Levenshtein distance (optimal alignment) over the whole texts,
// with the rules of suggest.h: the distance doubled when within the limit,
// else, for a name of three symbols or more, one more than twice the best
// distance of a head of the entry.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "suggest.h"

namespace {

// A character under UTF-8 (a lead byte and its continuation bytes, all
// there), else a byte; A to Z folded.
std::vector<uint32_t> symbols(const std::string& text, bool utf8) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t symbol = c >= 'A' && c <= 'Z' ? c + 32 : c;
    size_t need = !utf8 || c < 0xC2 || c > 0xF4 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    size_t k = 1;
    while (k < need && i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80)
      k++;
    if (k < need) need = 1;
    for (k = 1; k < need; k++) symbol = (symbol << 8) | static_cast<unsigned char>(text[i + k]);
    out.push_back(symbol);
    i += need;
  }
  return out;
}

// d[i][j]: the distance of a[0, i) to b[0, j).
std::vector<std::vector<int>> table(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); i++) d[i][0] = static_cast<int>(i);
  for (size_t j = 0; j <= b.size(); j++) d[0][j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); i++)
    for (size_t j = 1; j <= b.size(); j++) {
      int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d;
}

int reference(const std::string& name, const std::string& entry, bool utf8) {
  std::vector<uint32_t> a = symbols(name, utf8), b = symbols(entry, utf8);
  if (a.empty() || a.size() > 255) return -1;
  int limit = a.size() <= 4 ? 1 : 2;
  std::vector<std::vector<int>> d = table(a, b);
  int whole = d[a.size()][b.size()];
  if (whole <= limit) return 2 * whole;
  if (a.size() <= 2) return -1;  // a head of a name that short says nothing
  int head = *std::min_element(d[a.size()].begin(), d[a.size()].end());
  return head <= 1 ? 2 * head + 1 : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  bool utf8 = in.ConsumeBool();
  std::string name = in.ConsumeRandomLengthString(64);
  name = name.c_str();  // a name is a C string
  std::string entry = in.ConsumeRemainingBytesAsString();
  if (entry.size() > 300) entry.resize(300);
  int got = name_closeness(name.c_str(), entry.data(), entry.size(), utf8);
  if (got != reference(name, entry, utf8)) abort();
  return 0;
}
