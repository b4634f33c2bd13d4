// arena_alloc, the arena for objects that live until the process ends, and
// xmalloc, the heap for temporary arrays.
#include <stddef.h>
#include <stdlib.h>

#include "arena.h"
#include "output.h"

thread_local long arena_left;
thread_local char* arena_next;

static const long kBlockSize = 2048;
// Rounding to the pointer's alignment keeps nodes and arrays aligned.
static const size_t kUnit = alignof(void*);

// Every block the thread's arena took, each linked to the one taken before
// it through a header in front of it, so that arena_release can give them
// all back. The header keeps malloc's own alignment for what follows it.
union BlockHeader {
  BlockHeader* previous;
  max_align_t align;
};
static thread_local BlockHeader* last_block;

static char* new_block(size_t size) {
  BlockHeader* block = static_cast<BlockHeader*>(malloc(sizeof(BlockHeader) + size));
  // The messages keep the names the two allocators had when they were
  // first written, which is what a user who met one has seen.
  if (!block) fatal(nullptr, "memory exhaust in xmalloc()");
  block->previous = last_block;
  last_block = block;
  return reinterpret_cast<char*>(block + 1);
}

void* arena_alloc(size_t size) {
  if (size > static_cast<size_t>(kBlockSize)) {
    // A block of its own, so that the current block goes on serving.
    return new_block(size);
  }
  if (arena_left - static_cast<long>(size) <= 0) {
    arena_next = new_block(kBlockSize);
    arena_left = kBlockSize;
  }
  size = (size + kUnit - 1) & ~(kUnit - 1);
  char* p = arena_next;
  arena_next += size;
  arena_left -= static_cast<long>(size);
  return p;
}

void arena_release() {
  while (last_block) {
    BlockHeader* previous = last_block->previous;
    free(last_block);
    last_block = previous;
  }
  arena_left = 0;
  arena_next = nullptr;
}

void* xmalloc(size_t size) {
  void* block = malloc(size ? size : 1);
  if (!block) fatal(nullptr, "memory exhaust in smalloc()");
  return block;
}
