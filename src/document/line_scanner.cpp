// The line scanner: a document's text held a block at a time in a thread's
// buffers, raw and, where a sink reads it so, folded; a line that does not
// fit grows them, up to a line held whole, and a longer one streams by.
#include "line_scanner.h"

#include <string.h>

#include <algorithm>

#include "document.h"

namespace {

const size_t kMostRead = 256 << 10;  // the most one fill asks for
// What a thread's buffers start with: one read holds most documents whole,
// and a large one goes in fewer reads than with smaller blocks.
const size_t kFirstBuffer = 64 << 10;
const size_t kLargestBuffer = kLongestHeldLine + kMostRead;
// The first fill holds what tells a binary document.
static_assert(kFirstBuffer >= kBinaryWindow, "the first fill holds the binary window");

size_t count_newlines(const char* p, size_t length) {
  return static_cast<size_t>(std::count(p, p + length, '\n'));
}

// Where the last whole line of raw[0, length) ends, past its line end; 0
// when no line end is there.
size_t lines_end(const char* raw, size_t length) {
  for (size_t i = length; i > 0; i--)
    if (raw[i - 1] == '\n') return i;
  return 0;
}

// The state of one document's scan: the bytes held, where they start in the
// text, and the number of the line that raw[0] belongs to.
struct Scan {
  const char* path;  // or the file's name in `directory` when it is held
  const HeldDirectory* directory = nullptr;
  const Phrase* phrase;
  const LineSink* sink;
  ScanBuffers* buffers;
  Document doc;
  char* raw;
  char* folded;
  size_t length = 0;
  unsigned long long offset = 0;
  long long line = 1;
  bool at_end = false;
  // The text ended in a read error: what came before it is scanned, then the
  // error is reported.
  bool read_failed = false;
  bool open_failed = false;  // opened again for a long line, and could not be
  bool stopped = false;

  // Appends up to `want` bytes of the text, as far as the buffer has room.
  void fill(size_t want) {
    want = std::min(want, buffers->size - length);
    size_t n = read_document_fully(&doc, raw + length, want, &read_failed);
    // The phrase is found in the text as it stands, and only the lines
    // handed on are folded; a sink of every block reads them as they stand.
    length += n;
    if (n < want || read_failed) at_end = true;
  }
  // Doubles the buffers, keeping what they hold.
  void grow() {
    size_t size = std::min(buffers->size * 2, kLargestBuffer);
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
  bool open() {
    return directory ? open_document_in(&doc, *directory, path) : open_document(&doc, path);
  }
  // Hands a hit to the sink; false, and the scan stopped, when it says so.
  bool hand_on(LineHit* hit) {
    if (!sink->matched(hit)) stopped = true;
    return !stopped;
  }
};

// Whether the rest of the text holds the phrase anywhere, lines or not.
bool whole_text_holds(Scan* s) {
  size_t size = s->phrase->folded.size();
  for (;;) {
    if (find_phrase_in_text(*s->phrase, s->raw, s->length) < s->length) return true;
    if (s->at_end) return false;
    s->drop(s->length - std::min(s->length, size - 1));
    s->fill(kMostRead);
  }
}

// Hands on each whole line of raw[0, end) that holds the phrase; raw[0] is
// the start of line `s->line`, and raw[end] is counted as the start of the
// next. Returns whether the scan goes on.
bool scan_lines(Scan* s, size_t end) {
  size_t pos = 0, counted = 0;
  while (pos < end) {
    size_t at = pos + find_phrase_in_text(*s->phrase, s->raw + pos, end - pos);
    if (at >= end) break;
    size_t start = at;
    while (start > pos && s->raw[start - 1] != '\n') start--;
    s->line += static_cast<long long>(count_newlines(s->raw + counted, start - counted));
    counted = start;
    const char* nl = static_cast<const char*>(memchr(s->raw + at, '\n', end - at));
    size_t stop = nl ? static_cast<size_t>(nl - s->raw) : end;
    LineHit hit;
    hit.number = s->line;
    if (s->sink->reads_text) {
      fold_copy(s->folded + start, s->raw + start, stop - start);
      hit.text = s->raw + start;
      hit.folded = s->folded + start;
      hit.length = stop - start;
    }
    if (!s->hand_on(&hit)) return false;
    pos = stop + 1;
  }
  // The lines after the last hit are counted only when more text follows.
  if (!s->at_end) s->line += static_cast<long long>(count_newlines(s->raw + counted, end - counted));
  return true;
}

// Passes over the rest of the line that raw[0] belongs to. Returns whether
// text follows it.
bool skip_line(Scan* s) {
  for (;;) {
    if (const char* nl = static_cast<const char*>(memchr(s->raw, '\n', s->length))) {
      s->drop(static_cast<size_t>(nl - s->raw) + 1);
      s->line++;
      return true;
    }
    if (s->at_end) return false;
    s->drop(s->length);
    s->fill(kMostRead);
  }
}

// Reads the text again from its start up to `start`, for a long line that
// the first reading got past. Returns false when it cannot.
bool read_again_to(Scan* s, unsigned long long start) {
  close_document(&s->doc);
  s->length = 0;
  s->at_end = false;
  s->read_failed = false;
  if (!s->open()) {
    s->open_failed = true;
    return false;
  }
  for (unsigned long long skipped = 0; skipped < start;) {
    size_t want = static_cast<size_t>(std::min<unsigned long long>(kMostRead, start - skipped));
    size_t n = read_document_fully(&s->doc, s->raw, want, &s->read_failed);
    if (n < want) {  // reported as the scan ends
      s->read_failed = true;
      return false;
    }
    skipped += n;
  }
  s->offset = start;
  return true;
}

// A line longer than the buffer, starting at raw[0]. Its bytes are not held:
// it is scanned for the phrase with a small overlap and, when it holds it
// and the sink reads text, read again from its start and handed on in parts
// as it streams by. Returns false when the document's scan is over.
bool long_line(Scan* s) {
  size_t size = s->phrase->folded.size();
  unsigned long long start = s->offset;
  for (;;) {
    const char* nl = static_cast<const char*>(memchr(s->raw, '\n', s->length));
    size_t limit = nl ? static_cast<size_t>(nl - s->raw) : s->length;
    if (find_phrase_in_text(*s->phrase, s->raw, limit) < limit) break;
    if (nl) {  // the line ends without the phrase
      s->drop(limit + 1);
      s->line++;
      return true;
    }
    if (s->at_end) return false;
    s->drop(s->length - std::min(s->length, size - 1));
    s->fill(kMostRead);
  }

  LineHit hit;
  hit.number = s->line;
  if (!s->sink->reads_text) return s->hand_on(&hit) && skip_line(s);
  if (!read_again_to(s, start)) return false;
  for (;;) {
    size_t before = s->length;
    s->fill(kMostRead);
    fold_copy(s->folded + before, s->raw + before, s->length - before);
    const char* nl = static_cast<const char*>(memchr(s->raw + before, '\n', s->length - before));
    hit.text = s->raw;
    hit.folded = s->folded;
    hit.kept = 0;
    if (nl || s->at_end) {
      // The line ends here, or the text does (a read error is reported
      // after the line, which ends as any last line does).
      size_t stop = nl ? static_cast<size_t>(nl - s->raw) : s->length;
      hit.length = stop;
      hit.more = false;
      bool go_on = s->hand_on(&hit);
      s->drop(std::min(s->length, stop + 1));
      s->line++;
      return go_on && !(s->at_end && s->length == 0);
    }
    hit.length = s->length;
    hit.more = true;
    if (!s->hand_on(&hit)) return false;
    s->drop(s->length - std::min(hit.kept, s->length));
    hit.starts_line = false;
  }
}

// Hands on the lines that hold the phrase, block after block, until the
// text ends or the sink stops the scan.
void scan_text_lines(Scan* s) {
  for (;;) {
    size_t end = s->at_end ? s->length : lines_end(s->raw, s->length);
    if (end == 0 && !s->at_end) {
      // A line that fills the buffer: held whole up to its bound, unless
      // the sink reads no text and so needs none held.
      bool full = s->length == s->buffers->size;
      if (s->length >= kLongestHeldLine || (full && !s->sink->reads_text)) {
        if (!long_line(s)) return;
      } else {
        if (full) s->grow();
        s->fill(kMostRead);
      }
      continue;
    }
    if (!scan_lines(s, end)) return;
    s->drop(end);
    if (s->at_end) return;
    s->fill(kMostRead);
  }
}

// Hands on every line, in blocks of whole lines, until the text ends or the
// sink stops the scan; a line too long to hold goes in parts.
void scan_blocks(Scan* s) {
  bool starts_line = true;
  for (;;) {
    size_t end = s->length;
    if (!s->at_end) {
      end = lines_end(s->raw, s->length);
    }
    LineHit block;
    block.text = s->raw;
    block.starts_line = starts_line;
    if (end == 0 && !s->at_end) {
      if (s->length < kLongestHeldLine) {
        if (s->length == s->buffers->size) s->grow();
        s->fill(kMostRead);
        continue;
      }
      block.length = s->length;
      block.more = true;
      if (!s->sink->every_block(&block)) {
        s->stopped = true;
        return;
      }
      s->drop(s->length - std::min(block.kept, s->length));
      starts_line = false;
      s->fill(kMostRead);
      continue;
    }
    block.length = end;
    if (end > 0 && !s->sink->every_block(&block)) {
      s->stopped = true;
      return;
    }
    starts_line = true;
    s->drop(end);
    if (s->at_end) return;
    s->fill(kMostRead);
  }
}

ScanEnd scan_text(Scan* s) {
  const LineSink& sink = *s->sink;
  if (sink.every_block) {
    s->fill(kMostRead);
    scan_blocks(s);
    if (s->stopped) return ScanEnd::stopped;
    return s->read_failed ? ScanEnd::read_failed : ScanEnd::done;
  }
  if (s->phrase->in_no_line) return ScanEnd::done;
  s->fill(kMostRead);
  if (sink.whole == WholeText::always ||
      (sink.whole == WholeText::when_binary && text_is_binary(s->raw, s->length))) {
    if (whole_text_holds(s)) sink.whole_matched();
  } else {
    scan_text_lines(s);
  }
  if (s->open_failed) return ScanEnd::open_failed;
  if (s->stopped) return ScanEnd::stopped;
  return s->read_failed ? ScanEnd::read_failed : ScanEnd::done;
}

}  // namespace

namespace {

ScanEnd scan(const HeldDirectory* directory, const char* path, const Phrase& phrase,
             const LineSink& sink, ScanBuffers* buffers) {
  if (!buffers->raw) {
    buffers->raw.reset(new char[kFirstBuffer]);
    buffers->folded.reset(new char[kFirstBuffer]);
    buffers->size = kFirstBuffer;
  }
  Scan s;
  s.path = path;
  s.directory = directory;
  s.phrase = &phrase;
  s.sink = &sink;
  s.buffers = buffers;
  s.raw = buffers->raw.get();
  s.folded = buffers->folded.get();
  if (!s.open()) return ScanEnd::open_failed;
  ScanEnd end = scan_text(&s);
  close_document(&s.doc);
  return end;
}

}  // namespace

ScanEnd scan_document(const char* path, const Phrase& phrase, const LineSink& sink,
                      ScanBuffers* buffers) {
  return scan(nullptr, path, phrase, sink, buffers);
}

ScanEnd scan_document_in(const HeldDirectory& directory, const char* name, const Phrase& phrase,
                         const LineSink& sink, ScanBuffers* buffers) {
  return scan(&directory, name, phrase, sink, buffers);
}
