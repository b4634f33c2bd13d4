// Which file names are documents for a pattern: a document may be stored as
// it stands or compressed, its name then followed by the format's extension.
#include <string.h>

#include <string>

#include "decompress.h"
#include "listing.h"
#include "platform.h"

NameForm document_name_form(const char* pattern, const char* name, size_t* kept) {
  size_t length = strlen(name);
  // The compressed form first, so that with an empty suffix NEWS.gz is the
  // document NEWS; a suffix that itself ends in ".gz" still matches its
  // files as they stand, since the name without the extension fails it.
  size_t extension = compression_extension_length(name);
  if (extension > 0 && extension < length) {
    std::string bare(name, length - extension);
    if (dir_pattern_match(pattern, bare.c_str())) {
      *kept = bare.size();
      return NameForm::compressed;
    }
  }
  if (!dir_pattern_match(pattern, name)) return NameForm::none;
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
