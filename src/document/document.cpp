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

// The file's first bytes. The file is set back to its start where it can
// be; a pipe's bytes are kept in `reading` instead, to be handed out first.
size_t read_head(int fd, unsigned char* head, DocumentReading** reading) {
  size_t length = 0;
  while (length < kMagicLength) {
    long n = read_fd(fd, head + length, kMagicLength - length);
    if (n <= 0) break;
    length += static_cast<size_t>(n);
  }
  if (rewind_fd(fd)) return length;
  DocumentReading* r = new DocumentReading;
  for (size_t i = 0; i < length; i++) r->input[i] = head[i];
  r->left = length;
  *reading = r;
  return length;
}

}  // namespace

bool open_document(Document* doc, const char* path) {
  doc->fd = open_for_reading(path);
  doc->reading = nullptr;
  if (doc->fd < 0) return false;
  Compression format = compression_named(path);
  if (format == Compression::none || !compression_built(format)) return true;
  unsigned char head[kMagicLength];
  DocumentReading* reading = nullptr;
  size_t length = read_head(doc->fd, head, &reading);
  // A library missing at run time counts as a format left out of the build.
  if (compression_magic(format, head, length) && compression_available(format)) {
    if (!reading) reading = new DocumentReading;
    reading->decoder = new_decoder(format);
    // A library that cannot start a decoder leaves the text unreadable.
    if (!reading->decoder) reading->failed = true;
  }
  doc->reading = reading;
  return true;
}

bool document_is_plain(const Document* doc) { return doc->reading == nullptr; }

long read_document(Document* doc, char* buffer, size_t size) {
  DocumentReading* r = doc->reading;
  if (!r) return read_fd(doc->fd, buffer, size);
  if (r->failed) return -1;
  if (!r->decoder) {
    // A pipe whose first bytes were read to look for a magic, not found.
    if (r->left == 0) return read_fd(doc->fd, buffer, size);
    size_t n = r->left < size ? r->left : size;
    for (size_t i = 0; i < n; i++) buffer[i] = static_cast<char>(r->next[i]);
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
