// The listing of the documents of the sections, in sorted columns.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver.h"
#include "listing.h"
#include "platform.h"

char* lower_copy(char* dest, const char* src, int count) {
  for (int i = 0; i < count; i++) {
    char c = src[i];
    dest[i] = c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  }
  dest[count] = '\0';
  return dest;
}

NameNode* add_name(NameNode* last, const char* file_name) {
  int length = static_cast<int>(strlen(file_name));
  // A name shorter than the suffix (the pattern "*.*" takes every name) has
  // no suffix to take off: its entry is the whole name.
  int kept = length >= suffix_len ? length - suffix_len : length;
  NameNode* node = static_cast<NameNode*>(xmalloc(sizeof(NameNode)));
  node->next = nullptr;
  node->text = lower_copy(static_cast<char*>(xmalloc(kept + 1)), file_name, kept);
  last->next = node;
  return node;
}

void mark_index_letters(char** texts, int count) {
  char previous = 0;
  for (int i = 0; i < count; i++) {
    char c = texts[i][0];
    if (c != previous) {
      previous = c;
      if (c >= 'a' && c <= 'z') texts[i][0] = c - ('a' - 'A');
    }
  }
}

char** sort_names(NameNode* first, int count) {
  char** texts = static_cast<char**>(smalloc(sizeof(char*) * count));
  int i = 0;
  for (NameNode* node = first; node && i < count; node = node->next) texts[i++] = node->text;
  std::sort(texts, texts + count,
            [](const char* a, const char* b) { return compare_names(a, b) < 0; });
  mark_index_letters(texts, count);
  return texts;
}

std::vector<SectionEntry> section_entries(const char* directory, const char* pattern,
                                          bool* yielded) {
  std::string text = std::string(directory) + path_separator + pattern;
  DirSearch search;
  const char* name;
  std::vector<SectionEntry> entries;
  *yielded = dir_first(&search, text, kSearchFiles, &name);
  if (!*yielded) return entries;
  NameNode head = {nullptr, nullptr};
  NameNode* last = &head;
  do {
    if (name[0] == '.') continue;
    last = add_name(last, name);
    char* file = static_cast<char*>(xmalloc(strlen(name) + 1));
    entries.push_back({last->text, strcpy(file, name)});
  } while (dir_next(&search, &name));
  // Equal texts are ordered by their files, so that whoever shows the files
  // shows them in the same order whatever the directory's.
  std::sort(entries.begin(), entries.end(), [](const SectionEntry& a, const SectionEntry& b) {
    int order = compare_names(a.text, b.text);
    return order != 0 ? order < 0 : compare_names(a.file, b.file) < 0;
  });
  return entries;
}

void list_section(int number, const char* directory, const char* pattern) {
  bool any;
  std::vector<SectionEntry> entries = section_entries(directory, pattern, &any);
  int n = static_cast<int>(entries.size());

  if (any || verbose_mode) {
    if (short_headers)
      xprintf("\n[SECTION %d (%d)]\n", number, n);
    else
      xprintf("\n[SECTION %d: %s (%d)]\n", number, base_name(directory), n);
  }
  if (n == 0) {
    xflush();
    return;
  }

  char** texts = static_cast<char**>(smalloc(sizeof(char*) * n));
  for (int i = 0; i < n; i++) texts[i] = entries[i].text;
  mark_index_letters(texts, n);
  print_columns(texts, n);
  xflush();
  free(texts);
}

void print_columns(char** texts, int n) {
  int rows = (n + 7) / 8;
  int columns = (n + rows - 1) / rows;
  for (int r = 0; r < rows; r++) {
    for (int c = 1; c <= columns; c++) {
      int i = r + (c - 1) * rows;
      if (i >= n) {
        xputs("\n");
        break;
      }
      const char* cell = texts[i];
      bool last_column = c == columns;
      if (cell[0] >= 'A' && cell[0] <= 'Z')
        xprintf(last_column ? index_last_format : index_format, cell[0], cell + 1);
      else
        xprintf(last_column ? "%s\n" : "%-10s", cell);
    }
  }
}

void list_sections(char** sections, int16_t section, const char* pattern) {
  if (section > 0) {
    list_section(section, sections[section - 1], pattern);
    return;
  }
  for (int i = 1; i <= section_count; i++) list_section(i, sections[i - 1], pattern);
}

static bool has_control_byte(const char* text) {
  for (const char* p = text; *p; p++)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return true;
  return false;
}

void list_bare(char** sections, int16_t section, const char* pattern) {
  int from = section > 0 ? section : 1;
  int to = section > 0 ? section : section_count;
  for (int i = from; i <= to; i++) {
    bool any;
    const char* directory = sections[i - 1];
    for (const SectionEntry& e : section_entries(directory, pattern, &any)) {
      std::string path = std::string(directory) + path_separator + e.file;
      // A control byte could fake a line of its own, and no one types it.
      if (has_control_byte(e.text) || has_control_byte(path.c_str())) continue;
      xputs(e.text);
      xputs("\t");
      xputs(path.c_str());
      xputs("\n");
    }
    xflush();
  }
}
