// Files and directories on Windows: the C runtime's descriptors in binary
// mode, standard output's and error's line ends made here, and directory
// searches matched by hview's own rule.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <stdio.h>

#include <cerrno>
#include <string>

#include "dir_pattern.h"
#include "dir_search_count.h"
#include "files.h"

const char path_separator = '\\';

// Standard output and error are text, as DOS programs wrote them: each line
// feed goes out as CR LF. The C runtime's text mode would add the CR, but
// also to a CR LF already there (a line of a CR LF document that the search
// reports), making CR CR LF; so the two are binary, and write_all adds a CR
// only where none stands before the line feed. A descriptor switched to
// bytes (the copy, the dialogue on the console) is no longer translated.
static bool text_fd[3] = {false, true, true};
static char last_written[3];

bool path_exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool access_read(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool access_read_write(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
}

void output_as_bytes() {
  _setmode(_fileno(stdout), _O_BINARY);
  text_fd[1] = false;
}

// Opening does not wait here, for a device or a pipe either; what is not a
// file (a device such as CON or NUL, a pipe) is closed again at once.
int open_for_reading(const char* path, FileFacts* facts) {
  int fd = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0) {
    int error = errno;
    _close(fd);
    errno = error;
    return -1;
  }
  int kind = st.st_mode & _S_IFMT;
  if (kind != _S_IFREG && kind != _S_IFDIR) {
    _close(fd);
    errno = ENXIO;
    return -1;
  }
  if (facts) {
    facts->regular = kind == _S_IFREG;
    facts->size = facts->regular ? static_cast<unsigned long long>(st.st_size) : 0;
  }
  return fd;
}

// No descriptor holds a directory here: each file opens by its joined path.
void hold_directory(HeldDirectory* directory, const char* path) {
  directory->path = path;
  directory->fd = -1;
}

void release_directory(HeldDirectory*) {}

int open_for_reading_in(const HeldDirectory& directory, const char* name, FileFacts* facts) {
  return open_for_reading((directory.path + path_separator + name).c_str(), facts);
}

long read_fd(int fd, void* buffer, size_t size) {
  unsigned chunk = size > (1u << 30) ? 1u << 30 : static_cast<unsigned>(size);
  return _read(fd, buffer, chunk);
}

// A positioned transfer on the descriptor's handle: the offset in the
// OVERLAPPED record, the handle's own offset not relied on.
static bool transfer_at(int fd, void* buffer, DWORD size, unsigned long long offset, bool write,
                        DWORD* done) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return write ? WriteFile(handle, buffer, size, done, &at) != 0
               : ReadFile(handle, buffer, size, done, &at) != 0;
}

long read_at(int fd, void* buffer, size_t size, unsigned long long offset) {
  size_t total = 0;
  char* out = static_cast<char*>(buffer);
  while (total < size) {
    DWORD chunk = size - total > (1u << 30) ? 1u << 30 : static_cast<DWORD>(size - total), n = 0;
    if (!transfer_at(fd, out + total, chunk, offset + total, false, &n))
      return GetLastError() == ERROR_HANDLE_EOF ? static_cast<long>(total) : -1;
    if (n == 0) break;
    total += n;
  }
  return static_cast<long>(total);
}

int write_at(int fd, const char* data, size_t size, unsigned long long offset) {
  while (size > 0) {
    DWORD chunk = size > (1u << 30) ? 1u << 30 : static_cast<DWORD>(size), n = 0;
    if (!transfer_at(fd, const_cast<char*>(data), chunk, offset, true, &n) || n == 0) return EIO;
    data += n;
    size -= n;
    offset += n;
  }
  return 0;
}

bool rewind_fd(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0; }

void close_fd(int fd) { _close(fd); }

bool remove_file(const char* path) { return DeleteFileA(path) != 0; }

static int write_bytes(int fd, const char* data, size_t size) {
  while (size > 0) {
    unsigned chunk = size > (1u << 30) ? 1u << 30 : static_cast<unsigned>(size);
    int n = _write(fd, data, chunk);
    if (n <= 0) return n < 0 ? errno : EIO;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int write_all(int fd, const char* data, size_t size) {
  if (fd < 1 || fd > 2 || !text_fd[fd]) return write_bytes(fd, data, size);
  char text[8192];
  size_t n = 0;
  char last = last_written[fd];
  for (size_t i = 0; i < size; i++) {
    if (data[i] == '\n' && last != '\r') text[n++] = '\r';
    text[n++] = last = data[i];
    if (n >= sizeof text - 1) {
      int error = write_bytes(fd, text, n);
      if (error) return error;
      n = 0;
    }
  }
  last_written[fd] = last;
  return write_bytes(fd, text, n);
}

// No copy inside the kernel here: the caller's buffered loop does it all.
void kernel_copy(int, int) {}

// --- Directory search -----------------------------------------------------

namespace {
struct FindState {
  HANDLE handle;
  WIN32_FIND_DATAA data;
  bool pending;  // data holds an entry not yet examined
};
}  // namespace

static void close_search(DirSearch* search) {
  FindState* state = static_cast<FindState*>(search->dir);
  if (!state) return;
  FindClose(state->handle);
  delete state;
  search->dir = nullptr;
}

DirSearch::~DirSearch() { close_search(this); }

// Hidden and system entries are never found; a directory only under
// kSearchDirs.
static bool kind_wanted(const DirSearch* search, DWORD attributes) {
  if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return false;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return search->mask & kSearchDirs;
  return true;
}

bool dir_next(DirSearch* search, const char** name) {
  FindState* state = static_cast<FindState*>(search->dir);
  if (!state) return false;
  for (;;) {
    if (!state->pending && !FindNextFileA(state->handle, &state->data)) break;
    state->pending = false;
    if (dir_pattern_match(search->pattern.c_str(), state->data.cFileName) &&
        kind_wanted(search, state->data.dwFileAttributes)) {
      *name = state->data.cFileName;
      return true;
    }
  }
  close_search(search);
  return false;
}

bool dir_first(DirSearch* search, const std::string& text, int mask, const char** name) {
  close_search(search);
  count_dir_search();
  // Every entry of the directory is read and hview's own rule decides,
  // never the system's, which also matches through the short 8.3 names.
  size_t split = text.find_last_of("\\/:");
  split = split == std::string::npos ? 0 : split + 1;
  search->directory = text.substr(0, split);
  search->pattern = text.substr(split);
  search->mask = mask;
  FindState* state = new FindState;
  state->handle = FindFirstFileA((search->directory + "*").c_str(), &state->data);
  if (state->handle == INVALID_HANDLE_VALUE) {
    delete state;
    return false;
  }
  state->pending = true;
  search->dir = state;
  return dir_next(search, name);
}
