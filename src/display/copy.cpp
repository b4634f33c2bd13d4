// Copying a document to standard output.
#include <stdio.h>

#include <cerrno>

#include "display.h"
#include "driver.h"

void copy_file(const char* path) {
  FILE* file = fopen(path, "r");
  if (!file) fatal(path, "file open error");
  static char stream_buffer[1 << 20];
  setvbuf(file, stream_buffer, _IOFBF, sizeof stream_buffer);
  char buffer[2048];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
    if (fwrite(buffer, 1, n, stdout) != n) output_failed(errno);
  if (ferror(file)) fatal(path, "file read error");
  fclose(file);
}
