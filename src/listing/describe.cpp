// The description listing: each document read as far as its description
// (a manual page's NAME line, or the first line that holds a letter or
// digit), on the ordered writer's threads, so that the lines come out in
// the listing's order whatever thread reads which.
#include "describe.h"

#include <string.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "description.h"
#include "display_width.h"
#include "ordered_writer.h"
#include "output.h"
#include "phrase.h"
#include "section_documents.h"
#include "terminal.h"

namespace {

const size_t kNameColumn = 24;  // the widest the names' column grows

// What a description job needs to know, the same for every document.
struct Describe {
  const ListingStyle* style = nullptr;
  bool bare = false;
  Phrase phrase;
  size_t column = 0;  // where the descriptions begin, in columns
  bool err_tty = false;
};

// The columns that the names take before their descriptions: the longest
// name and two blanks, at most kNameColumn.
size_t name_column(const Describe& d, const std::vector<const ListedDocument*>& documents) {
  size_t longest = 0;
  for (const ListedDocument* doc : documents) {
    std::string shown = output_text(doc->text, d.style->terminal);
    longest = std::max(longest, text_columns(shown.data(), shown.size(), d.style->utf8));
  }
  return std::min(longest + 2, kNameColumn);
}

// "NAME  DESCRIPTION", cut to the width on a terminal.
std::string described_line(const Describe& d, const ListedDocument& doc,
                           const std::string& description) {
  const ListingStyle& style = *d.style;
  std::string line = output_text(doc.text, style.terminal);
  if (!description.empty()) {
    size_t columns = text_columns(line.data(), line.size(), style.utf8);
    line.append(columns + 2 < d.column ? d.column - columns : 2, ' ');
    // A tab would move the terminal's column past what the cut counts.
    line += style.terminal
                ? terminal_safe_for(description.data(), description.size(), style.utf8, '?', ' ')
                : description;
  }
  if (style.terminal && style.width > 0)
    line.resize(fit_columns(line.data(), line.size(), static_cast<size_t>(style.width),
                            style.utf8));
  line += '\n';
  return line;
}

// "NAME TAB PATH TAB DESCRIPTION": a tab or control byte of the description
// would break the fields or the line, so each is a blank; the name and the
// path hold none, since the names listing leaves such documents out.
std::string bare_line(const Describe& d, const ListedDocument& doc,
                      const std::string& description) {
  return std::string(doc.text) + "\t" + doc.path + "\t" +
         terminal_safe_for(description.data(), description.size(), d.style->utf8, ' ', ' ') +
         "\n";
}

std::string line_for(const Describe& d, const ListedDocument& doc, const std::string& description) {
  return d.bare ? bare_line(d, doc, description) : described_line(d, doc, description);
}

// Reads a document's description; a failure is reported with the batch.
std::string description_of(const Describe& d, const ListedDocument& doc, BatchOutput* out) {
  std::string description;
  if (const char* error = read_description(doc.path.c_str(), &description)) {
    out->errors += output_text(doc.path.data(), doc.path.size(), d.err_tty);
    out->errors += std::string(" : ") + error + "\n";
  }
  return description;
}

// One entry of the work: a section's header, or one of its documents.
struct Item {
  const ListedSection* section;
  const ListedDocument* document;  // null for the header
};

void run_items(size_t count, const std::function<void(size_t, BatchOutput*)>& one) {
  flush_output();  // the verbose reports come first
  // Batches of up to 256 items: a description takes a few microseconds, and
  // a thread held up on a busy machine would stop the others at the
  // writer's window sooner with smaller ones.
  run_items_in_order(count, 256, one);
}

// Without a phrase every document is listed, so that its line can be
// written as soon as it is read.
bool describe_all(const Describe& d, const std::vector<ListedSection>& sections) {
  std::vector<Item> items;
  std::vector<const ListedDocument*> documents;
  for (const ListedSection& s : sections) {
    if (!d.bare && shows_header(s, *d.style)) items.push_back({&s, nullptr});
    for (const ListedDocument& doc : s.documents) {
      items.push_back({&s, &doc});
      documents.push_back(&doc);
    }
  }
  Describe with_column = d;
  with_column.column = name_column(d, documents);
  run_items(items.size(), [&](size_t i, BatchOutput* out) {
    const Item& item = items[i];
    if (!item.document) {
      const ListedSection& s = *item.section;
      batch_write(out, section_header(s.number, s.directory,
                                      static_cast<int>(s.documents.size()), *d.style));
      return;
    }
    batch_write(out, line_for(with_column, *item.document,
                              description_of(with_column, *item.document, out)));
  });
  return !documents.empty();
}

// With a phrase a section's header counts the documents that hold it, so
// that all are read before any line is written.
bool describe_matching(const Describe& d, const std::vector<ListedSection>& sections) {
  std::vector<const ListedDocument*> documents;
  for (const ListedSection& s : sections)
    for (const ListedDocument& doc : s.documents) documents.push_back(&doc);
  std::vector<std::string> descriptions(documents.size());
  std::vector<char> matched(documents.size());
  if (!d.phrase.in_no_line) {
    run_items(documents.size(), [&](size_t i, BatchOutput* out) {
      const ListedDocument& doc = *documents[i];
      std::string description = description_of(d, doc, out);
      if (holds_phrase(d.phrase, doc.text, strlen(doc.text)) ||
          holds_phrase(d.phrase, description.data(), description.size())) {
        matched[i] = 1;
        descriptions[i] = std::move(description);
      }
    });
  }

  std::vector<const ListedDocument*> shown;
  for (size_t i = 0; i < documents.size(); i++)
    if (matched[i]) shown.push_back(documents[i]);
  Describe with_column = d;
  with_column.column = name_column(d, shown);
  size_t i = 0;
  for (const ListedSection& s : sections) {
    size_t first = i, count = 0;
    for (size_t k = 0; k < s.documents.size(); k++) count += matched[first + k];
    if (!d.bare && (count > 0 || d.style->verbose))
      xputs(section_header(s.number, s.directory, static_cast<int>(count), *d.style).c_str());
    for (size_t k = 0; k < s.documents.size(); k++, i++)
      if (matched[i]) xputs(line_for(with_column, *documents[i], descriptions[i]).c_str());
  }
  flush_output();
  return !shown.empty();
}

}  // namespace

bool describe_sections(const SectionList& sections, int section, const char* pattern,
                       const char* phrase, bool bare, const ListingStyle& style) {
  Describe d;
  d.style = &style;
  d.bare = bare;
  d.err_tty = stderr_is_terminal();
  if (phrase) d.phrase = make_phrase(phrase);
  // The sections are listed on the threads too, each by one, in place of
  // one directory after another before the first document is read.
  SectionRange range = sections_covered(sections, section);
  std::vector<ListedSection> listed(static_cast<size_t>(range.last - range.first + 1));
  run_in_order(listed.size(), pool_threads(), [&](size_t i, size_t, BatchOutput*) {
    listed[i] = listed_section(sections, range.first + static_cast<int>(i), pattern,
                               style.suffix_length, bare);
  });
  if (phrase) {
    // A search reads each file once, at its first place; the listing lists names.
    FilesTaken taken;
    for (ListedSection& s : listed) drop_files_taken(&s.documents, &taken);
    return describe_matching(d, listed);
  }
  bool any = describe_all(d, listed);
  // The names-only form stays as quiet as the names listing.
  if (!any && !bare) note_nothing_listed(sections, section, pattern);
  return any;
}
