// The wildcard rule of directory searches, the same on every system: hview's
// own, so that no system's rules (such as a match through a short 8.3 name)
// change what a search finds.
#include <string.h>

#include "dir_pattern.h"

namespace {

bool byte_matches(unsigned char p, unsigned char n) {
  return p == '?' || p == n || ((p | 0x20) == (n | 0x20) && (p | 0x20) >= 'a' && (p | 0x20) <= 'z');
}

// Whether the `count` bytes of a pattern without stars match those at `name`.
bool run_matches(const char* pattern, const char* name, size_t count) {
  for (size_t i = 0; i < count; i++)
    if (!byte_matches(pattern[i], name[i])) return false;
  return true;
}

}  // namespace

bool dir_pattern_match(const char* pattern, const char* name, size_t length) {
  if (strcmp(pattern, "*.*") == 0) return true;
  const char* end = name + length;
  // Iterative matching with one backtrack point: linear in practice and
  // never exponential, however many stars the pattern holds.
  const char* star = nullptr;
  const char* resume = nullptr;
  for (;;) {
    unsigned char p = *pattern;
    if (p == '*') {
      star = ++pattern;
      // What follows the last star has a length of its own, so it can only
      // match the name's end: no backtracking over the name (a suffix such
      // as "*.1.gz" is one comparison).
      if (!strchr(pattern, '*')) {
        size_t rest = strlen(pattern);
        return static_cast<size_t>(end - name) >= rest && run_matches(pattern, end - rest, rest);
      }
      resume = name;
      continue;
    }
    if (name == end) {
      if (p == 0) return true;
    } else if (p != 0 && byte_matches(p, static_cast<unsigned char>(*name))) {
      pattern++;
      name++;
      continue;
    }
    if (!star || resume == end) return false;
    pattern = star;
    name = ++resume;
  }
}

bool dir_pattern_match(const char* pattern, const char* name) {
  return dir_pattern_match(pattern, name, strlen(name));
}
