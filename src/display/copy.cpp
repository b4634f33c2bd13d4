// Copying a document to standard output.
#include <stdio.h>

#include <cerrno>

#include "display.h"
#include "document.h"
#include "driver.h"
#include "platform.h"

void copy_file(const char* path) {
  Document doc;
  if (!open_document(&doc, path)) fatal(path, "file open error");
  int out = fileno(stdout);
  if (document_is_plain(&doc)) {
    // The kernel writes behind the stream's back: what the stream holds (a
    // verbose report) must be out first.
    flush_output();
    kernel_copy(doc.fd, out);
  }
  // What the kernel did not copy goes through this buffer: a compressed
  // document, an output the kernel cannot write to, the rest after a call
  // that failed (here a read error is told from a write error), and the
  // read that finds the end.
  static char buffer[1 << 16];
  long n;
  while ((n = read_document(&doc, buffer, sizeof buffer)) > 0)
    if (fwrite(buffer, 1, static_cast<size_t>(n), stdout) != static_cast<size_t>(n))
      output_failed(errno);
  if (n < 0) fatal(path, "file read error");
  close_document(&doc);
}
