// The executable that the self-install rewrites: whether the package
// manager owns it, and its replacement in one step. One source file per
// platform implements them.
#ifndef HVIEW_EXECUTABLE_FILE_H
#define HVIEW_EXECUTABLE_FILE_H

#include <cstddef>
#include <string>

/// True when the file is one the system's package manager owns and may put
/// back (POSIX: its real path is in /usr/bin and root owns it).
bool owned_by_package(const char* path);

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

#endif  // HVIEW_EXECUTABLE_FILE_H
