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
/// True when the path exists and can be read and written. A file whose
/// owner may not write it counts as read-only, for the superuser too.
bool access_read_write(const char* path);

/// How many processors this process may run on; at least 1.
int processor_count();

/// True when the file is one the system's package manager owns and may put
/// back (POSIX: its real path is in /usr/bin and root owns it).
bool owned_by_package(const char* path);

/// Copies the file open on `from`, from its offset on, to the file open on
/// `to` inside the kernel where the system can, advancing both offsets by what
/// went. It may stop anywhere (or move nothing: a platform without such a copy
/// does nothing); the caller then copies the rest, and meets any error, itself.
void kernel_copy(int from, int to);

/// From here on standard output's handle passes bytes unchanged, with no
/// line-end translation (where the system has one). What was written before
/// must be out first.
void output_as_bytes();

/// Opens a file for reading its bytes unchanged, in a descriptor no started
/// program inherits. Returns -1 (errno set) when it cannot be opened. Opening
/// never waits: what is neither a regular file nor a directory (a FIFO, a
/// device, a socket) is refused with errno ENXIO. A directory opens, and its
/// reads fail at once.
int open_for_reading(const char* path);

/// Reads up to `size` bytes from the descriptor, again when a signal cuts a
/// read short. Returns the count, 0 at the end, or -1 (errno set).
long read_fd(int fd, void* buffer, size_t size);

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

/// True when the terminal shows text as UTF-8: the user's locale (LC_CTYPE)
/// encodes it so (POSIX), the console's output code page is 65001 (Windows).
bool locale_is_utf8();

/// The first character of the `length` bytes at `text` (`length` > 0) as a
/// terminal in the user's UTF-8 locale shows it: returns how many bytes it
/// takes (at least 1) and stores in `*columns` how many columns it fills
/// (wcwidth: 2 for an East Asian wide character, 0 for a combining mark).
/// A byte that is not valid UTF-8 is one character of one column, and so is
/// a character the locale gives no width.
size_t utf8_char_columns(const char* text, size_t length, int* columns);

/// Prepares standard output for the self-install's Japanese dialogue; true
/// when it is to be written in UTF-8, false for Shift_JIS. What was written
/// before must be out first. What it changes in the console, platform_exit
/// puts back.
bool open_dialogue();

/// Puts back whatever the run changed in the console; called on every way
/// out (fatal, finish, failed output), harmless when nothing changed.
void platform_exit();

/// Discards type-ahead and reads one key without echo when standard input is a
/// terminal; otherwise reads one byte. End of input counts as a key (-1).
int wait_key();

/// Replaces the process with the program `argv[0]`, searched in PATH unless it
/// holds a "/". Returns only when the program could not be started, with the
/// reason as an errno value (ENOENT when it was found nowhere).
int run_in_place(const std::vector<std::string>& argv);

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
/// ended it), or -1 when it could not start, with the reason as an errno
/// value in `*error` (ENOENT when it was found nowhere); the file is removed
/// either way.
int run_then_remove(const std::vector<std::string>& argv, const std::string& path,
                    int* error);

/// Runs the program `argv[0]` (found as run_in_place finds it) and waits for
/// it; keyboard interrupts meanwhile stop the program, not hview, and are
/// hview's again afterwards. Returns the program's exit status (128 + the
/// signal's number when a signal ended it), or -1 when it could not start,
/// with the reason as an errno value in `*error`.
int run_and_wait(const std::vector<std::string>& argv, int* error);

/// The address of `symbol` in the shared library `library` (a file name such
/// as "libz.so.1"), which is loaded on the first call that names it; null
/// when either cannot be found.
void* library_symbol(const char* library, const char* symbol);

/// The path of the running program's file: `argv0` when it holds a "/",
/// otherwise what the system reports for the running process.
std::string executable_path(const char* argv0);

/// The executable being rewritten by the self-install. A caller relies on:
/// open_executable opens the file itself (links resolved) and holds it
/// against every other self-install until close_executable or the end of
/// the process, so that runs take turns (the new file put in its place is
/// held too, until then); read_executable gives its bytes as
/// they stood when it was opened; replace_executable puts a whole new image
/// in its place in one step, keeping its owner, group, mode and other
/// attributes, so that the path names at every moment either the old file or
/// the whole new one, and leaves nothing behind when it fails or the run is
/// interrupted. (A system that cannot write a running program may write the
/// new file beside it, move the running one aside and the new one in.)
struct ExecutableFile {
  std::string path;       ///< the file itself, links resolved
  size_t length = 0;      ///< the image's length in bytes
  void* state = nullptr;  ///< the platform's own
};

/// Opens and locks the file at `path`, waiting for another self-install to
/// finish first, and sets `length`. Returns null, or the reason it cannot be
/// rewritten: "file open error", or a refusal that leaves it untouched.
const char* open_executable(ExecutableFile* file, const char* path);
/// Reads the whole image into `image`, `length` bytes. Returns null or
/// "file read error".
const char* read_executable(ExecutableFile* file, char* image);
/// Puts `image` in place of the file. Returns null, "file open error" (no new
/// file could be made beside it), "file write error", or a refusal; then the
/// file is untouched.
const char* replace_executable(ExecutableFile* file, const char* image, size_t length);
/// Releases the file and the lock.
void close_executable(ExecutableFile* file);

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

/// The wildcard rule of every directory search, the same on every system:
/// "?" is one byte, "*" any run of bytes, letters match without regard to
/// case; "*.*" matches all.
bool dir_pattern_match(const char* pattern, const char* name);

/// How many directory searches this process has started (for tests).
long dir_search_count();

#endif  // HVIEW_PLATFORM_H
