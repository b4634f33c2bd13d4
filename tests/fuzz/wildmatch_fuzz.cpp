// wildmatch and match_entry on arbitrary bytes: only 0 or -1, the hidden-name
// rule, and the same answer as a plain transcription of the matching steps
// (which retries every star without remembering anything).
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "wildmatch.h"

namespace {

unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// An element with c 0 is the pattern's end when esc is false, and a backslash with nothing after
// it when esc is true.
struct El {
  unsigned char c;
  bool esc;
};

// Moves p past one element but not past the terminator, so a call at the end can be repeated. The
// two characters `\*` give a star with esc set, which the operator tests in reference() pass over.
El elem(const unsigned char*& p) {
  if (!*p) return {0, false};
  unsigned char c = fold(*p++);
  if (c != '\\') return {c, false};
  if (!*p) return {0, true};
  return {fold(*p++), true};
}

unsigned char ch(const unsigned char*& n) { return *n ? fold(*n++) : 0; }

int reference(const unsigned char* p, const unsigned char* n) {
  for (;;) {
    El e = elem(p);
    if (!e.esc && e.c == 0) return ch(n) == 0 ? 0 : -1;
    if (!e.esc && e.c == '*') {
      // p is passed by value, so each try starts again just after the star. For "*b" on "ab" the
      // try at "ab" fails, the "a" is taken, and the try at "b" matches.
      for (;;) {
        if (reference(p, n) == 0) return 0;
        if (ch(n) == 0) return -1;
      }
    }
    if (!e.esc && e.c == '?') {
      if (ch(n) == 0) return -1;
      continue;
    }
    if (!e.esc && e.c == '[') {
      El m = elem(p);
      bool neg = false;
      if (!m.esc && m.c == '^') {
        neg = true;
        m = elem(p);
      }
      unsigned char c = ch(n);
      if (c == 0) return -1;
      bool hit = false;
      for (;;) {
        if (m.c == 0) return -1;
        if (!m.esc && m.c == ']') break;
        if (c == m.c) {
          hit = true;
          break;
        }
        // An element that is not a bare '-' goes back to the top of the loop as the next member.
        // So does a range's upper end: in "[a-c-e]" a 'd' misses a-c, then hits c-e.
        unsigned char low = m.c;
        m = elem(p);
        if (m.esc || m.c != '-') continue;
        m = elem(p);
        if (c >= low && c <= m.c) {
          hit = true;
          break;
        }
      }
      if (!hit) {
        if (neg) continue;
        return -1;
      }
      if (neg) return -1;
      // A hit stops in the middle of the class, so its rest is skipped here; one that is never
      // closed fails even after a hit.
      for (;;) {
        El s = elem(p);
        if (s.c == 0) return -1;
        if (!s.esc && s.c == ']') break;
      }
      continue;
    }
    unsigned char c = ch(n);
    // The test for 0 matters for a trailing backslash: its element also has c 0, and "a\" would
    // otherwise match "a".
    if (c == 0 || c != e.c) return -1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::string pattern = in.ConsumeRandomLengthString(512);
  std::string name = in.ConsumeRemainingBytesAsString();
  pattern = pattern.c_str();  // up to the first zero byte
  name = name.c_str();

  int w = wildmatch(pattern.c_str(), name.c_str());
  int m = match_entry(pattern.c_str(), name.c_str());
  if (w != 0 && w != -1) abort();
  if (m != 0 && m != -1) abort();
  bool hidden = !name.empty() && (name[0] == '.' || name[0] == '_');
  if (hidden && pattern[0] != name[0] && m != -1) abort();
  if (!(hidden && pattern[0] != name[0]) && m != w) abort();

  // Each star retries the rest at up to 25 positions of a 24-byte name, so the reference runs only
  // where that stays small. Escaped stars count too, which merely leaves out some patterns.
  size_t stars = 0;
  for (char c : pattern) stars += c == '*';
  if (stars <= 3 && name.size() <= 24 &&
      reference(reinterpret_cast<const unsigned char*>(pattern.c_str()),
                reinterpret_cast<const unsigned char*>(name.c_str())) != w)
    abort();
  return 0;
}
