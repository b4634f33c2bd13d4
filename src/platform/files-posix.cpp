// Files and directories on POSIX systems; on Linux the copy stays inside
// the kernel.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "dir_pattern.h"
#include "dir_search_count.h"
#include "files.h"
#include "posix_common.h"
#if HVIEW_LINUX
#include <sys/sendfile.h>
#endif

const char path_separator = '/';

bool path_exists(const char* path) { return access(path, F_OK) == 0; }

bool access_read(const char* path) { return access(path, R_OK) == 0; }

bool access_read_write(const char* path) {
  // The superuser passes access() for any file; a program its owner may not
  // write stays read-only for the superuser too.
  struct stat st;
  return access(path, R_OK | W_OK) == 0 && stat(path, &st) == 0 && (st.st_mode & S_IWUSR);
}

#if HVIEW_LINUX
void kernel_copy(int from, int to) {
  struct stat out;
  if (fstat(to, &out) != 0) return;
  // One large request a call: the kernel returns early by itself at the end
  // of the file, at a full pipe and at a signal.
  const size_t chunk = size_t(1) << 30;
  if (S_ISFIFO(out.st_mode)) {
    // A larger pipe lets each side move more between two wake-ups; where
    // the system refuses, the pipe stays as it was.
    if (fcntl(to, F_GETPIPE_SZ) < (1 << 20)) fcntl(to, F_SETPIPE_SZ, 1 << 20);
    while (splice(from, nullptr, to, nullptr, chunk, 0) > 0) {
    }
    return;
  }
  if (!S_ISREG(out.st_mode)) return;
  ssize_t n;
  while ((n = copy_file_range(from, nullptr, to, nullptr, chunk, 0)) > 0) {
  }
  // Between two kinds of file system, or where one has no copy of its own,
  // sendfile still keeps the bytes inside the kernel. Output opened for
  // appending is refused by both and left to the caller.
  if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
    while (sendfile(to, from, nullptr, chunk) > 0) {
    }
}
#else
// POSIX has no copy inside the kernel: the caller's read and write do it all.
void kernel_copy(int, int) {}
#endif

void output_as_bytes() {}

// Opened without waiting, so that a FIFO without a writer or a device that
// waits for a line cannot stop the run in open, and never made the
// controlling terminal; what is not a file is closed again at once. What
// stays open is a regular file or a directory, whose reads O_NONBLOCK does
// not touch (a regular file always has its data to give), so the flag is
// left on rather than cleared for every document: read_fd clears it should
// a file system ever answer a read with EAGAIN.
const int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// Keeps a descriptor just opened with kReadFlags if it is a file or a
// directory, telling what it is.
static int checked_for_reading(int fd, FileFacts* facts) {
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    close(fd);
    errno = ENXIO;
    return -1;
  }
  if (facts) {
    facts->regular = S_ISREG(st.st_mode);
    facts->size = facts->regular ? static_cast<unsigned long long>(st.st_size) : 0;
  }
  return fd;
}

int open_for_reading(const char* path, FileFacts* facts) {
  return checked_for_reading(open(path, kReadFlags), facts);
}

void hold_directory(HeldDirectory* directory, const char* path) {
  directory->path = path;
  directory->fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void release_directory(HeldDirectory* directory) {
  if (directory->fd >= 0) close(directory->fd);
  directory->fd = -1;
}

int open_for_reading_in(const HeldDirectory& directory, const char* name, FileFacts* facts) {
  if (directory.fd < 0)
    return open_for_reading((directory.path + path_separator + name).c_str(), facts);
  return checked_for_reading(openat(directory.fd, name, kReadFlags), facts);
}

long read_fd(int fd, void* buffer, size_t size) {
  for (;;) {
    ssize_t n = read(fd, buffer, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    // A file opened without waiting reads as any other: where a file system
    // would have the read wait, it waits. Of the flags F_SETFL sets, the
    // open asked for O_NONBLOCK alone.
    if (errno == EAGAIN) {
      int flags = fcntl(fd, F_GETFL);
      if (flags >= 0 && (flags & O_NONBLOCK) && fcntl(fd, F_SETFL, 0) == 0) continue;
      errno = EAGAIN;
    }
    return n;
  }
}

bool rewind_fd(int fd) { return lseek(fd, 0, SEEK_SET) == 0; }

void close_fd(int fd) { close(fd); }

bool remove_file(const char* path) { return unlink(path) == 0; }

long read_at(int fd, void* buffer, size_t size, unsigned long long offset) {
  size_t done = 0;
  char* out = static_cast<char*>(buffer);
  while (done < size) {
    ssize_t n = pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<long>(done);
}

int write_at(int fd, const char* data, size_t size, unsigned long long offset) {
  while (size > 0) {
    ssize_t n = pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<unsigned long long>(n);
  }
  return 0;
}

int write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

// The stream of a search comes from a descriptor of hview's own, so that no
// program started meanwhile inherits it. Each search has its own stream, so
// that searches may nest: an entry stays valid until its stream is read on.
static DIR* open_stream(const char* path) {
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = fdopendir(fd);
  if (!dir) close(fd);
  return dir;
}

DirSearch::~DirSearch() {
  if (dir) closedir(static_cast<DIR*>(dir));
}

// Whether an entry is of a kind the mask asks for. The entry's type from the
// directory, where the system gives one, saves a stat for each name; a link,
// or a type the file system does not report, is looked up. A strict POSIX
// compilation may have the member without the names of its values.
// The identity of an entry that is no link: its file number on the
// directory's device, which one lookup a search finds.
static FileIdentity entry_identity(DirSearch* search, const struct dirent* entry) {
  if (!search->device_known) {
    struct stat st;
    if (fstat(dirfd(static_cast<DIR*>(search->dir)), &st) == 0) search->device = st.st_dev;
    search->device_known = true;
  }
  FileIdentity identity;
  identity.device = search->device;
  identity.file = entry->d_ino;
  return identity;
}

// Whether an entry is of a kind the mask asks for, with its identity. The
// entry's type from the directory, where the system gives one, saves a stat
// for each name; a link, or a type the file system does not report, is
// looked up. A strict POSIX compilation may have the member without the
// names of its values.
static bool kind_wanted(DirSearch* search, const struct dirent* entry) {
#if defined(_DIRENT_HAVE_D_TYPE) && defined(DT_UNKNOWN)
  bool dir_wanted = search->mask & kSearchDirs;
  if (entry->d_type == DT_REG || (entry->d_type == DT_DIR && dir_wanted)) {
    search->identity = entry_identity(search, entry);
    return true;
  }
  if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return false;
#endif
  struct stat st;
  if (fstatat(dirfd(static_cast<DIR*>(search->dir)), entry->d_name, &st, 0) != 0) return false;
  search->identity.device = st.st_dev;
  search->identity.file = st.st_ino;
  if (S_ISREG(st.st_mode)) return true;
  return S_ISDIR(st.st_mode) && (search->mask & kSearchDirs);
}

bool dir_next(DirSearch* search, const char** name) {
  if (!search->dir) return false;
  DIR* dir = static_cast<DIR*>(search->dir);
  while (const struct dirent* entry = readdir(dir)) {
    if (dir_pattern_match(search->pattern.c_str(), entry->d_name) &&
        kind_wanted(search, entry)) {
      *name = entry->d_name;
      return true;
    }
  }
  closedir(dir);
  search->dir = nullptr;
  return false;
}

bool dir_first(DirSearch* search, const std::string& text, int mask,
               const char** name) {
  if (search->dir) closedir(static_cast<DIR*>(search->dir));
  count_dir_search();
  size_t slash = text.rfind('/');
  if (slash == std::string::npos) {
    search->directory = ".";
    search->pattern = text;
  } else {
    search->directory = slash == 0 ? "/" : text.substr(0, slash);
    search->pattern = text.substr(slash + 1);
  }
  search->mask = mask;
  search->device_known = false;
  search->dir = open_stream(search->directory.c_str());
  return dir_next(search, name);
}
