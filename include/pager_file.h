// The file the pager is handed for a document.
#ifndef HVIEW_PAGER_FILE_H
#define HVIEW_PAGER_FILE_H

#include <string>

/// The path the pager is handed for the document at `path`: the path itself
/// for a plain document or one that cannot be opened; for a compressed one a
/// file holding its text, a memory file where the system has them, else a
/// private temporary file whose path is also stored in `temp`, to be removed
/// once the pager has ended. Ends the run when the text cannot be read or is
/// longer than kMostPagedText.
std::string pager_path(const char* path, std::string* temp);
/// pager_path for a pager that hview waits for: the memory file's descriptor
/// is stored in `*memory_fd` (-1 when there is none), to be closed after it.
std::string pager_path(const char* path, std::string* temp, int* memory_fd);

/// The most text a compressed document may give the pager: its memory file
/// or private file would otherwise grow with whatever a small file decodes
/// to. A longer text ends the run, with nothing left behind; a copy to a
/// file or a pipe has no such bound.
constexpr unsigned long long kMostPagedText = 256ull << 20;

#endif  // HVIEW_PAGER_FILE_H
