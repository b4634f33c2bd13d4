// Finding a document's file through the sections.
#include "lookup.h"

#include <string.h>

#include <string>
#include <vector>

#include "document_names.h"
#include "files.h"
#include "section_documents.h"

namespace {

// Of a section's documents for the prefix pattern, the one matching `exact`
// (which every exact match also matches) that the listing shows first, else
// the first of all; the path of its file, or empty.
std::string first_in_section(const char* directory, const char* exact, const char* prefix,
                             size_t suffix_length) {
  // "*.*" matches every name, so that the prefix pattern is narrower than
  // it: the pass then goes through every name.
  const char* pattern = strcmp(exact, "*.*") == 0 ? exact : prefix;
  SectionDocuments s = section_documents(directory, pattern, suffix_length, NamesIn::pass);
  const SectionDocument* first = nullptr;
  bool first_exact = false;
  for (const SectionDocument& d : s.documents) {
    size_t kept;
    bool is_exact = document_name_form(exact, document_file(d), &kept) != NameForm::none;
    if (!first || (is_exact && !first_exact) ||
        (is_exact == first_exact && listed_before(d, *first))) {
      first = &d;
      first_exact = is_exact;
    }
  }
  return first ? std::string(directory) + path_separator + document_file(*first) : std::string();
}

}  // namespace

std::string find_document(const SectionList& sections, int section, const char* name,
                          const char* suffix) {
  std::string exact = std::string(name) + suffix;
  std::string prefix = std::string(name) + "*" + suffix;
  size_t suffix_length = strlen(suffix);
  SectionRange range = sections_covered(sections, section);
  for (int i = range.first; i <= range.last; i++) {
    std::string path =
        first_in_section(sections.dirs[i - 1], exact.c_str(), prefix.c_str(), suffix_length);
    if (!path.empty()) return path;
  }
  return std::string();
}

std::vector<std::string> find_in_each_section(const SectionList& sections, const char* name,
                                              const char* suffix) {
  std::vector<std::string> paths;
  for (int i = 1; i <= sections.count; i++) {
    std::string path = find_document(sections, i, name, suffix);
    if (!path.empty()) paths.push_back(path);
  }
  return paths;
}
