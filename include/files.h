// Files and directories through the operating system: path tests, reading
// and writing by descriptor, the copy inside the kernel, removal and the
// directory search. One source file per platform implements them.
#ifndef HVIEW_FILES_H
#define HVIEW_FILES_H

#include <cstddef>
#include <string>

/// The directory separator used when a directory and a name are joined.
extern const char path_separator;

/// True when something exists at the path, whatever its kind or access.
bool path_exists(const char* path);
/// True when the path exists and can be read.
bool access_read(const char* path);
/// True when the path exists and can be read and written. A file whose
/// owner may not write it counts as read-only, for the superuser too.
bool access_read_write(const char* path);

/// Copies the file open on `from`, from its offset on, to the file open on
/// `to` inside the kernel where the system can, advancing both offsets by what
/// went. It may stop anywhere (or move nothing: a platform without such a copy
/// does nothing); the caller then copies the rest, and meets any error, itself.
void kernel_copy(int from, int to);

/// From here on standard output's handle passes bytes unchanged, with no
/// line-end translation (where the system has one). What was written before
/// must be out first.
void output_as_bytes();

/// What opening a file found out about it.
struct FileFacts {
  bool regular = false;          ///< a regular file, whose size follows
  unsigned long long size = 0;  ///< its size as it was opened
};

/// Opens a file for reading its bytes unchanged, in a descriptor no started
/// program inherits. Returns -1 (errno set) when it cannot be opened. Opening
/// never waits: what is neither a regular file nor a directory (a FIFO, a
/// device, a socket) is refused with errno ENXIO. A directory opens, and its
/// reads fail at once. `facts`, when given, is filled in.
int open_for_reading(const char* path, FileFacts* facts = nullptr);

/// A directory held open while many of its files are opened, so that each
/// opens by its name there without the system walking the directory's path
/// again; where the system cannot hold one, the name is joined to the path.
struct HeldDirectory {
  std::string path;
  int fd = -1;  ///< -1 where the directory is not held
};

/// Holds the directory at `path` for open_for_reading_in; one that cannot
/// be held is still usable, its files then opened by their paths.
void hold_directory(HeldDirectory* directory, const char* path);
/// Lets go of a directory held by hold_directory.
void release_directory(HeldDirectory* directory);
/// open_for_reading for the file `name` in a held directory, with the same
/// contract as for the joined path.
int open_for_reading_in(const HeldDirectory& directory, const char* name,
                        FileFacts* facts = nullptr);

/// Reads up to `size` bytes from the descriptor, again when a signal cuts a
/// read short, and waiting for the data as a blocking descriptor does (one
/// that open_for_reading opened may be left non-blocking). Returns the
/// count, 0 at the end, or -1 (errno set).
long read_fd(int fd, void* buffer, size_t size);

/// Reads up to `size` bytes at `offset` of the file, leaving the
/// descriptor's offset alone, so that threads may read one file at once.
/// Returns the count (less than `size` only at the end), or -1.
long read_at(int fd, void* buffer, size_t size, unsigned long long offset);
/// Writes all `size` bytes at `offset` of the file, leaving the
/// descriptor's offset alone, so that threads may write one file at once.
/// Returns 0, or the errno value of the write that failed.
int write_at(int fd, const char* data, size_t size, unsigned long long offset);

/// Sets the descriptor's offset back to the file's start; false where the
/// file has no offset (a pipe).
bool rewind_fd(int fd);

/// Closes a descriptor that one of these operations opened.
void close_fd(int fd);

/// Removes the file at `path`; false when it could not be removed.
bool remove_file(const char* path);

/// Writes all `size` bytes to the descriptor. Returns 0, or the errno value
/// of the write that failed.
int write_all(int fd, const char* data, size_t size);

// Directory search: the entries of a directory whose names match a wildcard
// pattern (dir_pattern.h) under an attribute mask.
enum : int {
  kSearchFiles = 0x01,  ///< regular files (links followed)
  kSearchDirs = 0x10,   ///< regular files and directories
};

/// Which file a name leads to, links followed: two names of one file (a
/// symbolic link, a linked directory, a hard link) give the same identity.
/// All zero where the system does not tell, which matches no other file.
struct FileIdentity {
  unsigned long long device = 0, file = 0;
  bool known() const { return device != 0 || file != 0; }
  bool operator==(const FileIdentity& other) const {
    return device == other.device && file == other.file;
  }
};

/// An open directory search. The search text is "directory/pattern"; a text
/// without "/" searches the current directory.
struct DirSearch {
  void* dir = nullptr;
  std::string directory;
  std::string pattern;
  int mask = 0;
  /// The identity of the entry yielded last. POSIX takes it from the entry
  /// itself (its file number, the directory's device: one lookup a search)
  /// and looks up a link or an entry of unknown type; Windows tells none.
  FileIdentity identity;
  unsigned long long device = 0;  // the directory's, once looked up
  bool device_known = false;
  ~DirSearch();
};

/// Starts a search; yields the first matching name, or returns false when
/// there is none or the directory cannot be read.
bool dir_first(DirSearch* search, const std::string& text, int mask,
               const char** name);
/// Yields the next matching name, or returns false at the end.
bool dir_next(DirSearch* search, const char** name);

#endif  // HVIEW_FILES_H
