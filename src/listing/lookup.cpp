// Finding a document's file through the sections.
#include <string>

#include "listing.h"
#include "platform.h"

static std::string found_path;

static const char* found(const char* directory, const char* name) {
  found_path = directory;
  found_path += path_separator;
  found_path += name;
  return found_path.c_str();
}

const char* probe_section(const char* directory, const char* pattern) {
  DirSearch search;
  const char* name;
  std::string text = std::string(directory) + path_separator + pattern;
  if (!dir_first(&search, text, kSearchFiles, &name)) return nullptr;
  return found(directory, name);
}

// A file that a probe may yield, and the document name it stands for.
struct Candidate {
  std::string name;
  std::string entry;  // the name without a compression extension
  bool plain = false;
};

static bool same_entry(const std::string& a, const char* b, size_t length) {
  if (a.size() != length) return false;
  for (size_t i = 0; i < length; i++) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

// Whether the name should take the place of the candidate held: the first
// one found, or the plain form of the document held in compressed form.
static bool replaces(const Candidate& held, const char* name, size_t kept, bool plain) {
  if (held.name.empty()) return true;
  return plain && !held.plain && same_entry(held.entry, name, kept);
}

static void take(Candidate* held, const char* name, size_t kept, bool plain) {
  held->name = name;
  held->entry.assign(name, kept);
  held->plain = plain;
}

const char* probe_section_pair(const char* directory, const char* exact,
                               const char* prefix) {
  // Every name that matches the exact pattern matches the prefix pattern
  // too, so one pass answers both probes: an exact match if any, else the
  // first prefix match in directory order; in each, a document stored as it
  // stands wins over its compressed form. Only "*.*", which matches every
  // name, breaks that rule.
  if (std::string(exact) == "*.*") {
    const char* path = probe_section(directory, exact);
    return path ? path : probe_section(directory, prefix);
  }
  DirSearch search;
  const char* name;
  std::string text = std::string(directory) + path_separator + document_search_pattern(prefix);
  if (!dir_first(&search, text, kSearchFiles, &name)) return nullptr;
  Candidate exact_match, prefix_match;
  do {
    size_t kept;
    NameForm form = document_name_form(exact, name, &kept);
    if (form == NameForm::plain) return found(directory, name);
    if (form == NameForm::compressed) {
      if (exact_match.name.empty()) take(&exact_match, name, kept, false);
      continue;
    }
    form = document_name_form(prefix, name, &kept);
    bool plain = form == NameForm::plain;
    if (form != NameForm::none && replaces(prefix_match, name, kept, plain))
      take(&prefix_match, name, kept, plain);
  } while (dir_next(&search, &name));
  if (!exact_match.name.empty()) return found(directory, exact_match.name.c_str());
  if (!prefix_match.name.empty()) return found(directory, prefix_match.name.c_str());
  return nullptr;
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
