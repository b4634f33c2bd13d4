// Reading a document's text.
#include "document.h"

#include <unistd.h>

#include <cerrno>

#include "platform.h"

bool open_document(Document* doc, const char* path) {
  doc->fd = open_for_reading(path);
  doc->decoder = nullptr;
  return doc->fd >= 0;
}

bool document_is_plain(const Document* doc) { return doc->decoder == nullptr; }

long read_document(Document* doc, char* buffer, size_t size) {
  for (;;) {
    ssize_t n = read(doc->fd, buffer, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -1;
  }
}

void close_document(Document* doc) {
  if (doc->fd >= 0) close(doc->fd);
  doc->fd = -1;
}
