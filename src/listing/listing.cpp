// The listing of the documents of the sections, in sorted columns.
#include "listing.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "arena.h"
#include "column_layout.h"
#include "display_width.h"
#include "document_names.h"
#include "files.h"
#include "output.h"
#include "terminal.h"
#include "util.h"

namespace {

// Memory for the names of one directory pass, given back with the pass: the
// search goes through many sections and keeps none of them. Without one, a
// pass keeps its names in the arena, as the listing's own passes do.
class PassMemory {
 public:
  void* get(size_t size) {
    size = (size + alignof(void*) - 1) & ~(alignof(void*) - 1);
    if (size > left_) {
      size_t block = std::max(size, kSmallestBlock);
      blocks_.emplace_back(new char[block]);
      next_ = blocks_.back().get();
      left_ = block;
    }
    char* p = next_;
    next_ += size;
    left_ -= size;
    return p;
  }

 private:
  static constexpr size_t kSmallestBlock = 16 << 10;  // one that holds many names
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  size_t left_ = 0;
};

void* take(PassMemory* memory, size_t size) {
  return memory ? memory->get(size) : arena_alloc(size);
}

NameNode* take_node(PassMemory* memory, char* text) {
  if (!memory) return new_node(text);
  NameNode* node = static_cast<NameNode*>(memory->get(sizeof(NameNode)));
  node->text = text;
  node->next = nullptr;
  return node;
}

// Appends the entry text of a found file name behind `last`.
NameNode* add_name(NameNode* last, const char* file_name, size_t suffix_length,
                   PassMemory* memory) {
  size_t kept = entry_length(strlen(file_name), suffix_length);
  last->next =
      take_node(memory, lower_copy(static_cast<char*>(take(memory, kept + 1)), file_name, kept));
  return last->next;
}

// Appends a copy of the file name behind the last node of a file list.
void append_file(NameNode** last_file, const char* name, PassMemory* memory) {
  size_t size = strlen(name) + 1;
  char* copy = static_cast<char*>(take(memory, size));
  memcpy(copy, name, size);
  (*last_file)->next = take_node(memory, copy);
  *last_file = (*last_file)->next;
}

// Marks the first text of each initial upper case; `texts` is sorted.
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

// The entry texts sorted, with the first of each initial marked upper case.
char** sort_names(NameNode* first, int count) {
  char** texts = static_cast<char**>(xmalloc(sizeof(char*) * count));
  int i = 0;
  for (NameNode* node = first; node && i < count; node = node->next) texts[i++] = node->text;
  std::sort(texts, texts + count,
            [](const char* a, const char* b) { return compare_names(a, b) < 0; });
  mark_index_letters(texts, count);
  return texts;
}

// The documents of `directory` matching `pattern`, in directory order: their
// entry texts behind `head` and, unless `files` is null, their file names
// behind `files`, node for node. Returns the count. `*yielded` tells whether
// the search found any name at all, names the listing skips included.
int collect_section(const char* directory, const char* pattern, size_t suffix_length,
                    NameNode* head, NameNode* files, bool* yielded,
                    PassMemory* memory = nullptr) {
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
      last = add_name(last, name, suffix_length, memory);
      n++;
      if (files) append_file(&last_file, name, memory);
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
    if (!entries.insert(entry_text(file.c_str(), kept, suffix_length)).second) continue;
    last = add_name(last, file.substr(0, kept).c_str(), suffix_length, memory);
    n++;
    if (files) append_file(&last_file, file.c_str(), memory);
  }
  return n;
}

// One document of a section: its entry text as the listing shows it, before
// any index letter is marked, and the name of the file it came from.
struct SectionEntry {
  char* text;
  const char* file;
};

// The documents of a section with their files, sorted by entry text (equal
// texts by file name), their texts in `memory`.
std::vector<SectionEntry> section_entries(const char* directory, const char* pattern,
                                          size_t suffix_length, bool* found_any = nullptr,
                                          PassMemory* memory = nullptr) {
  NameNode head, files;
  bool yielded;
  int n = collect_section(directory, pattern, suffix_length, &head, &files, &yielded, memory);
  if (found_any) *found_any = yielded;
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

// Writes one cell of `length` bytes that fill `columns` columns: its text,
// padded to `field` columns, or ending the line. Plain cells, nearly all of
// a large section, are copied without formatting.
void write_cell(const char* cell, int length, int columns, int field, bool line_end,
                bool colour) {
  static const char kBlanks[] = "                ";
  static const int kMostBlanks = sizeof kBlanks - 1;
  if (colour && cell[0] >= 'A' && cell[0] <= 'Z') {
    xputs(kIndexHighlight);
    xwrite(cell, 1);
    xputs(kHighlightEnd);
    xwrite(cell + 1, static_cast<size_t>(length - 1));
  } else {
    xwrite(cell, static_cast<size_t>(length));
  }
  if (line_end) {
    xputs("\n");
    return;
  }
  for (int blanks = field - columns; blanks > 0; blanks -= kMostBlanks)
    xputs(kBlanks + kMostBlanks - std::min(blanks, kMostBlanks));
}

// Writes sorted entries, as they are shown, in the layout's columns, which
// run down the rows.
void print_columns(const char* const* texts, const ColumnLayout& layout,
                   const ListingStyle& style) {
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
        int columns = style.utf8 ? static_cast<int>(text_columns(cell, length, true)) : length;
        bool line_end = c + 1 == block.columns || (layout.fitted && k + block.rows >= block.count);
        write_cell(cell, length, columns, std::max(block.widths[c], columns + 1), line_end,
                   style.colour);
        if (line_end) break;
      }
    }
  }
}

// Lists one section; returns how many entries it listed.
int list_section(int number, const char* directory, const char* pattern,
                 const ListingStyle& style) {
  bool any;
  NameNode head;
  int n = collect_section(directory, pattern, style.suffix_length, &head, nullptr, &any);
  if (any || style.verbose) xputs(section_header(number, directory, n, style).c_str());
  if (n > 0) list_entries(head.next, n, style);
  flush_output();
  return n;
}

// Said on a terminal only, where a user reads it: the listing's own output
// stays as it is, whatever reads it.
void note_nothing_listed(const SectionList& sections, SectionRange range, const char* pattern) {
  std::string note = terminal_safe(pattern) + " : no document matched\n";
  for (int i = range.first; i <= range.last; i++)
    if (!path_exists(sections.dirs[i - 1]))
      note += terminal_safe(sections.dirs[i - 1]) + " : directory not found\n";
  put_error(note);
}

// Whatever a terminal would take as a control, C1 included as the locale
// encodes it: terminal_safe's own rule.
bool has_control_byte(const std::string& text) { return holds_control(text.data(), text.size()); }

// A section's entries as documents with their paths; with `bare` those that
// hold a control are left out.
void add_documents(const char* directory, const std::vector<SectionEntry>& entries, bool bare,
                   std::vector<ListedDocument>* documents) {
  for (const SectionEntry& e : entries) {
    std::string path = std::string(directory) + path_separator + e.file;
    if (bare && (has_control_byte(e.text) || has_control_byte(path))) continue;
    documents->push_back({e.text, std::move(path)});
  }
}

}  // namespace

void list_entries(NameNode* first, int count, const ListingStyle& style) {
  char** texts = sort_names(first, count);
  // On a terminal the cells are laid out as they are shown, control bytes
  // as "?", so that their widths are those the terminal gives them.
  std::vector<std::string> shown;
  std::vector<const char*> cells(texts, texts + count);
  if (style.terminal) {
    shown.reserve(count);
    for (int i = 0; i < count; i++) cells[i] = shown.emplace_back(terminal_safe(texts[i])).c_str();
  }
  print_columns(cells.data(), column_layout(cells.data(), count, style.width, style.utf8), style);
  free(texts);
}

void list_sections(const SectionList& sections, int section, const char* pattern,
                   const ListingStyle& style) {
  SectionRange range = sections_covered(sections, section);
  int listed = 0;
  for (int i = range.first; i <= range.last; i++)
    listed += list_section(i, sections.dirs[i - 1], pattern, style);
  if (listed == 0 && stderr_is_terminal()) note_nothing_listed(sections, range, pattern);
}

std::vector<ListedDocument> listed_documents(const SectionList& sections, int section,
                                             const char* pattern, size_t suffix_length,
                                             bool bare) {
  std::vector<ListedDocument> documents;
  SectionRange range = sections_covered(sections, section);
  for (int i = range.first; i <= range.last; i++) {
    const char* directory = sections.dirs[i - 1];
    add_documents(directory, section_entries(directory, pattern, suffix_length), bare, &documents);
  }
  return documents;
}

std::vector<ListedSection> listed_sections(const SectionList& sections, int section,
                                           const char* pattern, size_t suffix_length,
                                           bool bare) {
  std::vector<ListedSection> listed;
  SectionRange range = sections_covered(sections, section);
  for (int i = range.first; i <= range.last; i++)
    listed.push_back(listed_section(sections, i, pattern, suffix_length, bare));
  return listed;
}

ListedSection listed_section(const SectionList& sections, int number, const char* pattern,
                             size_t suffix_length, bool bare) {
  ListedSection s;
  s.number = number;
  s.directory = sections.dirs[number - 1];
  // The names go with the section, not into the arena: the search goes
  // through many sections and keeps none.
  auto memory = std::make_shared<PassMemory>();
  s.names = memory;
  std::vector<SectionEntry> entries =
      section_entries(s.directory, pattern, suffix_length, &s.yielded, memory.get());
  s.documents.reserve(entries.size());
  add_documents(s.directory, entries, bare, &s.documents);
  return s;
}

bool shows_header(const ListedSection& s, const ListingStyle& style) {
  return s.yielded || style.verbose;
}

std::string section_header(int number, const char* directory, int count,
                           const ListingStyle& style) {
  std::string header = "\n[SECTION " + std::to_string(number);
  if (!style.short_headers)
    header += ": " + output_text(base_name(directory), style.terminal);
  return header + " (" + std::to_string(count) + ")]\n";
}

void list_bare(const SectionList& sections, int section, const char* pattern,
               const ListingStyle& style) {
  for (const ListedDocument& d :
       listed_documents(sections, section, pattern, style.suffix_length, true)) {
    xputs(d.text);
    xputs("\t");
    xputs(d.path.c_str());
    xputs("\n");
  }
  flush_output();
}
