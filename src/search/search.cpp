// The full-text search: documents scanned by the line scanner on the
// ordered writer's pool of threads, each line that holds the phrase printed
// as PATH:LINE:TEXT.
#include "search.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "line_scanner.h"
#include "ordered_writer.h"
#include "output.h"
#include "phrase.h"
#include "section_documents.h"
#include "terminal.h"

namespace {

const size_t kMostInBatch = 32;  // documents

using Job = ListedDocument;

// One section's documents, kept while any of its batches is still to search.
struct SectionJobs {
  std::vector<Job> jobs;
  std::shared_ptr<void> names;  // what holds the jobs' texts
  size_t batches_left = 0;
};

// A run of consecutive documents of one section, searched by one thread.
struct Batch {
  SectionJobs* section;
  size_t first, count;
};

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

  // What the sections' directory passes have found so far. Several threads
  // may list sections at once; each section's batches are numbered once
  // those of every section before it are, so that they keep the listing's
  // order. Reached under the lock.
  const SectionList* sections = nullptr;
  const char* pattern = nullptr;
  size_t suffix_length = 0;
  size_t threads = 1;
  int next_section = 0, last_section = 0;
  std::mutex mutex;
  int next_numbered = 0;  // the section whose batches are numbered next
  std::map<int, std::unique_ptr<SectionJobs>> listed_early;
  std::deque<std::unique_ptr<SectionJobs>> listed;
  std::deque<Batch> batches;
  FilesTaken taken;  // the files of the sections numbered so far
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
  std::string prefix = shown(*search, job.path.data(), job.path.size());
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
  std::string path = shown(s, to.job->path.data(), to.job->path.size());
  batch_write(to.out, s.names_only ? std::string(to.job->text) + "\t" + path + "\n"
                                   : path + ": binary document matches\n");
}

void report(const DocumentOutput& to, const char* message) {
  const std::string& path = to.job->path;
  to.out->errors +=
      to.search->err_tty ? terminal_safe_for(path.data(), path.size(), to.search->utf8) : path;
  to.out->errors += std::string(" : ") + message + "\n";
}

void search_document(Search* search, const Job& job, BatchOutput* out, ScanBuffers* buffers) {
  DocumentOutput to{search, &job, out};
  LineSink sink;
  sink.matched = [&to](LineHit* hit) { return print_hit(to, hit); };
  sink.whole = search->names_only ? WholeText::always : WholeText::when_binary;
  sink.whole_matched = [&to] { print_whole_match(to); };
  switch (scan_document(job.path.c_str(), search->phrase, sink, buffers)) {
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

// Lists the next section not yet taken and numbers the batches of every
// section listed whose turn has come; false when no section was left.
bool list_next_section(Search* search, size_t* known) {
  int number;
  {
    std::lock_guard<std::mutex> lock(search->mutex);
    *known = search->batches.size();
    if (search->next_section > search->last_section) return false;
    number = search->next_section++;
  }
  std::unique_ptr<SectionJobs> section(new SectionJobs);
  ListedSection listed = listed_section(*search->sections, number, search->pattern,
                                        search->suffix_length, search->names_only);
  section->jobs = std::move(listed.documents);
  section->names = std::move(listed.names);
  std::lock_guard<std::mutex> lock(search->mutex);
  search->listed_early[number] = std::move(section);
  for (auto next = search->listed_early.begin();
       next != search->listed_early.end() && next->first == search->next_numbered;
       next = search->listed_early.erase(next)) {
    SectionJobs* jobs = next->second.get();
    // In the sections' order, so that a file met again stays where it came first.
    drop_files_taken(&jobs->jobs, &search->taken);
    size_t count = jobs->jobs.size();
    // Batches small enough that every thread gets several of a section.
    size_t size = std::max<size_t>(1, std::min(kMostInBatch, count / (search->threads * 4)));
    jobs->batches_left = (count + size - 1) / size;
    for (size_t first = 0; first < count; first += size)
      search->batches.push_back({jobs, first, std::min(size, count - first)});
    search->listed.push_back(std::move(next->second));
    search->next_numbered++;
  }
  *known = search->batches.size();
  return true;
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
  search.sections = &sections;
  search.pattern = pattern;
  search.suffix_length = style.suffix_length;
  SectionRange range = sections_covered(sections, section);
  search.next_section = range.first;
  search.next_numbered = range.first;
  search.last_section = range.last;
  if (search.phrase.in_no_line) return false;
  search.threads = pool_threads();
  flush_output();  // the verbose reports come first

  // The directory passes go on as the search does: a thread that finds few
  // documents waiting lists the next section while the others search.
  std::vector<ScanBuffers> buffers(search.threads);
  run_in_order_as_known(
      search.threads, [&](size_t* known) { return list_next_section(&search, known); },
      [&](size_t index, size_t worker, BatchOutput* out) {
        Batch batch;
        {
          std::lock_guard<std::mutex> lock(search.mutex);
          batch = search.batches[index];
        }
        SectionJobs* jobs = batch.section;
        for (size_t job = batch.first; job < batch.first + batch.count; job++)
          search_document(&search, jobs->jobs[job], out, &buffers[worker]);
        std::lock_guard<std::mutex> lock(search.mutex);
        // A section searched to its end gives its documents back.
        if (--jobs->batches_left == 0) {
          std::vector<Job>().swap(jobs->jobs);
          jobs->names.reset();
        }
      });
  return search.matched;
}
