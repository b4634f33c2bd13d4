// The section path becomes the ordered list of section directories.
#include "section_list.h"

#include <string.h>

#include <string>

#include "arena.h"
#include "files.h"
#include "name_list.h"
#include "util.h"
#include "wildmatch.h"

// Expands a wildcard entry into one node per matching directory entry, in
// directory order. Returns the count; `*first` is set only when it is above 0.
static int expand_wild_entry(const char* entry, NameNode** first) {
  // The directory prefix is all up to the last part, on every system; the
  // rest is the pattern. Wildcards in the prefix are not expanded.
  size_t split = static_cast<size_t>(base_name(entry) - entry);
  std::string path(entry, split);
  const char* pattern = entry + split;

  DirSearch search;
  const char* name;
  if (!dir_first(&search, path + "*.*", kSearchDirs, &name)) return 0;

  NameNode head = {nullptr, nullptr};
  NameNode* tail = &head;
  int count = 0;
  do {
    if (name[0] == '.' || match_entry(pattern, name) != 0) continue;
    path.resize(split);
    path += name;
    char* text = static_cast<char*>(arena_alloc(path.size() + 1));
    memcpy(text, path.c_str(), path.size() + 1);
    tail->next = new_node(text);
    tail = tail->next;
    count++;
  } while (dir_next(&search, &name));
  if (count > 0) *first = head.next;
  return count;
}

// Entries are separated by runs of semicolons and spaces.
static const char kSeparators[] = "; ";

// Loops rather than strspn and its kin: a copy runs nothing else from the
// part of the C library that holds them, whose pages it then never maps.
static char* skip_in(char* s, const char* set) {
  while (*s && strchr(set, *s)) s++;
  return s;
}
static char* skip_not_in(char* s, const char* set) {
  while (*s && !strchr(set, *s)) s++;
  return s;
}

SectionList build_section_list(const char* text) {
  size_t length = strlen(text);
  char* copy = static_cast<char*>(arena_alloc(length + 1));
  memcpy(copy, text, length + 1);

  NameNode head = {nullptr, nullptr};
  NameNode* tail = &head;
  int total = 0;
  for (char* p = skip_in(copy, kSeparators); *p; p = skip_in(p, kSeparators)) {
    char* entry = p;
    p = skip_not_in(p, kSeparators);
    if (*p) *p++ = '\0';
    if (*skip_not_in(entry, "*?[]")) {
      NameNode* hits;
      int count = expand_wild_entry(entry, &hits);
      if (count > 0) {
        sort_node_texts(hits, count);
        tail->next = hits;
        tail = list_tail(hits);
        total += count;
      }
    } else {
      tail->next = new_node(entry);
      tail = tail->next;
      total++;
    }
  }

  SectionList list;
  list.dirs = static_cast<char**>(arena_alloc(sizeof(char*) * total));
  list.count = total;
  int i = 0;
  for (NameNode* node = head.next; node; node = node->next) list.dirs[i++] = node->text;
  return list;
}

std::vector<std::string> section_path_entries(const char* text) {
  std::vector<std::string> entries;
  std::string copy = text;
  for (char* p = skip_in(&copy[0], kSeparators); *p; p = skip_in(p, kSeparators)) {
    char* entry = p;
    p = skip_not_in(p, kSeparators);
    entries.emplace_back(entry, static_cast<size_t>(p - entry));
  }
  return entries;
}
