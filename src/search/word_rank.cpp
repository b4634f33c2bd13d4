// The scoring of one document, once the pass over every document has
// counted how many hold each word.
#include "word_rank.h"

#include <math.h>
#include <string.h>

#ifdef HVIEW_MATH_LIBRARY
#include "output.h"
#include "programs.h"
#endif

namespace {

// The natural logarithm. Where the C library keeps it in a math library of
// its own, that library is loaded when a ranking first needs it, as the
// decoders' libraries are: linked, it would be mapped by every run of
// hview, some 300 KiB of pages at start-up, for a few logarithms of -f.
double natural_log(double x) {
#ifdef HVIEW_MATH_LIBRARY
  using Log = double (*)(double);
  static const Log log_of = reinterpret_cast<Log>(library_symbol(HVIEW_MATH_LIBRARY, "log"));
  if (!log_of) fatal(HVIEW_MATH_LIBRARY, "library not found");
  return log_of(x);
#else
  return log(x);
#endif
}

}  // namespace

bool holds_word(const DocumentWords& document, size_t word) {
  WordSet bit = static_cast<WordSet>(1) << word;
  return document.counts[word] > 0 || (document.name & bit) || (document.description & bit);
}

double word_weight(size_t documents, size_t holding) {
  double n = static_cast<double>(documents), df = static_cast<double>(holding);
  // The form that never goes below zero, so that a word in most documents
  // still weighs a little and a line holding it beats one that does not.
  return natural_log(1 + (n - df + 0.5) / (df + 0.5));
}

DocumentScore score_document(const DocumentWords& document, const std::vector<double>& weights,
                             double average_length) {
  DocumentScore result;
  double length = static_cast<double>(document.length ? document.length : 1);
  double average = average_length > 0 ? average_length : 1;
  double scale = 1 - kLengthNormal + kLengthNormal * length / average;
  for (size_t word = 0; word < weights.size(); word++) {
    WordSet bit = static_cast<WordSet>(1) << word;
    double count = document.counts[word] / scale;
    double fields = (document.name & bit ? kNameWeight : 0) +
                    (document.description & bit ? kDescriptionWeight : 0) +
                    (document.lead & bit ? kLeadWeight : 0);
    double part = 0;
    if (count > 0) part += count * (kSaturation + 1) / (count + kSaturation);
    if (fields > 0) part += fields * (kFieldSaturation + 1) / (fields + kFieldSaturation);
    result.score += weights[word] * part;
  }
  // The line whose words weigh most; of equal ones the first.
  double best = 0;
  for (size_t i = 0; i < document.line_count; i++) {
    double sum = 0;
    for (size_t word = 0; word < weights.size(); word++)
      if (document.lines[i].words & (static_cast<WordSet>(1) << word)) sum += weights[word];
    if (sum > best || (sum == best && sum > 0 && document.lines[i].line < result.line)) {
      best = sum;
      result.line = document.lines[i].line;
    }
  }
  result.score += kLineWeight * best;
  return result;
}

std::string description_key(const char* text, size_t length) {
  std::string key;
  const char* end = text + length;
  const char* p = text;
  for (; p + 3 <= end; p++)
    if (p[0] == ' ' && p[1] == '-' && p[2] == ' ') break;
  if (p + 3 > end) return key;
  bool blank = false;
  for (p += 3; p < end; p++) {
    char c = *p;
    if (c != '\0' && strchr(" \t\n\r\v\f", c)) {
      blank = true;
      continue;
    }
    if (blank && !key.empty()) key += ' ';
    blank = false;
    key += c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
  }
  return key;
}
