// The count of directory searches, kept beside the searches of every system.
#include "dir_search_count.h"

#include <atomic>

// Atomic: the search lists sections on several threads at once.
static std::atomic<long> search_count;

void count_dir_search() { search_count++; }

long dir_search_count() { return search_count; }
