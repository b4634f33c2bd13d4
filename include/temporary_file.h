// The private file that hands a text to a started program: a file of the
// text's own name in a new directory that only this user can read. One
// source file per platform implements it.
#ifndef HVIEW_TEMPORARY_FILE_H
#define HVIEW_TEMPORARY_FILE_H

#include <string>

/// A private file and the directory made for it.
struct PrivateFile {
  std::string dir;
  std::string path;  // `dir`, a separator, the name asked for
};

/// Makes a new directory that only this user can read, in the temporary
/// directory (POSIX: TMPDIR, else the system's; Windows: the user's own),
/// and in it the file `name`, open for writing: returns its descriptor, or
/// -1 with nothing left behind. Until remove_private_file, a signal that
/// ends the run (Windows: the console closed) removes both first. One such
/// file at a time.
int open_private_file(const char* name, PrivateFile* file);

/// Removes the file and its directory, and ends what open_private_file
/// arranged for an ending signal. Harmless for a file never made.
void remove_private_file(const PrivateFile& file);

/// A scratch file of the run's own, open for reading and writing (read_at,
/// write_at), in the same temporary directory: it has no name anyone else
/// can open, and it is gone once closed or the run ends however it ends.
/// Returns its descriptor, or -1 where none can be made.
int open_scratch_file();

#endif  // HVIEW_TEMPORARY_FILE_H
