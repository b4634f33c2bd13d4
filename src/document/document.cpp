// Reading a document's text: the file's bytes as they stand, or decoded when
// the name and the first bytes both say the file is compressed.
#include "document.h"

#include <string.h>

#include "decompress.h"
#include "files.h"

// What reading a document takes beyond its file: a decoder, and the file's
// bytes read but not yet decoded (or, without a decoder, not yet handed out).
struct DocumentReading {
  Decoder* decoder = nullptr;
  unsigned char input[1 << 16];
  const unsigned char* next = input;
  size_t left = 0;
  bool end = false;
  bool failed = false;
};

namespace {

// Reads the file's first block, at least its magic's length where the file
// has that many bytes, into `r`'s input: a compressed document's decoding
// starts from it, so that the file is not set back and read again.
void read_first_block(int fd, DocumentReading* r) {
  while (r->left < kMagicLength) {
    long n = read_fd(fd, r->input + r->left, sizeof r->input - r->left);
    if (n <= 0) {
      r->end = n == 0;
      break;
    }
    r->left += static_cast<size_t>(n);
  }
}

// Takes on a file just opened for the document named `name` (a path, or a
// name in a held directory; the ending tells the format either way).
bool start_document(Document* doc, int fd, const FileFacts& file, const char* name) {
  doc->fd = fd;
  doc->reading = nullptr;
  doc->file = file;
  doc->handed = 0;
  doc->ended = false;
  if (doc->fd < 0) return false;
  Compression format = compression_named(name);
  if (format == Compression::none || !compression_built(format)) return true;
  DocumentReading* reading = new DocumentReading;
  read_first_block(doc->fd, reading);
  // A library missing at run time counts as a format left out of the build.
  if (compression_magic(format, reading->input, reading->left) && compression_available(format)) {
    reading->decoder = new_decoder(format);
    // A library that cannot start a decoder leaves the text unreadable.
    if (!reading->decoder) reading->failed = true;
  } else if (rewind_fd(doc->fd)) {
    // Not compressed after all: the file's bytes as they stand.
    delete reading;
    reading = nullptr;
  }  // else a pipe, whose bytes read are handed out first
  doc->reading = reading;
  return true;
}

// A plain document's bytes. A read of a regular file that comes short has
// met the file's end as it then stood; when that is also where the file
// ended as it was opened, the short read is not a signal's cut, and the
// read that would see the end is not made: all it could add is what was
// written since the moment before, which a reading to the end misses as
// well when the writing comes a moment later. Bytes moved on the
// descriptor by other means (the kernel copy) are not counted, so that the
// end is then found by reading.
long read_plain(Document* doc, char* buffer, size_t size) {
  if (doc->ended) return 0;
  long n = read_fd(doc->fd, buffer, size);
  if (n < 0) return n;
  doc->handed += static_cast<unsigned long long>(n);
  if (static_cast<size_t>(n) < size && doc->file.regular && doc->handed == doc->file.size)
    doc->ended = true;
  return n;
}

}  // namespace

bool open_document(Document* doc, const char* path) {
  FileFacts file;
  int fd = open_for_reading(path, &file);
  return start_document(doc, fd, file, path);
}

bool open_document_in(Document* doc, const HeldDirectory& directory, const char* name) {
  FileFacts file;
  int fd = open_for_reading_in(directory, name, &file);
  return start_document(doc, fd, file, name);
}

bool document_is_plain(const Document* doc) { return doc->reading == nullptr; }

long read_document(Document* doc, char* buffer, size_t size) {
  DocumentReading* r = doc->reading;
  if (!r) return read_plain(doc, buffer, size);
  if (r->failed) return -1;
  if (!r->decoder) {
    // A pipe whose first bytes were read to look for a magic, not found.
    if (r->left == 0) return read_fd(doc->fd, buffer, size);
    size_t n = r->left < size ? r->left : size;
    memcpy(buffer, r->next, n);
    r->next += n;
    r->left -= n;
    return static_cast<long>(n);
  }
  for (;;) {
    if (r->left == 0 && !r->end) {
      long n = read_fd(doc->fd, r->input, sizeof r->input);
      if (n < 0) return -1;
      r->next = r->input;
      r->left = static_cast<size_t>(n);
      r->end = n == 0;
    }
    long n = decode(r->decoder, &r->next, &r->left, r->end, buffer, size);
    if (n != 0 || r->end) return n;
  }
}

size_t read_document_fully(Document* doc, char* buffer, size_t size, bool* failed) {
  size_t got = 0;
  while (got < size) {
    long n = read_document(doc, buffer + got, size - got);
    if (n < 0) *failed = true;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

bool text_is_binary(const char* text, size_t length) {
  return memchr(text, '\0', length < kBinaryWindow ? length : kBinaryWindow) != nullptr;
}

void close_document(Document* doc) {
  if (doc->fd >= 0) close_fd(doc->fd);
  doc->fd = -1;
  if (DocumentReading* r = doc->reading) {
    free_decoder(r->decoder);
    delete r;
  }
  doc->reading = nullptr;
}
