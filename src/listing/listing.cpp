// The listing of the documents of the sections, in sorted columns.
#include "listing.h"

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "column_layout.h"
#include "display_width.h"
#include "files.h"
#include "output.h"
#include "section_documents.h"
#include "terminal.h"
#include "util.h"

namespace {

// Marks the first text of each initial upper case; the documents are in the
// listing's order.
void mark_index_letters(std::vector<SectionDocument>* documents) {
  char previous = 0;
  for (SectionDocument& d : *documents) {
    char c = d.text[0];
    if (c != previous) {
      previous = c;
      if (c >= 'a' && c <= 'z') d.text[0] = c - ('a' - 'A');
    }
  }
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
  SectionDocuments s = section_documents(directory, pattern, style.suffix_length, NamesIn::arena,
                                         FileNames::dropped);
  int n = static_cast<int>(s.documents.size());
  if (s.yielded || style.verbose) xputs(section_header(number, directory, n, style).c_str());
  if (n > 0) list_entries(&s.documents, style);
  flush_output();
  return n;
}

}  // namespace

// Said on a terminal only: the listing's own output stays as it is,
// whatever reads it.
void note_nothing_listed(const SectionList& sections, int section, const char* pattern) {
  if (!stderr_is_terminal()) return;
  SectionRange range = sections_covered(sections, section);
  std::string note = terminal_safe(pattern) + " : no document matched\n";
  for (int i = range.first; i <= range.last; i++)
    if (!path_exists(sections.dirs[i - 1]))
      note += terminal_safe(sections.dirs[i - 1]) + " : directory not found\n";
  put_error(note);
}

void list_entries(std::vector<SectionDocument>* documents, const ListingStyle& style) {
  sort_listed(documents);
  mark_index_letters(documents);
  // On a terminal the cells are laid out as they are shown, control bytes
  // as "?", so that their widths are those the terminal gives them.
  int count = static_cast<int>(documents->size());
  std::vector<std::string> shown;
  std::vector<const char*> cells(documents->size());
  if (style.terminal) shown.reserve(documents->size());
  for (int i = 0; i < count; i++) {
    const char* text = (*documents)[i].text;
    cells[i] = style.terminal ? shown.emplace_back(terminal_safe(text)).c_str() : text;
  }
  print_columns(cells.data(), column_layout(cells.data(), count, style.width, style.utf8), style);
}

void list_sections(const SectionList& sections, int section, const char* pattern,
                   const ListingStyle& style) {
  SectionRange range = sections_covered(sections, section);
  int listed = 0;
  for (int i = range.first; i <= range.last; i++)
    listed += list_section(i, sections.dirs[i - 1], pattern, style);
  if (listed == 0) note_nothing_listed(sections, section, pattern);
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
    xputs(d.path);
    xputs("\n");
  }
  flush_output();
}
