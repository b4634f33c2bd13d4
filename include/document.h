// Reading a document's text, whatever form the file keeps it in. The copy,
// the pager and the search all read documents through this one unit.
#ifndef HVIEW_DOCUMENT_H
#define HVIEW_DOCUMENT_H

#include <cstddef>

#include "files.h"

/// What reading a document's text takes beyond its file (a decoder, bytes
/// read ahead); the document unit's own.
struct DocumentReading;

/// An open document. `fd` is the file itself; `reading` is null for a plain
/// document, whose text is the file's bytes as they stand.
struct Document {
  int fd = -1;
  DocumentReading* reading = nullptr;
  /// What the opening found of a plain document's file, and how much of it
  /// read_document has handed out, by which it knows the file's end.
  FileFacts file;
  unsigned long long handed = 0;
  bool ended = false;
};

/// Opens the document at `path`: the one way every reader opens a document.
/// Returns false when the file cannot be opened for reading (errno tells
/// why), and without waiting, errno ENXIO, when it is not a file: a FIFO, a
/// device or a socket put where a document was.
bool open_document(Document* doc, const char* path);
/// open_document for the document whose file is `name` in a held directory.
bool open_document_in(Document* doc, const HeldDirectory& directory, const char* name);

/// True when the document's text is the file's own bytes, so that a caller
/// may move them by other means than read_document (a kernel copy).
bool document_is_plain(const Document* doc);

/// Reads up to `size` bytes of the document's text into `buffer`. Returns the
/// count, 0 at the end of the text, or -1 when the file cannot be read or its
/// contents cannot be decoded.
long read_document(Document* doc, char* buffer, size_t size);

/// Reads until `size` bytes of the text are in `buffer` or the text ends.
/// Returns the count read; `*failed` is set when the text could not be read
/// on to its end.
size_t read_document_fully(Document* doc, char* buffer, size_t size, bool* failed);

/// How much of a document's text decides whether it is binary: a reader
/// that tells binary documents apart reads this much first (all of a
/// shorter text), whatever it reads afterwards. A binary format shows a NUL
/// in its first bytes; more would make a description decode further into
/// each manual page than its NAME section takes.
constexpr size_t kBinaryWindow = 2 << 10;

/// Whether a document whose text begins with the `length` bytes at `text`
/// is binary: a NUL among its first kBinaryWindow bytes. The same answer
/// for the same document whoever asks and whatever was read before, given
/// at least kBinaryWindow bytes or the whole text.
bool text_is_binary(const char* text, size_t length);

/// Closes the document and releases whatever reading it took.
void close_document(Document* doc);

#endif  // HVIEW_DOCUMENT_H
