// The listing of the documents of the sections, in sorted columns.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <unordered_set>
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

char** sort_names(NameNode* first, int count) {
  char** texts = static_cast<char**>(smalloc(sizeof(char*) * count));
  int i = 0;
  for (NameNode* node = first; node && i < count; node = node->next) texts[i++] = node->text;
  std::sort(texts, texts + count,
            [](const char* a, const char* b) { return compare_names(a, b) < 0; });
  char previous = 0;
  for (i = 0; i < count; i++) {
    char c = texts[i][0];
    if (c != previous) {
      previous = c;
      if (c >= 'a' && c <= 'z') texts[i][0] = c - ('a' - 'A');
    }
  }
  return texts;
}

// Adds the documents found only in compressed form behind the entry list;
// one stored both ways, or compressed in two formats, is listed once.
static int add_compressed(NameNode** last, NameNode* first,
                          const std::vector<std::string>& compressed) {
  if (compressed.empty()) return 0;
  std::unordered_set<std::string> entries;
  for (NameNode* node = first; node; node = node->next) entries.insert(node->text);
  int added = 0;
  std::vector<char> text;
  for (const std::string& name : compressed) {
    int length = static_cast<int>(name.size());
    int kept = length >= suffix_len ? length - suffix_len : length;
    text.resize(kept + 1);
    if (!entries.insert(lower_copy(text.data(), name.c_str(), kept)).second) continue;
    *last = add_name(*last, name.c_str());
    added++;
  }
  return added;
}

void list_section(int number, const char* directory, const char* pattern) {
  std::string text = std::string(directory) + path_separator + document_search_pattern(pattern);
  DirSearch search;
  const char* name;
  bool any = false;
  NameNode head = {nullptr, nullptr};
  NameNode* last = &head;
  int n = 0;
  std::vector<std::string> compressed;  // names without their extension
  if (dir_first(&search, text, kSearchFiles, &name)) {
    do {
      size_t kept;
      NameForm form = document_name_form(pattern, name, &kept);
      if (form == NameForm::none) continue;
      any = true;
      if (name[0] == '.') continue;
      if (form == NameForm::compressed) {
        compressed.emplace_back(name, kept);
        continue;
      }
      last = add_name(last, name);
      n++;
    } while (dir_next(&search, &name));
  }
  n += add_compressed(&last, head.next, compressed);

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
