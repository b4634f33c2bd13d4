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

std::string entry_text(const char* name, size_t kept) {
  std::string text(name, kept);
  text.resize(entry_length(text.c_str()));
  lower_copy(&text[0], text.c_str(), static_cast<int>(text.size()));
  return text;
}

NameNode* add_name(NameNode* last, const char* file_name) {
  int kept = entry_length(file_name);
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

// Appends a copy of the file name behind the last node of a file list.
static void append_file(NameNode** last_file, const char* name) {
  NameNode* node = static_cast<NameNode*>(xmalloc(sizeof(NameNode)));
  node->text = strcpy(static_cast<char*>(xmalloc(strlen(name) + 1)), name);
  node->next = nullptr;
  (*last_file)->next = node;
  *last_file = node;
}

int collect_section(const char* directory, const char* pattern, NameNode* head,
                    NameNode* files, bool* yielded) {
  std::string text = std::string(directory) + path_separator + document_search_pattern(pattern);
  DirSearch search;
  const char* name;
  head->next = nullptr;
  if (files) files->next = nullptr;
  *yielded = false;
  NameNode* last = head;
  NameNode* last_file = files;
  int n = 0;
  // Documents met in compressed form: the file name and the length of the
  // name without its compression extension.
  std::vector<std::pair<std::string, size_t>> compressed;
  if (dir_first(&search, text, kSearchFiles, &name)) {
    do {
      size_t kept;
      NameForm form = document_name_form(pattern, name, &kept);
      if (form == NameForm::none) continue;
      *yielded = true;
      if (name[0] == '.') continue;
      if (form == NameForm::compressed) {
        compressed.emplace_back(name, kept);
        continue;
      }
      last = add_name(last, name);
      n++;
      if (files) append_file(&last_file, name);
    } while (dir_next(&search, &name));
  }
  if (compressed.empty()) return n;

  // A document stored as it stands is read from that file; one compressed
  // in several formats from the file whose name sorts first.
  std::sort(compressed.begin(), compressed.end(), [](const auto& a, const auto& b) {
    return compare_names(a.first.c_str(), b.first.c_str()) < 0;
  });
  std::unordered_set<std::string> entries;
  for (NameNode* node = head->next; node; node = node->next) entries.insert(node->text);
  for (const auto& [file, kept] : compressed) {
    if (!entries.insert(entry_text(file.c_str(), kept)).second) continue;
    last = add_name(last, file.substr(0, kept).c_str());
    n++;
    if (files) append_file(&last_file, file.c_str());
  }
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

int list_section(int number, const char* directory, const char* pattern) {
  bool any;
  NameNode head;
  int n = collect_section(directory, pattern, &head, nullptr, &any);

  if (any || verbose_mode) {
    if (short_headers)
      xprintf("\n[SECTION %d (%d)]\n", number, n);
    else
      xprintf("\n[SECTION %d: %s (%d)]\n", number,
              output_text(base_name(directory), stdout_is_tty).c_str(), n);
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
        std::string shown;
        if (stdout_is_tty) cell = (shown = terminal_safe(cell)).c_str();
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

static bool has_control_byte(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

std::vector<ListedDocument> listed_documents(char** sections, int16_t section,
                                             const char* pattern, bool bare) {
  std::vector<ListedDocument> documents;
  int from = section > 0 ? section : 1;
  int to = section > 0 ? section : section_count;
  for (int i = from; i <= to; i++) {
    bool any;
    const char* directory = sections[i - 1];
    for (const SectionEntry& e : section_entries(directory, pattern, &any)) {
      std::string path = std::string(directory) + path_separator + e.file;
      if (bare && (has_control_byte(e.text) || has_control_byte(path))) continue;
      documents.push_back({e.text, std::move(path)});
    }
  }
  return documents;
}

void list_bare(char** sections, int16_t section, const char* pattern) {
  for (const ListedDocument& d : listed_documents(sections, section, pattern, true)) {
    xputs(d.text);
    xputs("\t");
    xputs(d.path.c_str());
    xputs("\n");
  }
  xflush();
}
