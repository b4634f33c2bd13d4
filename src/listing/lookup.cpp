// Finding a document's file through the sections.
#include <string.h>

#include <string>

#include "listing.h"
#include "platform.h"
#include "sections.h"

static std::string found_path;

static const char* found(const char* directory, const char* name) {
  found_path = directory;
  found_path += path_separator;
  found_path += name;
  return found_path.c_str();
}

// Of the names offered, the one that the listing shows first: the smallest
// entry text; among equal entry texts the document stored as it stands
// before its compressed form, then the smallest name (names that differ
// only in letter case), so that the choice never rests on the order in
// which the directory yields its names. `kept` is the length of the name
// without its compression extension.
struct FirstListed {
  std::string name;
  std::string entry;
  bool plain = false;
  bool any = false;

  void offer(const char* candidate, size_t kept, bool plain_form) {
    std::string text = entry_text(candidate, kept);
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

const char* probe_section(const char* directory, const char* pattern) {
  DirSearch search;
  const char* name;
  std::string text = std::string(directory) + path_separator + pattern;
  if (!dir_first(&search, text, kSearchFiles, &name)) return nullptr;
  FirstListed first;
  do first.offer(name);
  while (dir_next(&search, &name));
  return found(directory, first.name.c_str());
}

const char* probe_section_pair(const char* directory, const char* exact,
                               const char* prefix) {
  // Every name that matches the exact pattern matches the prefix pattern
  // too, so one pass answers both probes, for documents stored as they
  // stand and compressed alike. Only "*.*", which matches every name,
  // breaks that rule.
  if (std::string(exact) == "*.*") {
    const char* path = probe_section(directory, exact);
    return path ? path : probe_section(directory, prefix);
  }
  DirSearch search;
  const char* name;
  std::string text = std::string(directory) + path_separator + document_search_pattern(prefix);
  if (!dir_first(&search, text, kSearchFiles, &name)) return nullptr;
  FirstListed first_exact, first_prefix;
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
  return first.any ? found(directory, first.name.c_str()) : nullptr;
}

const char* find_document(char** sections, int count, const char* suffix,
                          int16_t section, const char* name) {
  std::string exact = std::string(name) + suffix;
  std::string prefix = std::string(name) + "*" + suffix;
  if (section > 0)
    return probe_section_pair(sections[section - 1], exact.c_str(), prefix.c_str());
  for (int i = 0; i < count; i++)
    if (const char* path = probe_section_pair(sections[i], exact.c_str(), prefix.c_str()))
      return path;
  return nullptr;
}
