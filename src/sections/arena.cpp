// xmalloc, the arena for objects that live until the process ends, and
// smalloc, the heap for temporary arrays.
#include <stdlib.h>

#include "arena.h"
#include "output.h"

thread_local long arena_left;
thread_local char* arena_next;

static const long kBlockSize = 2048;
// Rounding to the pointer's alignment keeps nodes and arrays aligned.
static const size_t kUnit = alignof(void*);

void* xmalloc(size_t size) {
  if (size > static_cast<size_t>(kBlockSize)) {
    // A block of its own, so that the current block goes on serving.
    void* block = malloc(size);
    if (!block) fatal(nullptr, "memory exhaust in xmalloc()");
    return block;
  }
  if (arena_left - static_cast<long>(size) <= 0) {
    arena_next = static_cast<char*>(malloc(kBlockSize));
    if (!arena_next) fatal(nullptr, "memory exhaust in xmalloc()");
    arena_left = kBlockSize;
  }
  size = (size + kUnit - 1) & ~(kUnit - 1);
  char* p = arena_next;
  arena_next += size;
  arena_left -= static_cast<long>(size);
  return p;
}

void* smalloc(size_t size) {
  void* block = malloc(size ? size : 1);
  if (!block) fatal(nullptr, "memory exhaust in smalloc()");
  return block;
}
