// The full-text search: documents read through the document unit, searched
// on a small pool of threads, their output written in the listing's order.
#include "search.h"

#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "document.h"
#include "driver.h"
#include "listing.h"
#include "platform.h"

namespace {

const size_t kBlock = 256 << 10;      // one read
const size_t kLongLine = 1 << 20;     // a line is held whole up to this length
const size_t kBuffer = kLongLine + kBlock;
const size_t kHeldOutput = 256 << 10; // output held before it waits its turn
const int kMaxThreads = 16;
const char kMatchOn[] = "\033[1;31m";
const char kMatchOff[] = "\033[0m";

// How common a byte is in text, roughly; the rarest byte of the phrase is the
// one memchr looks for, so that few candidates need checking.
int commonness(unsigned char c) {
  static const char order[] = "etaoinshrdlcumwfgypbvkjxqz";
  if (c == ' ') return 100;
  if (const char* at = c ? strchr(order, c) : nullptr) return 90 - static_cast<int>(at - order) * 3;
  if (c >= '0' && c <= '9') return 20;
  if (c == '\n' || c == '.' || c == ',') return 30;
  return 5;
}

struct Job {
  const char* name;
  std::string path;
};

// Writes the output of the batches in order, whichever thread ends first. A
// batch is a run of consecutive documents that one thread searches, so that
// threads meet once a batch rather than once a document.
struct Writer {
  std::mutex mutex;
  std::condition_variable turn;  // `next` moved on
  size_t next = 0;               // the batch whose output goes out now
  int waiting = 0;               // threads waiting for `next` to move
  std::vector<std::string> out, err;
  std::vector<char> finished;
};

void write_text(int fd, const std::string& text) {
  int error = write_all(fd, text.data(), text.size());
  // A lost message on standard error changes nothing.
  if (error && fd == STDOUT_FILENO) output_failed(error);
}

struct Search {
  Phrase phrase;
  bool tty = false;
  bool colour = false;
  bool names_only = false;
  bool err_tty = false;
  std::vector<Job> jobs;
  size_t batch_size = 1;
  size_t batches = 0;
  size_t window = 1;  // batches handed out ahead of the one being written
  std::atomic<size_t> handed_out{0};
  Writer writer;
  std::atomic<bool> matched{false};
};

// One batch's output, held until it is the batch's turn.
struct DocOutput {
  Search* search;
  size_t index;  // the batch
  std::string text;
  std::string errors;
};

void wait_for(Writer& w, std::unique_lock<std::mutex>& lock, size_t until) {
  if (w.next >= until) return;
  w.waiting++;
  w.turn.wait(lock, [&] { return w.next >= until; });
  w.waiting--;
}

// Writes what is held once all earlier batches are out; a document with much
// output thus streams in place of growing without bound.
void spill(DocOutput* o) {
  Writer& w = o->search->writer;
  {
    std::unique_lock<std::mutex> lock(w.mutex);
    wait_for(w, lock, o->index);
  }
  write_text(STDOUT_FILENO, o->text);
  o->text.clear();
}

void emit(DocOutput* o, const char* data, size_t length) {
  o->text.append(data, length);
  if (o->text.size() >= kHeldOutput) spill(o);
}

void emit(DocOutput* o, const std::string& s) { emit(o, s.data(), s.size()); }

void finish_batch(DocOutput* o) {
  Writer& w = o->search->writer;
  std::unique_lock<std::mutex> lock(w.mutex);
  if (w.next != o->index) {
    w.out[o->index] = std::move(o->text);
    w.err[o->index] = std::move(o->errors);
    w.finished[o->index] = 1;
    return;
  }
  std::string out = std::move(o->text), err = std::move(o->errors);
  for (;;) {
    lock.unlock();
    write_text(STDOUT_FILENO, out);
    write_text(STDERR_FILENO, err);
    lock.lock();
    w.next++;
    if (w.waiting > 0) w.turn.notify_all();
    if (w.next >= w.finished.size() || !w.finished[w.next]) return;
    out = std::move(w.out[w.next]);
    err = std::move(w.err[w.next]);
    w.out[w.next] = std::string();
    w.err[w.next] = std::string();
  }
}

// A path or a text as it may go to standard output.
std::string shown(const Search& s, const char* text, size_t length) {
  return output_text(text, length, s.tty);
}

// Prints text of a line, the phrase highlighted where colour is wanted.
// Unless `final`, up to phrase-length - 1 bytes at the end are left for the
// caller to hand in again with what follows, since a match may begin there.
// Returns how many bytes were taken.
size_t put_text(DocOutput* o, const char* raw, const char* folded, size_t length, bool final) {
  const Search& s = *o->search;
  if (!s.tty) {
    emit(o, raw, length);
    return length;
  }
  if (!s.colour) {
    emit(o, shown(s, raw, length));
    return length;
  }
  size_t size = s.phrase.folded.size();
  size_t pos = 0;
  for (;;) {
    size_t at = pos + find_phrase(s.phrase, folded + pos, length - pos);
    if (at >= length) break;
    emit(o, shown(s, raw + pos, at - pos));
    emit(o, kMatchOn, sizeof kMatchOn - 1);
    emit(o, shown(s, raw + at, size));
    emit(o, kMatchOff, sizeof kMatchOff - 1);
    pos = at + size;
  }
  size_t keep = final ? 0 : std::min(length - pos, size - 1);
  emit(o, shown(s, raw + pos, length - pos - keep));
  return length - keep;
}

void put_prefix(DocOutput* o, const Job& job, long long line) {
  std::string prefix = shown(*o->search, job.path.data(), job.path.size());
  prefix += ':';
  prefix += std::to_string(line);
  prefix += ':';
  emit(o, prefix);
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
  DocOutput* out;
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
    out->errors += output_text(path.data(), path.size(), search->err_tty);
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
    put_prefix(s->out, *s->job, s->line);
    put_text(s->out, s->raw + start, s->folded + start, stop - start, true);
    emit(s->out, "\n", 1);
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
  put_prefix(s->out, *s->job, s->line);
  for (;;) {
    size_t before = s->length;
    if (!s->fill(kBlock)) return s->fail("file read error");
    const char* nl = static_cast<const char*>(memchr(s->raw + before, '\n', s->length - before));
    if (nl || s->at_end) {
      size_t stop = nl ? static_cast<size_t>(nl - s->raw) : s->length;
      put_text(s->out, s->raw, s->folded, stop, true);
      emit(s->out, "\n", 1);
      s->drop(std::min(s->length, stop + 1));
      s->line++;
      return !(s->at_end && s->length == 0);
    }
    s->drop(put_text(s->out, s->raw, s->folded, s->length, false));
  }
}

void search_document(Search* search, const Job& job, DocOutput* out, Buffers* buffers) {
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
      emit(out, search->names_only ? std::string(job.name) + "\t" + path + "\n"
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

void worker(Search* search) {
  Buffers buffers;
  Writer& w = search->writer;
  for (;;) {
    size_t index = search->handed_out++;
    if (index >= search->batches) return;
    // No further than a window ahead of the output, so that finished output
    // waiting for its turn stays bounded.
    if (index >= search->window) {
      std::unique_lock<std::mutex> lock(w.mutex);
      wait_for(w, lock, index - search->window + 1);
    }
    DocOutput out{search, index, {}, {}};
    size_t first = index * search->batch_size;
    size_t last = std::min(first + search->batch_size, search->jobs.size());
    for (size_t job = first; job < last; job++)
      search_document(search, search->jobs[job], &out, &buffers);
    finish_batch(&out);
  }
}

}  // namespace

Phrase make_phrase(const char* text) {
  Phrase p;
  p.folded.resize(strlen(text));
  fold_copy(&p.folded[0], text, p.folded.size());
  for (size_t i = 1; i < p.folded.size(); i++)
    if (commonness(static_cast<unsigned char>(p.folded[i])) <
        commonness(static_cast<unsigned char>(p.folded[p.rare])))
      p.rare = i;
  return p;
}

void fold_copy(char* dest, const char* src, size_t length) {
  for (size_t i = 0; i < length; i++) {
    unsigned char c = static_cast<unsigned char>(src[i]);
    dest[i] = static_cast<char>(c + ((static_cast<unsigned>(c - 'A') < 26u) << 5));
  }
}

size_t find_phrase(const Phrase& phrase, const char* folded, size_t length) {
  size_t size = phrase.folded.size();
  if (size == 0) return 0;
  if (length < size) return length;
  const char* text = phrase.folded.data();
  char rare = text[phrase.rare];
  // A candidate is a place of the rarest byte; the phrase can begin only
  // `rare` bytes before it, and must end inside the text.
  const char* p = folded + phrase.rare;
  const char* last = folded + (length - size) + phrase.rare;
  while (p <= last) {
    p = static_cast<const char*>(memchr(p, rare, static_cast<size_t>(last - p) + 1));
    if (!p) break;
    const char* begin = p - phrase.rare;
    if (memcmp(begin, text, size) == 0) return static_cast<size_t>(begin - folded);
    p++;
  }
  return length;
}

void search_sections(char** sections, int16_t section, const char* pattern, const char* phrase) {
  Search search;
  search.phrase = make_phrase(phrase);
  search.tty = stdout_is_tty;
  search.colour = colour_wanted();
  search.names_only = bare_mode;
  search.err_tty = stderr_is_terminal();

  for (ListedDocument& d : listed_documents(sections, section, pattern, bare_mode))
    search.jobs.push_back({d.text, std::move(d.path)});
  // A phrase is looked for within a line, so one that holds a line end is
  // in none.
  if (search.phrase.folded.find('\n') != std::string::npos) search.jobs.clear();

  size_t count = search.jobs.size();
  size_t threads = static_cast<size_t>(std::min(processor_count(), kMaxThreads));
  // Batches small enough that every thread gets several, at most 32 documents.
  search.batch_size = std::max<size_t>(1, std::min<size_t>(32, count / (threads * 8)));
  search.batches = (count + search.batch_size - 1) / search.batch_size;
  search.window = 4 * threads;
  search.writer.out.resize(search.batches);
  search.writer.err.resize(search.batches);
  search.writer.finished.resize(search.batches);
  flush_output();  // the verbose reports come first

  threads = std::min(threads, search.batches);
  if (threads <= 1) {
    worker(&search);
  } else {
    std::vector<std::thread> pool;
    for (size_t i = 0; i < threads; i++) pool.emplace_back(worker, &search);
    for (std::thread& t : pool) t.join();
  }
  if (!search.matched) fatal(phrase, "no such a document");
  finish();
}
