// The listing of the documents of the sections, in sorted columns.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "column_layout.h"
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

int entry_length(const char* file_name) {
  int length = static_cast<int>(strlen(file_name));
  // A name shorter than the suffix (the pattern "*.*" takes every name) has
  // no suffix to take off: its entry is the whole name.
  return length >= suffix_len ? length - suffix_len : length;
}

NameNode* add_name(NameNode* last, const char* file_name) {
  int kept = entry_length(file_name);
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
    int kept = entry_length(name.c_str());
    text.resize(kept + 1);
    if (!entries.insert(lower_copy(text.data(), name.c_str(), kept)).second) continue;
    *last = add_name(*last, name.c_str());
    added++;
  }
  return added;
}

int list_section(int number, const char* directory, const char* pattern) {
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
    return 0;
  }

  char** texts = sort_names(head.next, n);
  print_columns(texts, column_layout(texts, n, screen_width));
  xflush();
  free(texts);
  return n;
}

// Writes one cell of `length` bytes: its text, padded to `field` columns, or
// ending the line. Plain cells, nearly all of a large section, are copied
// without formatting.
static void write_cell(const char* cell, int length, int field, bool line_end) {
  static const char kBlanks[] = "                ";
  static const int kMostBlanks = sizeof kBlanks - 1;
  if (cell[0] >= 'A' && cell[0] <= 'Z') {
    if (line_end)
      xprintf(index_last_format, cell[0], cell + 1);
    else
      xprintf(index_format, cell[0], field - 1, cell + 1);
    return;
  }
  xputs(cell);
  if (line_end) {
    xputs("\n");
    return;
  }
  for (int blanks = field - length; blanks > 0; blanks -= kMostBlanks)
    xputs(kBlanks + kMostBlanks - std::min(blanks, kMostBlanks));
}

void print_columns(char** texts, const ColumnLayout& layout) {
  for (const ColumnBlock& block : layout.blocks) {
    for (int r = 0; r < block.rows; r++) {
      for (int c = 0; c < block.columns; c++) {
        int k = r + c * block.rows;
        if (k >= block.count) {
          xputs("\n");
          break;
        }
        const char* cell = texts[block.first + k];
        int length = static_cast<int>(strlen(cell));
        bool line_end = c + 1 == block.columns || (layout.fitted && k + block.rows >= block.count);
        write_cell(cell, length, std::max(block.widths[c], length + 1), line_end);
        if (line_end) break;
      }
    }
  }
}

// Said on a terminal only, where a user reads it: the listing's own output
// stays as it is, whatever reads it.
static void note_nothing_listed(char** sections, int first, int last, const char* pattern) {
  fprintf(stderr, "%s : no document matched\n", terminal_safe(pattern).c_str());
  for (int i = first; i <= last; i++)
    if (!path_exists(sections[i - 1]))
      fprintf(stderr, "%s : directory not found\n", terminal_safe(sections[i - 1]).c_str());
}

void list_sections(char** sections, int16_t section, const char* pattern) {
  int first = section > 0 ? section : 1;
  int last = section > 0 ? section : section_count;
  int listed = 0;
  for (int i = first; i <= last; i++) listed += list_section(i, sections[i - 1], pattern);
  if (listed == 0 && stderr_is_terminal()) note_nothing_listed(sections, first, last, pattern);
}
