// Files made to hand a text to a started program: in memory where the
// system has such files, else private in the temporary directory. One source
// file per platform implements them.
#ifndef HVIEW_TEMPORARY_FILE_H
#define HVIEW_TEMPORARY_FILE_H

#include <string>

/// A new file in memory, open for writing and left open for the programs hview
/// starts, which can open it by `*path`. Returns -1 where the system has none.
int open_memory_file(const char* name, std::string* path);

/// A new file that only this user can read and write, in the temporary
/// directory (TMPDIR, else the system's), open for writing; -1 on failure.
int open_private_file(std::string* path);

#endif  // HVIEW_TEMPORARY_FILE_H
