// Whole-name wildcard matching for the entries of the section path.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "util.h"
#include "wildmatch.h"

namespace {

enum { kMatch = 0, kNoMatch = -1 };

// One element of the pattern: a byte, and whether a backslash escaped it.
// The value 0 is the pattern's end.
struct Element {
  unsigned char c;
  bool escaped;
};

// Neither reader moves past the terminator.
Element read_element(const unsigned char*& p) {
  if (*p == 0) return {0, false};
  unsigned char c = ascii_lower(*p++);
  if (c != '\\') return {c, false};
  if (*p == 0) return {0, true};
  return {ascii_lower(*p++), true};
}

unsigned char read_char(const unsigned char*& n) { return *n ? ascii_lower(*n++) : 0; }

struct Matcher {
  const unsigned char* pattern;
  const unsigned char* name;
  size_t name_span;  // name length + 1
  size_t pattern_span;  // pattern length + 1
  // Pairs (pattern position, name position) already known not to match.
  // Without them a pattern of many stars takes exponential time on a long
  // name; the result of a pair never changes, so remembering it is exact.
  // Kept only once a match has retried many times: ordinary patterns
  // allocate nothing.
  std::vector<uint64_t> failed;
  long retries = 0;

  bool known_failure(const unsigned char* p, const unsigned char* n) const {
    if (failed.empty()) return false;
    size_t bit = (p - pattern) * name_span + (n - name);
    return failed[bit / 64] >> (bit % 64) & 1;
  }
  void note_failure(const unsigned char* p, const unsigned char* n) {
    if (failed.empty()) {
      if (++retries < 4096) return;
      failed.assign((pattern_span * name_span + 63) / 64, 0);
    }
    size_t bit = (p - pattern) * name_span + (n - name);
    failed[bit / 64] |= uint64_t{1} << (bit % 64);
  }

  int match(const unsigned char* p, const unsigned char* n);
  int match_set(const unsigned char*& p, const unsigned char*& n);
};

// The set steps, after an unescaped "[". On a match both positions have
// moved past the set and its name character.
int Matcher::match_set(const unsigned char*& p, const unsigned char*& n) {
  Element m = read_element(p);
  bool negated = false;
  if (!m.escaped && m.c == '^') {
    negated = true;
    m = read_element(p);
  }
  unsigned char c = read_char(n);
  if (c == 0) return kNoMatch;  // a set needs one character
  for (;;) {
    if (m.c == 0) return kNoMatch;  // unterminated set
    if (!m.escaped && m.c == ']') return negated ? kMatch : kNoMatch;
    if (c == m.c) break;
    unsigned char low = m.c;
    m = read_element(p);
    if (m.escaped || m.c != '-') continue;
    m = read_element(p);  // the high end
    if (c >= low && c <= m.c) break;
    // The high end is examined once more as a member of its own.
  }
  if (negated) return kNoMatch;
  for (;;) {  // skip the rest of the set
    Element e = read_element(p);
    if (e.c == 0) return kNoMatch;
    if (!e.escaped && e.c == ']') return kMatch;
  }
}

int Matcher::match(const unsigned char* p, const unsigned char* n) {
  for (;;) {
    Element e = read_element(p);
    if (!e.escaped) {
      if (e.c == 0) return read_char(n) == 0 ? kMatch : kNoMatch;
      if (e.c == '*') {
        // A run of stars matches what one star does.
        while (*p == '*') p++;
        for (;;) {
          if (!known_failure(p, n)) {
            if (match(p, n) == kMatch) return kMatch;
            note_failure(p, n);
          }
          if (read_char(n) == 0) return kNoMatch;
        }
      }
      if (e.c == '?') {
        if (read_char(n) == 0) return kNoMatch;
        continue;
      }
      if (e.c == '[') {
        if (match_set(p, n) != kMatch) return kNoMatch;
        continue;
      }
    }
    unsigned char c = read_char(n);
    if (c == 0 || c != e.c) return kNoMatch;
  }
}

}  // namespace

int wildmatch(const char* pattern, const char* name) {
  Matcher m;
  m.pattern = reinterpret_cast<const unsigned char*>(pattern);
  m.name = reinterpret_cast<const unsigned char*>(name);
  m.pattern_span = strlen(pattern) + 1;
  m.name_span = strlen(name) + 1;
  return m.match(m.pattern, m.name);
}

int match_entry(const char* pattern, const char* name) {
  if ((name[0] == '.' || name[0] == '_') && pattern[0] != name[0]) return -1;
  return wildmatch(pattern, name);
}
