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

const char* probe_section_pair(const char* directory, const char* exact,
                               const char* prefix) {
  // Every name that matches the exact pattern matches the prefix pattern
  // too, so one pass answers both probes: the first exact match in
  // directory order, else the first prefix match. Only "*.*", which matches
  // every name, breaks that rule.
  if (std::string(exact) == "*.*") {
    const char* path = probe_section(directory, exact);
    return path ? path : probe_section(directory, prefix);
  }
  DirSearch search;
  const char* name;
  std::string text = std::string(directory) + path_separator + prefix;
  if (!dir_first(&search, text, kSearchFiles, &name)) return nullptr;
  std::string first = name;
  do {
    if (dir_pattern_match(exact, name)) return found(directory, name);
  } while (dir_next(&search, &name));
  return found(directory, first.c_str());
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
