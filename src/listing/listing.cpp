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

int collect_section(const char* directory, const char* pattern, NameNode* head,
                    NameNode* files, bool* yielded) {
  std::string text = std::string(directory) + path_separator + pattern;
  DirSearch search;
  const char* name;
  head->next = nullptr;
  if (files) files->next = nullptr;
  *yielded = dir_first(&search, text, kSearchFiles, &name);
  if (!*yielded) return 0;
  NameNode* last = head;
  NameNode* last_file = files;
  int n = 0;
  do {
    if (name[0] == '.') continue;
    last = add_name(last, name);
    n++;
    if (files) {
      NameNode* node = static_cast<NameNode*>(xmalloc(sizeof(NameNode)));
      node->text = strcpy(static_cast<char*>(xmalloc(strlen(name) + 1)), name);
      node->next = nullptr;
      last_file->next = node;
      last_file = node;
    }
  } while (dir_next(&search, &name));
  return n;
}

std::vector<SectionEntry> section_entries(const char* directory, const char* pattern,
                                          bool* yielded) {
  NameNode head, files;
  int n = collect_section(directory, pattern, &head, &files, yielded);
  std::vector<SectionEntry> entries;
  entries.reserve(n);
  for (NameNode *e = head.next, *f = files.next; e && f; e = e->next, f = f->next)
    entries.push_back({e->text, f->text});
  // Equal texts are ordered by their files, so that whoever shows the files
  // shows them in the same order whatever the directory's.
  std::sort(entries.begin(), entries.end(), [](const SectionEntry& x, const SectionEntry& y) {
    int order = compare_names(x.text, y.text);
    return order != 0 ? order < 0 : compare_names(x.file, y.file) < 0;
  });
  return entries;
}

void list_section(int number, const char* directory, const char* pattern) {
  bool any;
  NameNode head;
  int n = collect_section(directory, pattern, &head, nullptr, &any);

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

  char** texts = sort_names(head.next, n);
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
