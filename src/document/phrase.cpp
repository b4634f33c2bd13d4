// The phrase matcher: memchr for the phrase's rarest byte, then a compare.
#include "phrase.h"

#include <string.h>

namespace {

// How common a byte is in text, roughly; the rarest byte of the phrase is the
// one memchr looks for, so that few candidates need checking.
int commonness(unsigned char c) {
  static const char order[] = "etaoinshrdlcumwfgypbvkjxqz";
  if (c == ' ') return 100;
  if (const char* at = c ? strchr(order, c) : nullptr) return 90 - static_cast<int>(at - order) * 3;
  if (c >= '0' && c <= '9') return 20;
  if (c == '\n' || c == '.' || c == ',') return 30;
  return 5;
}

}  // namespace

Phrase make_phrase(const char* text) {
  Phrase p;
  p.folded.resize(strlen(text));
  fold_copy(&p.folded[0], text, p.folded.size());
  for (size_t i = 1; i < p.folded.size(); i++)
    if (commonness(static_cast<unsigned char>(p.folded[i])) <
        commonness(static_cast<unsigned char>(p.folded[p.rare])))
      p.rare = i;
  p.in_no_line = p.folded.find('\n') != std::string::npos;
  return p;
}

namespace {

unsigned char folded_byte(unsigned char c) {
  unsigned char letter = static_cast<unsigned char>(c - 'A') < 26 ? 0x20 : 0;
  return static_cast<unsigned char>(c | letter);
}

// Whether `size` bytes of text, folded, are the folded phrase's.
bool equal_folded(const char* text, const char* folded, size_t size) {
  for (size_t i = 0; i < size; i++)
    if (folded_byte(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(folded[i]))
      return false;
  return true;
}

// The next place in [p, last] of the byte c, or null.
const char* next_of(const char* p, const char* last, char c) {
  return p > last ? nullptr : static_cast<const char*>(memchr(p, c, static_cast<size_t>(last - p) + 1));
}

// The first place of the phrase in a text folded or, with `as_it_stands`,
// not: there the rarest byte is looked for in either case, each with a memchr
// of its own, so that the text is folded only where it is compared.
size_t find_in(const Phrase& phrase, const char* text, size_t length, bool as_it_stands) {
  size_t size = phrase.folded.size();
  if (size == 0) return 0;
  if (length < size) return length;
  const char* folded = phrase.folded.data();
  char lower = folded[phrase.rare];
  bool letter = as_it_stands && lower >= 'a' && lower <= 'z';
  char upper = letter ? static_cast<char>(lower - 0x20) : lower;
  // A candidate is a place of the rarest byte; the phrase can begin only
  // `rare` bytes before it, and must end inside the text.
  const char* first = text + phrase.rare;
  const char* last = text + (length - size) + phrase.rare;
  const char* at_lower = next_of(first, last, lower);
  const char* at_upper = letter ? next_of(first, last, upper) : nullptr;
  while (at_lower || at_upper) {
    bool lower_first = at_lower && (!at_upper || at_lower < at_upper);
    const char* p = lower_first ? at_lower : at_upper;
    const char* begin = p - phrase.rare;
    if (as_it_stands ? equal_folded(begin, folded, size) : memcmp(begin, folded, size) == 0)
      return static_cast<size_t>(begin - text);
    if (lower_first)
      at_lower = next_of(p + 1, last, lower);
    else
      at_upper = next_of(p + 1, last, upper);
  }
  return length;
}

}  // namespace

void fold_copy(char* dest, const char* src, size_t length) {
  // In bytes throughout, so that the compiler folds a vector of them at a
  // time rather than widening each to an int.
  const unsigned char* from = reinterpret_cast<const unsigned char*>(src);
  unsigned char* to = reinterpret_cast<unsigned char*>(dest);
  for (size_t i = 0; i < length; i++) to[i] = folded_byte(from[i]);
}

size_t find_phrase(const Phrase& phrase, const char* folded, size_t length) {
  return find_in(phrase, folded, length, false);
}

size_t find_phrase_in_text(const Phrase& phrase, const char* text, size_t length) {
  return find_in(phrase, text, length, true);
}

bool holds_phrase(const Phrase& phrase, const char* text, size_t length) {
  if (phrase.in_no_line) return false;
  return find_phrase_in_text(phrase, text, length) < length;
}
