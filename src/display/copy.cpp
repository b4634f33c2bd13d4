// Copying a document to standard output.
#include "copy.h"

#include <unistd.h>

#include "document.h"
#include "files.h"
#include "output.h"

void copy_file(const char* path) {
  Document doc;
  if (!open_document(&doc, path)) fatal(path, "file open error");
  // What the output holds (a verbose report) goes first, as text; the
  // document's bytes go behind it unchanged.
  flush_output();
  output_as_bytes();
  if (document_is_plain(&doc)) kernel_copy(doc.fd, STDOUT_FILENO);
  // What the kernel did not copy goes through this buffer: a compressed
  // document, an output the kernel cannot write to, the rest after a call
  // that failed (here a read error is told from a write error), and the
  // read that finds the end.
  static char buffer[1 << 16];
  long n;
  bool line_open = false;  // the text written so far ends inside a line
  while ((n = read_document(&doc, buffer, sizeof buffer)) > 0) {
    xwrite(buffer, static_cast<size_t>(n));
    line_open = buffer[n - 1] != '\n';
  }
  if (n < 0) {
    // The message starts on a line of its own, not glued to the text's last.
    if (line_open) xwrite("\n", 1);
    fatal(path, "file read error");
  }
  close_document(&doc);
}
