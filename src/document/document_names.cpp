// Which file names are documents for a pattern: a document may be stored as
// it stands or compressed, its name then followed by the format's extension;
// and the entry text that names a document in the listing and the lookup.
#include "document_names.h"

#include <string.h>

#include <string>

#include "decompress.h"
#include "dir_pattern.h"
#include "util.h"

NameForm document_name_form(const char* pattern, const char* name, size_t* kept) {
  size_t length = strlen(name);
  // The compressed form first, so that with an empty suffix NEWS.gz is the
  // document NEWS; a suffix that itself ends in ".gz" still matches its
  // files as they stand, since the name without the extension fails it.
  size_t extension = compression_extension_length(name);
  if (extension > 0 && extension < length && dir_pattern_match(pattern, name, length - extension)) {
    *kept = length - extension;
    return NameForm::compressed;
  }
  if (!dir_pattern_match(pattern, name, length)) return NameForm::none;
  *kept = length;
  return NameForm::plain;
}

std::string document_search_pattern(const char* pattern) {
  // A trailing "*" lets through the names with an extension behind the
  // pattern's own end; "*.*" already takes every name.
  std::string search = pattern;
  if (search != "*.*") search += '*';
  return search;
}

char* lower_copy(char* dest, const char* src, size_t count) {
  for (size_t i = 0; i < count; i++) dest[i] = ascii_lower(src[i]);
  dest[count] = '\0';
  return dest;
}

size_t entry_length(size_t length, size_t suffix_length) {
  // A name shorter than the suffix (the pattern "*.*" takes every name) has
  // no suffix to take off: its entry is the whole name.
  return length >= suffix_length ? length - suffix_length : length;
}

std::string entry_text(const char* name, size_t kept, size_t suffix_length) {
  std::string text(name, entry_length(kept, suffix_length));
  lower_copy(&text[0], text.c_str(), text.size());
  return text;
}
