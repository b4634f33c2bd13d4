// Memory for the run: an arena for what lives until the process ends, and
// the heap for temporary arrays, both never returning without memory.
#ifndef HVIEW_ARENA_H
#define HVIEW_ARENA_H

#include <cstddef>

/// Arena state: bytes left in the current 2048-byte block, next free byte.
/// Each thread has a block of its own, so that threads may list sections at
/// once.
extern thread_local long arena_left;
extern thread_local char* arena_next;

/// Memory that lives until the process ends; never returns null.
void* arena_alloc(size_t size);
/// Gives back every block arena_alloc handed out on the calling thread,
/// leaving its arena as at the start. For a process that runs case after case (a
/// fuzz target); a run of hview never calls it, since its objects live until
/// it ends.
void arena_release();
/// Heap memory for temporary arrays, released with free; never returns null.
void* xmalloc(size_t size);

#endif  // HVIEW_ARENA_H
