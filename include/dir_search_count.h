// A count of the directory searches a process starts, by which tests see how
// many directory passes a job makes.
#ifndef HVIEW_DIR_SEARCH_COUNT_H
#define HVIEW_DIR_SEARCH_COUNT_H

/// Counts one more directory search; dir_first calls it on every system.
/// Safe from several threads at once.
void count_dir_search();

/// How many directory searches this process has started.
long dir_search_count();

#endif  // HVIEW_DIR_SEARCH_COUNT_H
