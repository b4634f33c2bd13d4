// Reading a document's text: the file's bytes as they stand, or decoded when
// the name and the first bytes both say the file is compressed.
#include "document.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "decompress.h"

namespace {

// What reading a document takes beyond its file: a decoder, and the file's
// bytes read but not yet decoded (or, without a decoder, not yet handed out).
struct Reading {
  Decoder* decoder = nullptr;
  unsigned char input[1 << 16];
  const unsigned char* next = input;
  size_t left = 0;
  bool end = false;
  bool failed = false;
};

ssize_t read_some(int fd, void* buffer, size_t size) {
  for (;;) {
    ssize_t n = read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// The file's first bytes, without moving its position where it has one. A
// pipe's are read for good and kept in `reading` instead.
size_t read_head(int fd, unsigned char* head, Reading** reading) {
  ssize_t n;
  do n = pread(fd, head, kMagicLength, 0);
  while (n < 0 && errno == EINTR);
  if (n >= 0) return static_cast<size_t>(n);
  if (errno != ESPIPE) return 0;  // the reads of the text will fail in turn
  Reading* r = new Reading;
  while (r->left < kMagicLength) {
    n = read_some(fd, r->input + r->left, kMagicLength - r->left);
    if (n <= 0) break;
    r->left += static_cast<size_t>(n);
  }
  *reading = r;
  for (size_t i = 0; i < r->left; i++) head[i] = r->input[i];
  return r->left;
}

}  // namespace

bool open_document(Document* doc, const char* path) {
  doc->fd = open(path, O_RDONLY | O_CLOEXEC);
  doc->decoder = nullptr;
  if (doc->fd < 0) return false;
  Compression format = compression_named(path);
  if (format == Compression::none || !compression_built(format)) return true;
  unsigned char head[kMagicLength];
  Reading* reading = nullptr;
  size_t length = read_head(doc->fd, head, &reading);
  if (compression_magic(format, head, length)) {
    if (!reading) reading = new Reading;
    reading->decoder = new_decoder(format);
    // A library that cannot start a decoder leaves the text unreadable.
    if (!reading->decoder) reading->failed = true;
  }
  doc->decoder = reading;
  return true;
}

bool document_is_plain(const Document* doc) { return doc->decoder == nullptr; }

long read_document(Document* doc, char* buffer, size_t size) {
  Reading* r = static_cast<Reading*>(doc->decoder);
  if (!r) return read_some(doc->fd, buffer, size);
  if (r->failed) return -1;
  if (!r->decoder) {
    // A pipe whose first bytes were read to look for a magic, not found.
    if (r->left == 0) return read_some(doc->fd, buffer, size);
    size_t n = r->left < size ? r->left : size;
    for (size_t i = 0; i < n; i++) buffer[i] = static_cast<char>(r->next[i]);
    r->next += n;
    r->left -= n;
    return static_cast<long>(n);
  }
  for (;;) {
    if (r->left == 0 && !r->end) {
      ssize_t n = read_some(doc->fd, r->input, sizeof r->input);
      if (n < 0) return -1;
      r->next = r->input;
      r->left = static_cast<size_t>(n);
      r->end = n == 0;
    }
    long n = decode(r->decoder, &r->next, &r->left, r->end, buffer, size);
    if (n != 0 || r->end) return n;
  }
}

void close_document(Document* doc) {
  if (doc->fd >= 0) close(doc->fd);
  doc->fd = -1;
  if (Reading* r = static_cast<Reading*>(doc->decoder)) {
    free_decoder(r->decoder);
    delete r;
  }
  doc->decoder = nullptr;
}
