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
  output_as_bytes();
  static char buffer[1 << 16];
  long n;
  while ((n = read_document(&doc, buffer, sizeof buffer)) > 0)
    if (fwrite(buffer, 1, static_cast<size_t>(n), stdout) != static_cast<size_t>(n))
      output_failed(errno);
  if (n < 0) fatal(path, "file read error");
  close_document(&doc);
}
