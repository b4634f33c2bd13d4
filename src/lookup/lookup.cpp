// Finding a document's file through the sections.
#include "lookup.h"

#include <string.h>

#include <string>
#include <vector>

#include "document_names.h"
#include "files.h"
#include "name_list.h"

namespace {

std::string found(const char* directory, const std::string& name) {
  return std::string(directory) + path_separator + name;
}

// Of the names offered, the one that the listing shows first: the smallest
// entry text; among equal entry texts the document stored as it stands
// before its compressed form, then the smallest name (names that differ
// only in letter case), so that the choice never rests on the order in
// which the directory yields its names. `kept` is the length of the name
// without its compression extension.
struct FirstListed {
  explicit FirstListed(size_t suffix) : suffix_length(suffix) {}
  size_t suffix_length;
  std::string name;
  std::string entry;
  bool plain = false;
  bool any = false;

  void offer(const char* candidate, size_t kept, bool plain_form) {
    std::string text = entry_text(candidate, kept, suffix_length);
    int order = any ? compare_names(text.c_str(), entry.c_str()) : -1;
    if (order == 0 && plain_form != plain) order = plain_form ? -1 : 1;
    if (order < 0 || (order == 0 && compare_names(candidate, name.c_str()) < 0)) {
      name = candidate;
      entry = text;
      plain = plain_form;
      any = true;
    }
  }
  void offer(const char* candidate) { offer(candidate, strlen(candidate), true); }
};

// The file of `directory` matching `pattern` that the listing shows first,
// or empty.
std::string probe_section(const char* directory, const char* pattern, size_t suffix_length) {
  DirSearch search;
  const char* name;
  std::string text = std::string(directory) + path_separator + pattern;
  if (!dir_first(&search, text, kSearchFiles, &name)) return std::string();
  FirstListed first(suffix_length);
  do first.offer(name);
  while (dir_next(&search, &name));
  return found(directory, first.name);
}

// One pass over `directory`: of the files matching `exact` if any, else of
// those matching `prefix` (which every exact match also matches), the one
// that the listing shows first.
std::string probe_section_pair(const char* directory, const char* exact, const char* prefix,
                               size_t suffix_length) {
  // Every name that matches the exact pattern matches the prefix pattern
  // too, so one pass answers both probes, for documents stored as they
  // stand and compressed alike. Only "*.*", which matches every name,
  // breaks that rule.
  if (std::string(exact) == "*.*") {
    std::string path = probe_section(directory, exact, suffix_length);
    return path.empty() ? probe_section(directory, prefix, suffix_length) : path;
  }
  DirSearch search;
  const char* name;
  std::string text = std::string(directory) + path_separator + document_search_pattern(prefix);
  if (!dir_first(&search, text, kSearchFiles, &name)) return std::string();
  FirstListed first_exact(suffix_length), first_prefix(suffix_length);
  do {
    size_t kept;
    NameForm form = document_name_form(exact, name, &kept);
    FirstListed* first = &first_exact;
    if (form == NameForm::none) {
      form = document_name_form(prefix, name, &kept);
      first = &first_prefix;
    }
    if (form != NameForm::none) first->offer(name, kept, form == NameForm::plain);
  } while (dir_next(&search, &name));
  const FirstListed& first = first_exact.any ? first_exact : first_prefix;
  return first.any ? found(directory, first.name) : std::string();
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
        probe_section_pair(sections.dirs[i - 1], exact.c_str(), prefix.c_str(), suffix_length);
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
