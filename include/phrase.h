// The phrase matcher of the search, the first hit and the descriptions: a
// literal phrase, letters A to Z in either case, found in text folded the
// same way.
#ifndef HVIEW_PHRASE_H
#define HVIEW_PHRASE_H

#include <cstddef>
#include <string>

/// A phrase ready for scanning: folded (A-Z to a-z), with the byte that
/// memchr looks for, the one least common in text.
struct Phrase {
  std::string folded;
  size_t rare = 0;  // index of that byte in `folded`
  /// A phrase is looked for within a line, so one that holds a line end is
  /// in none: nothing holds it.
  bool in_no_line = false;
};

Phrase make_phrase(const char* text);

/// Copies `length` bytes, A-Z folded to a-z and every other byte unchanged.
void fold_copy(char* dest, const char* src, size_t length);

/// The offset of the first occurrence of the phrase in a folded text, or
/// `length` when there is none.
size_t find_phrase(const Phrase& phrase, const char* folded, size_t length);

/// The offset of the first occurrence of the phrase in a text as it stands
/// (not folded), letters matched in either case, or `length` when there is
/// none: the same answer as find_phrase gives for the text folded.
size_t find_phrase_in_text(const Phrase& phrase, const char* text, size_t length);

/// Whether a text as it stands (not yet folded) holds the phrase; never
/// when the phrase is in no line.
bool holds_phrase(const Phrase& phrase, const char* text, size_t length);

#endif  // HVIEW_PHRASE_H
