// The operating-system layer. Everything hview needs from the system goes
// through these few operations; one source file per platform implements them.
#ifndef HVIEW_PLATFORM_H
#define HVIEW_PLATFORM_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

/// The directory separator used when a directory and a name are joined.
extern const char path_separator;

/// Makes the standard handles safe to use before anything else opens a file:
/// a closed standard output stays unwritable, so that output to it fails
/// instead of landing in a file opened later.
void platform_init();

/// The value of an environment variable (exact, case-sensitive name), or null
/// when it is not set. An empty value counts as set.
const char* env_lookup(const char* name);

/// True when standard output is a terminal.
bool stdout_is_terminal();
/// True when standard error is a terminal.
bool stderr_is_terminal();
/// The width in columns of the terminal on standard output; 0 when it is
/// not a terminal or does not say.
int stdout_columns();

/// True when something exists at the path, whatever its kind or access.
bool path_exists(const char* path);
/// True when the path exists and can be read.
bool access_read(const char* path);
/// True when the path exists and can be read and written.
bool access_read_write(const char* path);

/// How many processors this process may run on; at least 1.
int processor_count();

/// True when the file is one the system's package manager owns and may put
/// back (POSIX: its real path is in /usr/bin and root owns it).
bool owned_by_package(const char* path);

/// Chooses the buffering of the standard output stream for bulk output.
void tune_stdout();

/// Discards type-ahead and reads one key without echo when standard input is a
/// terminal; otherwise reads one byte. End of input counts as a key (-1).
int wait_key();

/// Replaces the process with the program `argv[0]`, searched in PATH unless it
/// holds a "/". Returns only when the program could not be started.
void run_in_place(const std::vector<std::string>& argv);

/// A new file in memory, open for writing and left open for the programs hview
/// starts, which can open it by `*path`. Returns -1 where the system has none.
int open_memory_file(const char* name, std::string* path);

/// A new file that only this user can read and write, in the temporary
/// directory (TMPDIR, else the system's), open for writing; -1 on failure.
int open_private_file(std::string* path);

/// Runs the program `argv[0]` (found as run_in_place finds it), waits for it
/// and then removes the file `path`, also when hview is ended by a hang-up or
/// termination meanwhile; keyboard interrupts stop the program, not hview.
/// Returns the program's exit status (128 + the signal's number when a signal
/// ended it), or -1 when it could not start; the file is removed either way.
int run_then_remove(const std::vector<std::string>& argv, const std::string& path);

/// The address of `symbol` in the shared library `library` (a file name such
/// as "libz.so.1"), which is loaded on the first call that names it; null
/// when either cannot be found.
void* library_symbol(const char* library, const char* symbol);

/// The path of the running program's file: `argv0` when it holds a "/",
/// otherwise what the system reports for the running process.
std::string executable_path(const char* argv0);

/// Replaces the file at `path`, which `original` was read from, by `image`,
/// atomically: the image goes to a new file in the same directory, which is
/// flushed, given the original's permission bits and renamed over it. A path
/// that no longer names the file read is left alone. On failure the original
/// is untouched and the new file removed; the result is then "file open
/// error" (the new file could not be made) or "file write error", else null.
const char* replace_file(const char* path, FILE* original, const std::vector<char>& image);

// Directory search: the entries of a directory whose names match a wildcard
// pattern under an attribute mask.
enum : int {
  kSearchFiles = 0x01,  ///< regular files (links followed)
  kSearchDirs = 0x10,   ///< regular files and directories
};

/// An open directory search. The search text is "directory/pattern"; a text
/// without "/" searches the current directory.
struct DirSearch {
  void* dir = nullptr;
  std::string directory;
  std::string pattern;
  int mask = 0;
  ~DirSearch();
};

/// Starts a search; yields the first matching name, or returns false when
/// there is none or the directory cannot be read.
bool dir_first(DirSearch* search, const std::string& text, int mask,
               const char** name);
/// Yields the next matching name, or returns false at the end.
bool dir_next(DirSearch* search, const char** name);

/// The platform's wildcard rule for directory searches: "?" is one byte, "*"
/// any run of bytes, letters match without regard to case; "*.*" matches all.
bool dir_pattern_match(const char* pattern, const char* name);

/// How many directory searches this process has started (for tests).
long dir_search_count();

#endif  // HVIEW_PLATFORM_H
