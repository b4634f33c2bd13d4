// The description listing: each document read as far as its description
// (a manual page's NAME line, or the first line that holds a letter or
// digit), on the ordered writer's threads, so that the lines come out in
// the listing's order whatever thread reads which.
#include "describe.h"

#include <string.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "description.h"
#include "display_width.h"
#include "document_names.h"
#include "files.h"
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
  if (const char* error = read_description(doc.path, &description)) {
    out->errors += output_text(doc.path, d.err_tty);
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

// What reading a file that a pass met found: whether the document's entry
// text or description holds the phrase, the description when one does, and
// what went wrong.
struct Reading {
  MetFile file;
  bool matched = false;
  const char* error = nullptr;
  std::string description;
};

// A section as its pass goes and its files are read.
struct WalkedSection {
  int number = 0;
  std::shared_ptr<SectionPass> pass;
  bool passed = false;      // the pass has read its directory to the end
  size_t batches_left = 0;  // batches of its files not yet read
  HeldDirectory directory;  // held while its files are read
  UnorderedSection found;       // once the pass has ended
  std::vector<ListedDocument> shown;  // once all is read: those with a line or a message
};

// Files met one after another by one section's pass, read by one thread.
struct MetBatch {
  WalkedSection* section;
  std::vector<Reading> readings;
};

// The description search as it goes: the sections in their order, and the
// batches made of what their passes met, in the order made. The batches
// and the counts are reached under the lock.
struct DescribeWalk {
  const Describe* d;
  const SectionList* sections;
  const char* pattern;
  std::mutex mutex;
  std::deque<WalkedSection> walked;
  std::deque<MetBatch> batches;
};

// Files a batch: enough that a thread meets the others seldom, few enough
// that every thread has work soon after the first pass starts.
const size_t kFilesInBatch = 64;

void release_when_read(WalkedSection* section) {
  if (section->passed && section->batches_left == 0) release_directory(&section->directory);
}

void add_batch(DescribeWalk* w, const PublishBatches& publish, MetBatch batch) {
  size_t known;
  {
    std::lock_guard<std::mutex> lock(w->mutex);
    batch.section->batches_left++;
    w->batches.push_back(std::move(batch));
    known = w->batches.size();
  }
  publish(known);
}

// The sections' passes one after another, each file met handed to the
// threads in a batch with those met just before it, then the thread reads
// too. An ended pass leaves its documents unsorted: only the few that the
// readings pick are put in the listing's order, once all is read.
void find_files(DescribeWalk* w, SectionRange range, const PublishBatches& publish) {
  for (int number = range.first; number <= range.last; number++) {
    const char* directory = w->sections->dirs[number - 1];
    {
      std::lock_guard<std::mutex> lock(w->mutex);
      w->walked.emplace_back();
    }
    WalkedSection* section = &w->walked.back();
    section->number = number;
    section->pass =
        start_section_pass(directory, w->pattern, w->d->style->suffix_length, NamesIn::pass);
    hold_directory(&section->directory, directory);
    bool going = true;
    while (going) {
      std::vector<MetFile> met;
      going = section_pass_step(section->pass.get(), kFilesInBatch,
                                w->d->phrase.in_no_line ? nullptr : &met);
      if (met.empty()) continue;
      std::vector<Reading> readings(met.size());
      for (size_t i = 0; i < met.size(); i++) readings[i].file = met[i];
      add_batch(w, publish, {section, std::move(readings)});
    }
    {
      std::lock_guard<std::mutex> lock(w->mutex);
      section->passed = true;
      release_when_read(section);
    }
    section->found = unordered_section_from(*w->sections, number, section->pass.get(), w->d->bare);
    section->pass.reset();
  }
}

void read_batch(DescribeWalk* w, size_t index) {
  MetBatch* batch;
  {
    std::lock_guard<std::mutex> lock(w->mutex);
    batch = &w->batches[index];
  }
  WalkedSection* section = batch->section;
  const Describe& d = *w->d;
  for (Reading& r : batch->readings) {
    // The entry text is the name's start, which the phrase matches in
    // either case.
    bool name_holds =
        holds_phrase(d.phrase, r.file.name, entry_length(r.file.kept, d.style->suffix_length));
    auto wanted = [&](const std::string& description) {
      return name_holds || holds_phrase(d.phrase, description.data(), description.size());
    };
    r.error = read_wanted_description(section->directory, r.file.name, wanted, &r.description,
                                      &r.matched);
    if (!r.matched) r.description = std::string();
  }
  std::lock_guard<std::mutex> lock(w->mutex);
  section->batches_left--;
  release_when_read(section);
}

// With a phrase a section's header counts the documents that hold it, so
// that all are read before any line is written. The reading starts with
// the first files each pass meets, before the pass has ended: where a
// better copy of a document turns up later, or a file is met again
// through a link, what was read is left unused.
bool describe_matching(const Describe& d, const SectionList& sections, int section,
                       const char* pattern) {
  DescribeWalk w;
  w.d = &d;
  w.sections = &sections;
  w.pattern = pattern;
  SectionRange range = sections_covered(sections, section);
  flush_output();  // the verbose reports come first
  run_in_order_as_found(
      file_threads(),
      [&](const PublishBatches& publish) { find_files(&w, range, publish); },
      [&](size_t index, size_t, BatchOutput*) { read_batch(&w, index); });

  // Each section's readings by the number under which its pass met their
  // files.
  std::vector<std::vector<const Reading*>> by_number(w.walked.size());
  for (const MetBatch& batch : w.batches) {
    size_t k = static_cast<size_t>(batch.section->number - range.first);
    for (const Reading& r : batch.readings) {
      if (by_number[k].size() <= r.file.number) by_number[k].resize(r.file.number + 1);
      by_number[k][r.file.number] = &r;
    }
  }
  // Only the documents with a line or a message are listed, a file once at
  // its first place in the listing's order.
  FilesTaken taken;
  std::vector<const ListedDocument*> shown;
  std::vector<const Reading*> readings;  // of each shown document
  std::vector<size_t> counts(w.walked.size());  // of the documents shown, a section
  std::string errors;
  for (size_t k = 0; k < w.walked.size(); k++) {
    WalkedSection& walked = w.walked[k];
    const std::vector<const Reading*>& numbered = by_number[k];
    auto reading_of = [&](unsigned met) { return met < numbered.size() ? numbered[met] : nullptr; };
    walked.shown = picked_documents(
        &walked.found,
        [&](const UnorderedDocument& doc) {
          const Reading* r = reading_of(doc.met);
          return r && (r->matched || r->error);
        },
        &taken);
    for (const ListedDocument& doc : walked.shown) {
      const Reading* r = reading_of(doc.met);
      if (r->error) errors += output_text(doc.path, d.err_tty) + " : " + r->error + "\n";
      if (!r->matched) continue;
      shown.push_back(&doc);
      readings.push_back(r);
      counts[k]++;
    }
  }
  if (!errors.empty()) put_error(errors);

  Describe with_column = d;
  with_column.column = name_column(d, shown);
  size_t i = 0;
  for (size_t k = 0; k < w.walked.size(); k++) {
    const UnorderedSection& s = w.walked[k].found;
    if (!d.bare && (counts[k] > 0 || d.style->verbose))
      xputs(section_header(s.number, s.directory, static_cast<int>(counts[k]), *d.style).c_str());
    for (size_t n = 0; n < counts[k]; n++, i++)
      xputs(line_for(with_column, *shown[i], readings[i]->description).c_str());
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
  if (phrase) return describe_matching(d, sections, section, pattern);
  // The sections are listed on the threads too, each by one, in place of
  // one directory after another before the first document is read.
  SectionRange range = sections_covered(sections, section);
  std::vector<ListedSection> listed(static_cast<size_t>(range.last - range.first + 1));
  run_in_order(listed.size(), pool_threads(), [&](size_t i, size_t, BatchOutput*) {
    listed[i] = listed_section(sections, range.first + static_cast<int>(i), pattern,
                               style.suffix_length, bare);
  });
  bool any = describe_all(d, listed);
  // The names-only form stays as quiet as the names listing.
  if (!any && !bare) note_nothing_listed(sections, section, pattern);
  return any;
}
