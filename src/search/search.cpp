// The full-text search: documents scanned by the line scanner on the
// ordered writer's pool of threads, each line that holds the phrase printed
// as PATH:LINE:TEXT.
#include "search.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "document_batches.h"
#include "line_scanner.h"
#include "ordered_writer.h"
#include "output.h"
#include "phrase.h"
#include "section_documents.h"
#include "terminal.h"

namespace {

using Job = ListedDocument;

struct Search {
  Phrase phrase;
  bool tty = false;
  bool colour = false;
  bool names_only = false;
  bool err_tty = false;
  // The locale's encoding, found once by the driver before any thread
  // starts (finding it sets the locale for a moment).
  bool utf8 = false;
  std::atomic<bool> matched{false};
};

// A path as it may go to standard output.
std::string shown(const Search& s, const char* text, size_t length) {
  return s.tty ? terminal_safe_for(text, length, s.utf8) : std::string(text, length);
}

// A line's text as it may go to standard output: the terminal lays out its
// tabs, as it would for the document itself.
std::string shown_text(const Search& s, const char* text, size_t length) {
  return s.tty ? terminal_safe_for(text, length, s.utf8, '?', '\t') : std::string(text, length);
}

// Prints text of a line, the phrase highlighted where colour is wanted.
// Unless `final`, a few bytes at the end are left for the caller to hand in
// again with what follows: up to phrase-length - 1, since a match may begin
// there, and on a terminal the start of a control the part's end cut off.
// Returns how many bytes were taken.
size_t put_hit_text(const Search* search, BatchOutput* o, const char* raw, const char* folded,
                    size_t length, bool final) {
  const Search& s = *search;
  if (!s.tty) {
    batch_write(o, raw, length);
    return length;
  }
  size_t size = s.phrase.folded.size();
  size_t pos = 0;
  size_t keep = 0;
  if (s.colour) {
    for (;;) {
      size_t at = pos + find_phrase(s.phrase, folded + pos, length - pos);
      if (at >= length) break;
      batch_write(o, shown_text(s, raw + pos, at - pos));
      batch_write(o, kMatchHighlight, sizeof kMatchHighlight - 1);
      batch_write(o, shown_text(s, raw + at, size));
      batch_write(o, kHighlightEnd, sizeof kHighlightEnd - 1);
      pos = at + size;
    }
    if (!final) keep = std::min(length - pos, size - 1);
  }
  // A control cut off at the part's end is shown whole with the next part.
  if (!final) keep += unfinished_control(raw + pos, length - pos - keep, s.utf8);
  batch_write(o, shown_text(s, raw + pos, length - pos - keep));
  return length - keep;
}

void put_prefix(const Search* search, BatchOutput* o, const Job& job, long long line) {
  std::string prefix = shown(*search, job.path, strlen(job.path));
  prefix += ':';
  prefix += std::to_string(line);
  prefix += ':';
  batch_write(o, prefix);
}

// Where one document's hits go.
struct DocumentOutput {
  Search* search;
  const Job* job;
  BatchOutput* out;
};

// A line that holds the phrase, printed as PATH:LINE:TEXT; a line too long
// to hold comes in parts, the prefix before the first and the line end after
// the last.
bool print_hit(const DocumentOutput& to, LineHit* hit) {
  to.search->matched = true;
  if (hit->starts_line) put_prefix(to.search, to.out, *to.job, hit->number);
  size_t taken = put_hit_text(to.search, to.out, hit->text, hit->folded, hit->length, !hit->more);
  hit->kept = hit->length - taken;
  if (!hit->more) batch_write(to.out, "\n", 1);
  return true;
}

// A document looked through whole that holds the phrase: a binary one is not
// printed, one line says that it matches; with names only, its name.
void print_whole_match(const DocumentOutput& to) {
  const Search& s = *to.search;
  to.search->matched = true;
  std::string path = shown(s, to.job->path, strlen(to.job->path));
  batch_write(to.out, s.names_only ? std::string(to.job->text) + "\t" + path + "\n"
                                   : path + ": binary document matches\n");
}

void report(const DocumentOutput& to, const char* message) {
  const char* path = to.job->path;
  to.out->errors +=
      to.search->err_tty ? terminal_safe_for(path, strlen(path), to.search->utf8) : path;
  to.out->errors += std::string(" : ") + message + "\n";
}

void search_document(Search* search, const BatchDocument& doc, BatchOutput* out,
                     ScanBuffers* buffers) {
  const Job& job = *doc.document;
  DocumentOutput to{search, &job, out};
  LineSink sink;
  sink.matched = [&to](LineHit* hit) { return print_hit(to, hit); };
  sink.whole = search->names_only ? WholeText::always : WholeText::when_binary;
  sink.whole_matched = [&to] { print_whole_match(to); };
  const char* file = job.path + job.file_at;
  switch (scan_document_in(*doc.directory, file, search->phrase, sink, buffers)) {
    case ScanEnd::open_failed:
      report(to, "file open error");
      break;
    case ScanEnd::read_failed:
      report(to, "file read error");
      break;
    case ScanEnd::done:
    case ScanEnd::stopped:
      break;
  }
}

}  // namespace

bool search_sections(const SectionList& sections, int section, const char* pattern,
                     const char* phrase, bool names_only, const ListingStyle& style) {
  Search search;
  search.phrase = make_phrase(phrase);
  search.tty = style.terminal;
  search.colour = style.colour;
  search.names_only = names_only;
  search.err_tty = stderr_is_terminal();
  search.utf8 = style.utf8;
  if (search.phrase.in_no_line) return false;
  DocumentWalk walk;
  walk.sections = &sections;
  walk.section = section;
  walk.pattern = pattern;
  walk.suffix_length = style.suffix_length;
  walk.bare = names_only;
  walk.threads = file_threads();
  flush_output();  // the verbose reports come first

  // Each thread keeps its scanner's buffers from one document to the next.
  std::vector<ScanBuffers> buffers(walk.threads);
  walk_documents_in_batches(walk, [&](const BatchDocument& doc, size_t worker, BatchOutput* out) {
    search_document(&search, doc, out, &buffers[worker]);
  });
  return search.matched;
}
