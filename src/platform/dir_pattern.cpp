// The wildcard rule of directory searches, the same on every system: hview's
// own, so that no system's rules (such as a match through a short 8.3 name)
// change what a search finds.
#include <string.h>

#include "dir_pattern.h"

bool dir_pattern_match(const char* pattern, const char* name) {
  if (strcmp(pattern, "*.*") == 0) return true;
  // Iterative matching with one backtrack point: linear in practice and
  // never exponential, however many stars the pattern holds.
  const char* star = nullptr;
  const char* resume = nullptr;
  for (;;) {
    unsigned char p = *pattern, n = *name;
    if (p == '*') {
      star = ++pattern;
      resume = name;
      continue;
    }
    if (n == 0) {
      if (p == 0) return true;
    } else if (p == '?' ||
               (p != 0 && (p == n || ((p | 0x20) == (n | 0x20) &&
                                      (p | 0x20) >= 'a' && (p | 0x20) <= 'z')))) {
      pattern++;
      name++;
      continue;
    }
    if (!star || *resume == 0) return false;
    pattern = star;
    name = ++resume;
  }
}
