// The self-install's executable on POSIX systems: locked with flock, and
// replaced by a rename that a child process finishes. On Linux the new file
// is made unnamed (O_TMPFILE) and keeps the extended attributes.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "executable_file.h"
#include "files.h"
#include "posix_common.h"
#if HVIEW_LINUX
#include <sys/xattr.h>
#endif

bool owned_by_package(const char* path) {
  char* real = realpath(path, nullptr);
  if (!real) return false;
  struct stat st;
  bool owned = strncmp(real, "/usr/bin/", 9) == 0 && !strchr(real + 9, '/') &&
               stat(real, &st) == 0 && st.st_uid == 0;
  free(real);
  return owned;
}

namespace {

// The open, locked original and what was known of it when the lock was
// taken; then the new file, locked too before it takes the original's place.
struct HeldFile {
  int fd;
  struct stat st;
  int new_fd;
};

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The name of a new image while it has one, for the signal handler to
// remove. Set only while the lock on the executable is held, so that no
// other self-install uses the same name meanwhile.
volatile sig_atomic_t temp_named;
char* temp_name;

extern "C" void remove_temp_and_end(int sig) {
  if (temp_named) unlink(temp_name);
  end_by(sig);
}

// The signals that would leave a named new image behind are caught while it
// is written; SIGXFSZ is ignored, so that a file-size limit is a failed write.
struct WriteGuard {
  EndingSignals ending{remove_temp_and_end};
  struct sigaction saved_xfsz, saved_chld;
  WriteGuard() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved_xfsz);
    // An inherited SIGCHLD ignored would keep the helper's status from us.
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &standard, &saved_chld);
  }
  ~WriteGuard() {
    sigaction(SIGXFSZ, &saved_xfsz, nullptr);
    sigaction(SIGCHLD, &saved_chld, nullptr);
  }
};

#if HVIEW_LINUX
// Copies the extended attributes (file capabilities, security labels, access
// lists) of the original to the new file. The capability goes last: a change
// of owner or of contents would clear it again.
bool copy_attributes(int from, int to) {
  ssize_t size = flistxattr(from, nullptr, 0);
  if (size < 0) return errno == ENOTSUP;
  std::vector<char> names(static_cast<size_t>(size) + 1);
  size = flistxattr(from, names.data(), names.size());
  if (size < 0) return false;
  std::vector<const char*> order;
  for (const char* name = names.data(); name < names.data() + size; name += strlen(name) + 1)
    if (strcmp(name, "security.capability") != 0) order.push_back(name);
  for (const char* name = names.data(); name < names.data() + size; name += strlen(name) + 1)
    if (strcmp(name, "security.capability") == 0) order.push_back(name);
  for (const char* name : order) {
    ssize_t n = fgetxattr(from, name, nullptr, 0);
    if (n < 0) return false;
    std::vector<char> value(static_cast<size_t>(n) + 1);
    n = fgetxattr(from, name, value.data(), value.size());
    if (n < 0) return false;
    if (fsetxattr(to, name, value.data(), static_cast<size_t>(n), 0) == 0) continue;
    // One the user may not set (a security label) is no loss when the new
    // file has it already.
    std::vector<char> now(value.size());
    if (fgetxattr(to, name, now.data(), now.size()) != n ||
        memcmp(now.data(), value.data(), static_cast<size_t>(n)) != 0)
      return false;
  }
  return true;
}

// A new file in the directory without a name (O_TMPFILE), which no
// interruption can leave behind.
int open_unnamed(const std::string& dir) {
  return open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// The entry in /proc through which an unnamed file is opened again and named.
std::string unnamed_entry(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Gives a name to an unnamed file through its entry in /proc, or, lacking
// that, with the privilege to link a descriptor itself.
bool link_unnamed(int fd, const char* proc_entry, const char* name) {
  if (linkat(AT_FDCWD, proc_entry, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) return true;
  return linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0;
}
#else
// POSIX has no extended attributes; the calls of the systems that do have
// them differ from Linux's and are not made.
bool copy_attributes(int, int) { return true; }

// POSIX has no unnamed files: the attempt that asks for one fails as on a
// Linux file system without them, and the retry makes a named file. No
// unnamed file is then ever opened again or named.
int open_unnamed(const std::string&) {
  errno = EOPNOTSUPP;
  return -1;
}

std::string unnamed_entry(int) { return std::string(); }

bool link_unnamed(int, const char*, const char*) { return false; }
#endif

// An array, not a pointer to a literal: its address is its own, where copies
// of one literal in two places are not always made one.
const char kRetryNamed[] = "retry with a named file";

// Names the new file (when it is unnamed) and renames it over the target, in
// a child process of its own: a run killed between the two calls would leave
// the name behind, and the child, untouched by a kill of the run, finishes
// both. It shares the locked file, so the lock holds until it is done.
// Returns 0, 1 when the file could not be named, 2 when the rename failed.
int link_and_rename(int fd, bool unnamed, const char* proc_entry, const char* target) {
  auto steps = [&]() -> int {
    if (unnamed && !link_unnamed(fd, proc_entry, temp_name)) return 1;
    if (rename(temp_name, target) == 0) return 0;
    unlink(temp_name);
    return 2;
  };
  pid_t pid = fork();
  if (pid < 0) return steps();
  if (pid == 0) _exit(steps());
  int status;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return 2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

// One attempt at the replacement: with an unnamed new file, which no
// interruption can leave behind, or with a named one removed on failure and
// on the catchable signals.
const char* put_in_place(const ExecutableFile* file, HeldFile* held, const char* image,
                         size_t length, bool unnamed) {
  const std::string& target = file->path;
  size_t slash = target.rfind('/');
  std::string dir = slash == 0 ? "/" : target.substr(0, slash);
  std::string temp = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".setup-new";
  free(temp_name);
  temp_name = strdup(temp.c_str());
  if (!temp_name) return "file open error";

  int fd = -1;
  if (unnamed) {
    fd = open_unnamed(dir);
    if (fd < 0) return errno == EACCES || errno == EROFS ? "file open error" : kRetryNamed;
  } else {
    // A name left by a run that was killed is taken over: the lock says that
    // no other run is using it.
    unlink(temp_name);
    temp_named = 1;
    fd = open(temp_name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      temp_named = 0;
      return "file open error";
    }
  }
  auto fail = [&](const char* why) {
    close(fd);
    if (temp_named) unlink(temp_name);
    temp_named = 0;
    return why;
  };

  const struct stat& st = held->st;
  if (fchown(fd, st.st_uid, st.st_gid) != 0) return fail("owner cannot be kept");
  if (write_all(fd, image, length) != 0) return fail("file write error");
  if (fchmod(fd, st.st_mode & 07777) != 0) return fail("file write error");
  if (!copy_attributes(held->fd, fd)) return fail("attributes cannot be kept");
  if (fsync(fd) != 0) return fail("file write error");
  // The path must still name the file that was read; one put there meanwhile
  // by something other than a self-install is not overwritten.
  struct stat now;
  if (stat(target.c_str(), &now) != 0 || !same_file(now, st)) return fail("file write error");
  // No system call links an unnamed file over an existing name: it gets a
  // name of its own right before the rename.
  std::string proc_entry = unnamed_entry(fd);
  // The new file is locked before it takes the original's place, so that a
  // run that opens it there waits until this run has reported; through a
  // descriptor for reading, since a program open for writing cannot be run.
  int reader = open(unnamed ? proc_entry.c_str() : temp_name, O_RDONLY | O_CLOEXEC);
  if (reader < 0 || flock(reader, LOCK_EX | LOCK_NB) != 0) {
    // Without /proc (a chroot) an unnamed file cannot be opened again; a
    // named one can.
    bool retry = unnamed && reader < 0;
    if (reader >= 0) close(reader);
    const char* why = fail("file open error");
    return retry ? kRetryNamed : why;
  }
  if (close(fd) != 0) {
    fd = reader;
    return fail("file write error");
  }
  fd = reader;
  proc_entry = unnamed_entry(fd);
  if (unnamed) unlink(temp_name);
  sigset_t block, saved;
  sigemptyset(&block);
  for (int sig : kEnding) sigaddset(&block, sig);
  sigprocmask(SIG_BLOCK, &block, &saved);
  temp_named = 1;
  int step = link_and_rename(fd, unnamed, proc_entry.c_str(), target.c_str());
  bool linked = step != 1, ok = step == 0;
  if (!ok) unlink(temp_name);
  temp_named = 0;
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  if (!ok) {
    close(fd);
    return linked ? "file write error" : kRetryNamed;
  }
  held->new_fd = fd;
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return nullptr;
}

}  // namespace

const char* open_executable(ExecutableFile* file, const char* path) {
  // Another self-install may put a new file in place while this one waits
  // for the lock: the turn then goes to the new file, read afresh.
  for (int attempt = 0; attempt < 100; attempt++) {
    // Work on the file a link points to, so that the link stays a link.
    char* real = realpath(path, nullptr);
    if (!real) return "file open error";
    file->path = real;
    free(real);
    int fd = open(file->path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "file open error";
    int locked;
    do locked = flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    struct stat st, now;
    if (locked != 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return "file open error";
    }
    if (stat(file->path.c_str(), &now) != 0 || !same_file(now, st)) {
      close(fd);
      continue;
    }
    // A new file in its place would split the links and leave the others
    // with the old program.
    if (st.st_nlink > 1) {
      close(fd);
      return "file has other links";
    }
    file->state = new HeldFile{fd, st, -1};
    file->length = static_cast<size_t>(st.st_size);
    return nullptr;
  }
  return "file open error";
}

const char* read_executable(ExecutableFile* file, char* image) {
  const HeldFile* held = static_cast<const HeldFile*>(file->state);
  size_t done = 0;
  while (done < file->length) {
    ssize_t n = pread(held->fd, image + done, file->length - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "file read error";
    done += static_cast<size_t>(n);
  }
  return nullptr;
}

const char* replace_executable(ExecutableFile* file, const char* image, size_t length) {
  HeldFile* held = static_cast<HeldFile*>(file->state);
  WriteGuard guard;
  const char* failure = put_in_place(file, held, image, length, true);
  if (failure == kRetryNamed) failure = put_in_place(file, held, image, length, false);
  return failure;
}

void close_executable(ExecutableFile* file) {
  HeldFile* held = static_cast<HeldFile*>(file->state);
  if (!held) return;
  close(held->fd);
  if (held->new_fd >= 0) close(held->new_fd);
  delete held;
  file->state = nullptr;
}

