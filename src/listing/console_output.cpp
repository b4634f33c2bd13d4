// The buffered console output: one buffer in front of standard output's
// handle, written in few large writes.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "driver.h"
#include "listing.h"
#include "platform.h"

static const unsigned kBufferSize = 4096;
static const unsigned kFlushAt = kBufferSize - 1;

static char* buffer;
static unsigned pending;

void open_xprintf() {
  buffer = static_cast<char*>(malloc(kBufferSize));
  if (!buffer) fatal(nullptr, "memory exhaust in open_xprintf()");
  pending = 0;
}

void xflush() {
  // A failed write ends the run: a listing that did not arrive is never
  // reported as a success.
  unsigned count = pending;
  pending = 0;
  if (int error = write_all(1, buffer, count)) output_failed(error);
}

void xputs(const char* text) {
  char* const b = buffer;
  unsigned count = pending;
  for (const char* p = text; *p; p++) {
    b[count++] = *p;
    if (count >= kFlushAt) {
      pending = count;
      xflush();
      count = 0;
    }
  }
  pending = count;
}

void xprintf(const char* format, ...) {
  char piece[256];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof piece) {
    xputs(piece);
    return;
  }
  // A longer piece is written whole, formatted again to its own size.
  std::vector<char> whole(n + 1);
  va_start(args, format);
  vsnprintf(whole.data(), whole.size(), format, args);
  va_end(args);
  xputs(whole.data());
}
