// The file the pager is handed for a document.
#ifndef HVIEW_PAGER_FILE_H
#define HVIEW_PAGER_FILE_H

#include <string>

#include "temporary_file.h"

/// What the pager is handed for a document: the document's own path for a
/// plain one; for a compressed one a private file of its decoded name
/// ("README" for "README.gz") holding its text, in `temp`, to be removed
/// (release_pager_file) once the pager has ended.
struct PagerFile {
  std::string path;
  PrivateFile temp;  // empty for a plain document
};

/// Readies what the pager is handed for the document at `path`. Returns null,
/// or, with nothing left behind, the message of what went wrong ("file open
/// error", "file read error", "text too long to page (over 256 MiB)",
/// "temporary file error", "file write error") with its subject in `*who`;
/// a document that cannot be opened, or is no file, is never handed over.
const char* ready_pager_file(const char* path, PagerFile* file, std::string* who);

/// Removes the private file, if there is one.
void release_pager_file(const PagerFile& file);

/// The name the text of the document at `path` goes under: its file name
/// without a compression's extension ("gzip.1" for "dir/gzip.1.gz"), or the
/// whole file name where that would leave nothing.
std::string decoded_name(const char* path);

/// The most text a compressed document may give the pager: its private file
/// would otherwise grow with whatever a small file decodes to. A longer text
/// is not paged, with nothing left behind; a copy to a file or a pipe has
/// no such bound.
constexpr unsigned long long kMostPagedText = 256ull << 20;

#endif  // HVIEW_PAGER_FILE_H
