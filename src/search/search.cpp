// The full-text search: documents read through the document unit, searched
// on the ordered writer's pool of threads, each line that holds the phrase
// printed as PATH:LINE:TEXT.
#include "search.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "document.h"
#include "ordered_writer.h"
#include "output.h"
#include "phrase.h"
#include "platform.h"

namespace {

const size_t kBlock = 256 << 10;      // one read
const size_t kLongLine = 1 << 20;     // a line is held whole up to this length
const size_t kBuffer = kLongLine + kBlock;
const int kMaxThreads = 16;

struct Job {
  const char* name;
  std::string path;
};

struct Search {
  Phrase phrase;
  bool tty = false;
  bool colour = false;
  bool names_only = false;
  bool err_tty = false;
  // Found once, before any thread starts: finding it sets the locale.
  bool utf8 = false;
  std::vector<Job> jobs;
  size_t batch_size = 1;
  std::atomic<bool> matched{false};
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

// Reads until `size` bytes are in or the text ends; -1 when it cannot.
long read_full(Document* doc, char* buffer, size_t size) {
  size_t got = 0;
  while (got < size) {
    long n = read_document(doc, buffer + got, size - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<long>(got);
}

size_t count_newlines(const char* p, size_t length) {
  return static_cast<size_t>(std::count(p, p + length, '\n'));
}

// Left uninitialised: a page is touched only when a document reaches it.
struct Buffers {
  std::unique_ptr<char[]> raw{new char[kBuffer]};
  std::unique_ptr<char[]> folded{new char[kBuffer]};
};

// The state of one document's search: the bytes held, where they start in
// the text, and the number of the line that raw[0] belongs to.
struct Scan {
  Search* search;
  const Job* job;
  BatchOutput* out;
  Document doc;
  char* raw;
  char* folded;
  size_t length = 0;
  unsigned long long offset = 0;
  long long line = 1;
  bool at_end = false;

  // Appends up to `want` bytes of the text; false when it cannot be read.
  bool fill(size_t want) {
    want = std::min(want, kBuffer - length);
    long n = read_full(&doc, raw + length, want);
    if (n < 0) return false;
    fold_copy(folded + length, raw + length, static_cast<size_t>(n));
    length += static_cast<size_t>(n);
    if (static_cast<size_t>(n) < want) at_end = true;
    return true;
  }
  void drop(size_t count) {
    memmove(raw, raw + count, length - count);
    memmove(folded, folded + count, length - count);
    length -= count;
    offset += count;
  }
  bool fail(const char* message) {
    const std::string& path = job->path;
    out->errors += search->err_tty ? terminal_safe_for(path.data(), path.size(), search->utf8) : path;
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
    if (!s->fill(kBlock)) return s->fail("file read error");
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
  s->line += static_cast<long long>(count_newlines(s->raw + counted, end - counted));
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
    if (!s->fill(kBlock)) return s->fail("file read error");
  }

  close_document(&s->doc);
  s->length = 0;
  s->at_end = false;
  if (!open_document(&s->doc, s->job->path.c_str())) return s->fail("file open error");
  for (unsigned long long skipped = 0; skipped < start;) {
    long n = read_full(&s->doc, s->raw, static_cast<size_t>(std::min<unsigned long long>(kBlock, start - skipped)));
    if (n <= 0) return s->fail("file read error");
    skipped += static_cast<unsigned long long>(n);
  }
  s->offset = start;
  s->search->matched = true;
  put_prefix(s->search, s->out, *s->job, s->line);
  for (;;) {
    size_t before = s->length;
    if (!s->fill(kBlock)) return s->fail("file read error");
    const char* nl = static_cast<const char*>(memchr(s->raw + before, '\n', s->length - before));
    if (nl || s->at_end) {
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
  s.raw = buffers->raw.get();
  s.folded = buffers->folded.get();
  if (!open_document(&s.doc, job.path.c_str())) {
    s.fail("file open error");
    return;
  }
  if (!s.fill(kBlock)) {
    s.fail("file read error");
  } else if (search->names_only || memchr(s.raw, '\0', s.length)) {
    if (holds_phrase(&s)) {
      search->matched = true;
      std::string path = shown(*search, job.path.data(), job.path.size());
      batch_write(out, search->names_only ? std::string(job.name) + "\t" + path + "\n"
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
        } else if (!s.fill(kBlock)) {
          s.fail("file read error");
          break;
        }
        continue;
      }
      scan_lines(&s, end);
      s.drop(end);
      if (s.at_end) break;
      if (!s.fill(kBlock)) {
        s.fail("file read error");
        break;
      }
    }
  }
  close_document(&s.doc);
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
  search.utf8 = locale_is_utf8();

  for (ListedDocument& d :
       listed_documents(sections, section, pattern, style.suffix_length, names_only))
    search.jobs.push_back({d.text, std::move(d.path)});
  // A phrase is looked for within a line, so one that holds a line end is
  // in none.
  if (search.phrase.folded.find('\n') != std::string::npos) search.jobs.clear();

  size_t count = search.jobs.size();
  size_t threads = static_cast<size_t>(std::min(processor_count(), kMaxThreads));
  // Batches small enough that every thread gets several, at most 32 documents.
  search.batch_size = std::max<size_t>(1, std::min<size_t>(32, count / (threads * 8)));
  size_t batches = (count + search.batch_size - 1) / search.batch_size;
  flush_output();  // the verbose reports come first

  std::vector<std::unique_ptr<Buffers>> buffers(threads);
  run_in_order(batches, threads, [&](size_t batch, size_t worker, BatchOutput* out) {
    if (!buffers[worker]) buffers[worker].reset(new Buffers);
    size_t first = batch * search.batch_size;
    size_t last = std::min(first + search.batch_size, count);
    for (size_t job = first; job < last; job++)
      search_document(&search, search.jobs[job], out, buffers[worker].get());
  });
  return search.matched;
}
