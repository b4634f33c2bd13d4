// Names close to a miss: an edit distance over the folded entry texts of
// every document the lookup went through.
#include "suggest.h"

#include <string.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "name_list.h"
#include "ordered_writer.h"
#include "output.h"
#include "section_documents.h"
#include "util.h"

namespace {

const size_t kLongestName = 255;  // a longer name is close to nothing

// A text as the distance sees it: folded letters, one symbol a character
// (its bytes packed) under UTF-8, else one a byte. At most `most` symbols.
size_t symbols_of(const char* text, size_t length, bool utf8, uint32_t* out, size_t most) {
  size_t n = 0;
  for (size_t i = 0; i < length && n < most;) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t symbol = ascii_lower(c);
    size_t bytes = 1;
    if (utf8 && c >= 0xC2 && c <= 0xF4) {
      size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      size_t k = 1;
      while (k < need && i + k < length && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80)
        k++;
      if (k == need) {
        for (k = 1; k < need; k++) symbol = (symbol << 8) | static_cast<unsigned char>(text[i + k]);
        bytes = need;
      }
    }
    out[n++] = symbol;
    i += bytes;
  }
  return n;
}

// Symbols counted by bucket: ASCII each in its own.
const size_t kBuckets = 128;
size_t bucket(uint32_t symbol) { return symbol & (kBuckets - 1); }

// The name's symbols, made once for all the entries it is held against, and
// how many fall in each bucket.
struct NameSymbols {
  uint32_t symbols[kLongestName + 1];
  size_t count;
  unsigned char buckets[kBuckets];
};

NameSymbols name_symbols(const char* name, bool utf8) {
  NameSymbols a;
  a.count = symbols_of(name, strlen(name), utf8, a.symbols, kLongestName + 1);
  memset(a.buckets, 0, sizeof a.buckets);
  for (size_t i = 0; i < a.count && i <= kLongestName; i++) a.buckets[bucket(a.symbols[i])]++;
  return a;
}

int closeness(const NameSymbols& name, const char* entry, size_t entry_length, bool utf8) {
  const uint32_t* a = name.symbols;
  size_t n = name.count;
  uint32_t b[kLongestName + 3];
  if (n == 0 || n > kLongestName) return -1;
  int limit = n <= 4 ? 1 : 2;
  // A name of one or two characters begins nearly every entry but for one
  // edit: for it a head says nothing.
  bool heads = n > 2;
  // Neither rule looks past n + 2 symbols of the entry: a whole entry
  // within 2 edits has at most that many, a head within 1 at most n + 1.
  size_t m = symbols_of(entry, entry_length, utf8, b, n + 3);
  bool whole = m <= n + 2;
  if (!whole) m = n + 1;

  // A bound first, which rules out nearly every entry for one look at each
  // symbol: an edit adds or takes away at most one symbol on either side
  // and a swap none, so that the name's symbols that the entry lacks, and
  // the other way round, are edits at least. Counted by bucket, symbols
  // that share one only lower the bound.
  unsigned char left[kBuckets];
  memcpy(left, name.buckets, sizeof left);
  size_t missing = n, extra = 0, head_end = std::min(m, n + 1);
  bool head_may = false;
  for (size_t j = 0; j < m; j++) {
    if (j == head_end) head_may = missing <= 1;
    unsigned char& c = left[bucket(b[j])];
    if (c > 0) {
      c--;
      missing--;
    } else {
      extra++;
    }
  }
  if (m == head_end) head_may = missing <= 1;
  size_t edits = static_cast<size_t>(limit);
  head_may = head_may && heads;
  if (!head_may && !(whole && missing <= edits && extra <= edits)) return -1;

  // The optimal-alignment table, one column an entry symbol: d[i] is the
  // distance of name[0, i) to entry[0, j), kept only along the diagonal
  // band |i - j| <= 2 and held at kFar past 2, since no rule asks more.
  const int kFar = 3;
  int columns[3][kLongestName + 1];
  int *before = columns[0], *last = columns[1], *d = columns[2];
  for (size_t i = 0; i <= n; i++) last[i] = std::min(static_cast<int>(i), kFar);
  int head = kFar;  // the best distance of the whole name to a head of the entry
  for (size_t j = 1; j <= m; j++) {
    size_t lo = j > 2 ? j - 2 : 1, hi = std::min(n, j + 2);
    d[0] = std::min(static_cast<int>(j), kFar);
    d[lo - 1] = lo > 1 ? kFar : d[0];
    for (size_t i = lo; i <= hi; i++) {
      int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      int best = std::min({last[i] + 1, d[i - 1] + 1, last[i - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        best = std::min(best, before[i - 2] + 1);
      d[i] = std::min(best, kFar);
    }
    if (hi < n) d[hi + 1] = kFar;
    if (n >= lo && n <= hi) head = std::min(head, d[n]);
    int* spare = before;
    before = last;
    last = d;
    d = spare;
  }
  int full = whole && m + 2 >= n ? last[n] : -1;
  if (full >= 0 && full <= limit) return 2 * full;
  if (heads && head <= 1) return 2 * head + 1;
  return -1;
}

}  // namespace

int name_closeness(const char* name, const char* entry, size_t entry_length, bool utf8) {
  return closeness(name_symbols(name, utf8), entry, entry_length, utf8);
}

size_t length_before_suffix(const char* name, const char* suffix) {
  size_t length = strlen(name), suffix_length = strlen(suffix);
  if (suffix_length == 0 || length <= suffix_length) return 0;
  return equal_ignoring_case(name + length - suffix_length, suffix) ? length - suffix_length : 0;
}

std::vector<std::string> close_names(const SectionList& sections, int section, const char* name,
                                     const char* suffix, bool utf8, size_t most) {
  struct Candidate {
    int rank;
    int section;
    std::string text;
  };
  SectionRange range = sections_covered(sections, section);
  size_t count = static_cast<size_t>(range.last - range.first + 1);
  std::vector<std::vector<Candidate>> found(count);
  std::string pattern = std::string("*") + suffix;
  size_t suffix_length = strlen(suffix);
  NameSymbols symbols = name_symbols(name, utf8);
  // The name as typed with its suffix, folded as entry texts are.
  std::string without_suffix(name, length_before_suffix(name, suffix));
  for (char& c : without_suffix) c = ascii_lower(c);

  run_in_order(count, pool_threads(), [&](size_t batch, size_t, BatchOutput*) {
    int number = range.first + static_cast<int>(batch);
    SectionDocuments s = section_documents(sections.dirs[number - 1], pattern.c_str(),
                                           suffix_length, NamesIn::pass, FileNames::dropped);
    for (const SectionDocument& d : s.documents) {
      // The name typed with its suffix ranks before every closeness.
      bool suffix_typed = !without_suffix.empty() && without_suffix == d.text;
      int rank = suffix_typed ? -1 : closeness(symbols, d.text, strlen(d.text), utf8);
      if (suffix_typed || rank >= 0) found[batch].push_back({rank, number, d.text});
    }
  });

  std::vector<Candidate> all;
  for (auto& v : found)
    for (auto& c : v) all.push_back(std::move(c));
  std::sort(all.begin(), all.end(), [](const Candidate& x, const Candidate& y) {
    if (x.rank != y.rank) return x.rank < y.rank;
    if (x.section != y.section) return x.section < y.section;
    return compare_names(x.text.c_str(), y.text.c_str()) < 0;
  });
  std::vector<std::string> names;
  for (const Candidate& c : all) {
    if (names.size() >= most) break;
    if (std::find(names.begin(), names.end(), c.text) == names.end()) names.push_back(c.text);
  }
  return names;
}

std::string suggestion_line(const char* name, const std::vector<std::string>& names) {
  std::string line = terminal_safe(name) + " : did you mean ";
  for (size_t i = 0; i < names.size(); i++) {
    if (i > 0) line += i + 1 == names.size() ? " or " : ", ";
    line += terminal_safe(names[i].c_str());
  }
  return line + "?\n";
}
