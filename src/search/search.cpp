// The full-text search: documents read through the document unit, searched
// on the ordered writer's pool of threads, each line that holds the phrase
// printed as PATH:LINE:TEXT.
#include "search.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "document.h"
#include "ordered_writer.h"
#include "output.h"
#include "phrase.h"
#include "section_documents.h"
#include "terminal.h"

namespace {

const size_t kBlock = 256 << 10;      // the most one read asks for
const size_t kFirstBuffer = 16 << 10;  // what a thread's buffer starts with
const size_t kLongLine = 1 << 20;     // a line is held whole up to this length
const size_t kBuffer = kLongLine + kBlock;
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
};

// A path or a text as it may go to standard output.
std::string shown(const Search& s, const char* text, size_t length) {
  return s.tty ? terminal_safe_for(text, length, s.utf8) : std::string(text, length);
}

// Prints text of a line, the phrase highlighted where colour is wanted.
// Unless `final`, up to phrase-length - 1 bytes at the end are left for the
// caller to hand in again with what follows, since a match may begin there.
// Returns how many bytes were taken.
size_t put_text(const Search* search, BatchOutput* o, const char* raw, const char* folded,
                size_t length, bool final) {
  const Search& s = *search;
  if (!s.tty) {
    batch_write(o, raw, length);
    return length;
  }
  if (!s.colour) {
    batch_write(o, shown(s, raw, length));
    return length;
  }
  size_t size = s.phrase.folded.size();
  size_t pos = 0;
  for (;;) {
    size_t at = pos + find_phrase(s.phrase, folded + pos, length - pos);
    if (at >= length) break;
    batch_write(o, shown(s, raw + pos, at - pos));
    batch_write(o, kMatchHighlight, sizeof kMatchHighlight - 1);
    batch_write(o, shown(s, raw + at, size));
    batch_write(o, kHighlightEnd, sizeof kHighlightEnd - 1);
    pos = at + size;
  }
  size_t keep = final ? 0 : std::min(length - pos, size - 1);
  batch_write(o, shown(s, raw + pos, length - pos - keep));
  return length - keep;
}

void put_prefix(const Search* search, BatchOutput* o, const Job& job, long long line) {
  std::string prefix = shown(*search, job.path.data(), job.path.size());
  prefix += ':';
  prefix += std::to_string(line);
  prefix += ':';
  batch_write(o, prefix);
}

// Reads until `size` bytes are in or the text ends. Returns the count read,
// with `*failed` set when the text could not be read on to its end.
size_t read_full(Document* doc, char* buffer, size_t size, bool* failed) {
  size_t got = 0;
  while (got < size) {
    long n = read_document(doc, buffer + got, size - got);
    if (n < 0) *failed = true;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

size_t count_newlines(const char* p, size_t length) {
  return static_cast<size_t>(std::count(p, p + length, '\n'));
}

// A thread's buffers, the text and its folded copy. Small at first, since
// most documents are; a buffer grows, up to a line held whole, only when a
// line does not fit.
struct Buffers {
  std::unique_ptr<char[]> raw{new char[kFirstBuffer]};
  std::unique_ptr<char[]> folded{new char[kFirstBuffer]};
  size_t size = kFirstBuffer;
};

// The state of one document's search: the bytes held, where they start in
// the text, and the number of the line that raw[0] belongs to.
struct Scan {
  Search* search;
  const Job* job;
  BatchOutput* out;
  Buffers* buffers;
  Document doc;
  char* raw;
  char* folded;
  size_t length = 0;
  unsigned long long offset = 0;
  long long line = 1;
  bool at_end = false;
  // The text ended in a read error: what came before it is searched, then
  // the error is reported.
  bool read_failed = false;

  // Appends up to `want` bytes of the text, as far as the buffer has room.
  void fill(size_t want) {
    want = std::min(want, buffers->size - length);
    size_t n = read_full(&doc, raw + length, want, &read_failed);
    fold_copy(folded + length, raw + length, n);
    length += n;
    if (n < want || read_failed) at_end = true;
  }
  // Doubles the buffers, keeping what they hold.
  void grow() {
    size_t size = std::min(buffers->size * 2, kBuffer);
    std::unique_ptr<char[]> r(new char[size]), f(new char[size]);
    memcpy(r.get(), raw, length);
    memcpy(f.get(), folded, length);
    buffers->raw = std::move(r);
    buffers->folded = std::move(f);
    buffers->size = size;
    raw = buffers->raw.get();
    folded = buffers->folded.get();
  }
  void drop(size_t count) {
    memmove(raw, raw + count, length - count);
    memmove(folded, folded + count, length - count);
    length -= count;
    offset += count;
  }
  bool fail(const char* message) {
    const std::string& path = job->path;
    out->errors +=
        search->err_tty ? terminal_safe_for(path.data(), path.size(), search->utf8) : path;
    out->errors += std::string(" : ") + message + "\n";
    return false;
  }
};

// Whether the rest of the text holds the phrase anywhere, lines or not.
bool holds_phrase(Scan* s) {
  size_t size = s->search->phrase.folded.size();
  for (;;) {
    if (find_phrase(s->search->phrase, s->folded, s->length) < s->length) return true;
    if (s->at_end) return false;
    s->drop(s->length - std::min(s->length, size - 1));
    s->fill(kBlock);
  }
}

// Prints each whole line of raw[0, end) that holds the phrase; raw[0] is the
// start of line `s->line`, and raw[end] is counted as the start of the next.
void scan_lines(Scan* s, size_t end) {
  const Phrase& phrase = s->search->phrase;
  size_t pos = 0, counted = 0;
  while (pos < end) {
    size_t at = pos + find_phrase(phrase, s->folded + pos, end - pos);
    if (at >= end) break;
    size_t start = at;
    while (start > pos && s->raw[start - 1] != '\n') start--;
    s->line += static_cast<long long>(count_newlines(s->raw + counted, start - counted));
    counted = start;
    const char* nl = static_cast<const char*>(memchr(s->raw + at, '\n', end - at));
    size_t stop = nl ? static_cast<size_t>(nl - s->raw) : end;
    s->search->matched = true;
    put_prefix(s->search, s->out, *s->job, s->line);
    put_text(s->search, s->out, s->raw + start, s->folded + start, stop - start, true);
    batch_write(s->out, "\n", 1);
    pos = stop + 1;
  }
  // The lines after the last match are counted only when more text follows.
  if (!s->at_end) s->line += static_cast<long long>(count_newlines(s->raw + counted, end - counted));
}

// A line longer than the buffer, starting at raw[0]. Its bytes are not held:
// it is scanned for the phrase with a small overlap and, when it holds it,
// read again from its start and printed as it streams by. Returns false when
// the document's search is over.
bool long_line(Scan* s) {
  size_t size = s->search->phrase.folded.size();
  unsigned long long start = s->offset;
  for (;;) {
    const char* nl = static_cast<const char*>(memchr(s->raw, '\n', s->length));
    size_t limit = nl ? static_cast<size_t>(nl - s->raw) : s->length;
    if (find_phrase(s->search->phrase, s->folded, limit) < limit) break;
    if (nl) {  // the line ends without the phrase
      s->drop(limit + 1);
      s->line++;
      return true;
    }
    if (s->at_end) return false;
    s->drop(s->length - std::min(s->length, size - 1));
    s->fill(kBlock);
  }

  // Read again up to the line's start; the first reading got past it.
  close_document(&s->doc);
  s->length = 0;
  s->at_end = false;
  s->read_failed = false;
  if (!open_document(&s->doc, s->job->path.c_str())) return s->fail("file open error");
  for (unsigned long long skipped = 0; skipped < start;) {
    size_t want = static_cast<size_t>(std::min<unsigned long long>(kBlock, start - skipped));
    size_t n = read_full(&s->doc, s->raw, want, &s->read_failed);
    if (n < want) {  // reported as the search ends
      s->read_failed = true;
      return false;
    }
    skipped += n;
  }
  s->offset = start;
  s->search->matched = true;
  put_prefix(s->search, s->out, *s->job, s->line);
  for (;;) {
    size_t before = s->length;
    s->fill(kBlock);
    const char* nl = static_cast<const char*>(memchr(s->raw + before, '\n', s->length - before));
    if (nl || s->at_end) {
      // The line ends here, or the text does (a read error is reported
      // after the line, which ends as any last line does).
      size_t stop = nl ? static_cast<size_t>(nl - s->raw) : s->length;
      put_text(s->search, s->out, s->raw, s->folded, stop, true);
      batch_write(s->out, "\n", 1);
      s->drop(std::min(s->length, stop + 1));
      s->line++;
      return !(s->at_end && s->length == 0);
    }
    s->drop(put_text(s->search, s->out, s->raw, s->folded, s->length, false));
  }
}

void search_document(Search* search, const Job& job, BatchOutput* out, Buffers* buffers) {
  Scan s;
  s.search = search;
  s.job = &job;
  s.out = out;
  s.buffers = buffers;
  s.raw = buffers->raw.get();
  s.folded = buffers->folded.get();
  if (!open_document(&s.doc, job.path.c_str())) {
    s.fail("file open error");
    return;
  }
  s.fill(kBlock);
  if (search->names_only || memchr(s.raw, '\0', s.length)) {
    if (holds_phrase(&s)) {
      search->matched = true;
      std::string path = shown(*search, job.path.data(), job.path.size());
      batch_write(out, search->names_only ? std::string(job.text) + "\t" + path + "\n"
                                          : path + ": binary document matches\n");
    }
  } else {
    for (;;) {
      size_t end = s.length;
      if (!s.at_end) {
        end = 0;
        for (size_t i = s.length; i > 0; i--)
          if (s.raw[i - 1] == '\n') {
            end = i;
            break;
          }
      }
      if (end == 0 && !s.at_end) {
        if (s.length >= kLongLine) {
          if (!long_line(&s)) break;
        } else {
          if (s.length == buffers->size) s.grow();
          s.fill(kBlock);
        }
        continue;
      }
      scan_lines(&s, end);
      s.drop(end);
      if (s.at_end) break;
      s.fill(kBlock);
    }
  }
  if (s.read_failed) s.fail("file read error");
  close_document(&s.doc);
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
  // A phrase is looked for within a line, so one that holds a line end is
  // in none.
  if (search.phrase.folded.find('\n') != std::string::npos) return false;
  search.threads = pool_threads();
  flush_output();  // the verbose reports come first

  // The directory passes go on as the search does: a thread that finds few
  // documents waiting lists the next section while the others search.
  std::vector<std::unique_ptr<Buffers>> buffers(search.threads);
  run_in_order_as_known(
      search.threads, [&](size_t* known) { return list_next_section(&search, known); },
      [&](size_t index, size_t worker, BatchOutput* out) {
        if (!buffers[worker]) buffers[worker].reset(new Buffers);
        Batch batch;
        {
          std::lock_guard<std::mutex> lock(search.mutex);
          batch = search.batches[index];
        }
        SectionJobs* jobs = batch.section;
        for (size_t job = batch.first; job < batch.first + batch.count; job++)
          search_document(&search, jobs->jobs[job], out, buffers[worker].get());
        std::lock_guard<std::mutex> lock(search.mutex);
        // A section searched to its end gives its documents back.
        if (--jobs->batches_left == 0) {
          std::vector<Job>().swap(jobs->jobs);
          jobs->names.reset();
        }
      });
  return search.matched;
}
