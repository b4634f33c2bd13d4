// The operating-system layer on POSIX systems. On Linux it uses the system
// calls that pay there; every one of them has a plain POSIX path beside it,
// which HVIEW_PLAIN_POSIX builds on Linux too, so that it is tested.
#if defined(__linux__) && !defined(HVIEW_PLAIN_POSIX)
#define HVIEW_LINUX 1
#else
#define HVIEW_LINUX 0
#endif

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>
#if HVIEW_LINUX
#include <sched.h>
#include <sys/sendfile.h>
#include <sys/xattr.h>
#endif

#include <atomic>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "platform.h"

const char path_separator = '/';

void platform_init() {
  // A standard handle that is closed would be reused by the next open();
  // what was meant for the terminal could then end up in a document or in
  // the executable being rewritten. Hold each place with /dev/null, opened
  // read-only for output so that writing to it still fails.
  static const int flags[3] = {O_RDONLY, O_RDONLY, O_WRONLY};
  for (int fd = 0; fd < 3; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int held = open("/dev/null", flags[fd]);
    if (held != fd && held >= 0) {
      dup2(held, fd);
      close(held);
    }
  }
}

const char* env_lookup(const char* name) { return getenv(name); }

bool stdout_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

int stdout_columns() {
  struct winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool path_exists(const char* path) { return access(path, F_OK) == 0; }

bool access_read(const char* path) { return access(path, R_OK) == 0; }

bool access_read_write(const char* path) {
  // The superuser passes access() for any file; a program its owner may not
  // write stays read-only for the superuser too.
  struct stat st;
  return access(path, R_OK | W_OK) == 0 && stat(path, &st) == 0 && (st.st_mode & S_IWUSR);
}

int processor_count() {
#if HVIEW_LINUX
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

bool owned_by_package(const char* path) {
  char* real = realpath(path, nullptr);
  if (!real) return false;
  struct stat st;
  bool owned = strncmp(real, "/usr/bin/", 9) == 0 && !strchr(real + 9, '/') &&
               stat(real, &st) == 0 && st.st_uid == 0;
  free(real);
  return owned;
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
// controlling terminal; what is not a file is closed again at once. The
// reads of a file that stays open block as usual.
int open_for_reading(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || flags < 0) {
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
  if (fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

long read_fd(int fd, void* buffer, size_t size) {
  for (;;) {
    ssize_t n = read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool rewind_fd(int fd) { return lseek(fd, 0, SEEK_SET) == 0; }

void close_fd(int fd) { close(fd); }

bool remove_file(const char* path) { return unlink(path) == 0; }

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

// Asking sets the process's locale for a moment, so the answer is found once
// (and callers with threads ask before starting them).
bool locale_is_utf8() {
  static const bool utf8 = [] {
    const char* locale = setlocale(LC_CTYPE, "");
    bool found = locale && strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    setlocale(LC_CTYPE, "C");
    return found;
  }();
  return utf8;
}

// The user's character type as a locale of its own rather than the
// process's, so that threads may measure text while nothing else changes;
// C.UTF-8 where the user's own cannot be made.
static locale_t utf8_locale() {
  static locale_t locale = [] {
    locale_t made = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (made && strcmp(nl_langinfo_l(CODESET, made), "UTF-8") != 0) {
      freelocale(made);
      made = static_cast<locale_t>(0);
    }
    if (!made) made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return made;
  }();
  return locale;
}

size_t utf8_char_columns(const char* text, size_t length, int* columns) {
  *columns = 1;
  locale_t locale = utf8_locale();
  if (!locale) return 1;
  locale_t before = uselocale(locale);
  mbstate_t state = {};
  wchar_t wide;
  size_t used = mbrtowc(&wide, text, length, &state);
  if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) {
    used = 1;
  } else {
    if (used == 0) used = 1;  // a zero byte
    int width = wcwidth(wide);
    if (width >= 0) *columns = width;
  }
  uselocale(before);
  return used;
}

// The terminal shows UTF-8 when the user's locale uses it; anything else
// gets the Shift_JIS the dialogue was written in.
bool open_dialogue() { return locale_is_utf8(); }

void platform_exit() {}

// The terminal settings from before the key read, for a signal that ends
// the run during it to put back.
static struct termios key_saved;
static volatile sig_atomic_t key_raw;

// The signals that end a run. Where ending at once would leave something
// behind, a handler of hview's puts it right first, then ends the run by the
// same signal (re-raised with the default action, delivered as the handler
// returns), so that the exit status still tells the signal.
static const int kEnding[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

static void end_by(int sig) {
  signal(sig, SIG_DFL);
  raise(sig);
}

// The handler in place for the ending signals while this lives; a signal
// ignored from the start (nohup) stays ignored.
struct EndingSignals {
  struct sigaction saved[4];
  explicit EndingSignals(void (*handler)(int)) {
    struct sigaction act = {};
    act.sa_handler = handler;
    sigemptyset(&act.sa_mask);
    for (int sig : kEnding) sigaddset(&act.sa_mask, sig);
    for (int i = 0; i < 4; i++) {
      sigaction(kEnding[i], nullptr, &saved[i]);
      if (saved[i].sa_handler != SIG_IGN) sigaction(kEnding[i], &act, nullptr);
    }
  }
  ~EndingSignals() {
    for (int i = 0; i < 4; i++) sigaction(kEnding[i], &saved[i], nullptr);
  }
};

extern "C" void restore_terminal_and_end(int sig) {
  if (key_raw) tcsetattr(STDIN_FILENO, TCSANOW, &key_saved);
  end_by(sig);
}

// One byte from standard input; -1 at its end or on a failed read.
static int read_byte() {
  unsigned char c;
  ssize_t n;
  do n = read(STDIN_FILENO, &c, 1);
  while (n < 0 && errno == EINTR);
  return n == 1 ? c : -1;
}

int wait_key() {
  if (!isatty(STDIN_FILENO)) return read_byte();
  if (tcgetattr(STDIN_FILENO, &key_saved) != 0) return -1;
  EndingSignals ending(restore_terminal_and_end);
  key_raw = 1;
  struct termios raw = key_saved;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSAFLUSH drops whatever was typed before the prompt. ISIG stays on, so
  // that Ctrl-C still stops the run.
  int key = tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0 ? read_byte() : -1;
  tcsetattr(STDIN_FILENO, TCSANOW, &key_saved);
  key_raw = 0;
  return key;
}

// The vector that exec and spawn take: the words, then the end marker.
static std::vector<char*> exec_args(const std::vector<std::string>& words) {
  std::vector<char*> args;
  args.reserve(words.size() + 1);
  for (const std::string& word : words) args.push_back(const_cast<char*>(word.c_str()));
  args.push_back(nullptr);
  return args;
}

int run_in_place(const std::vector<std::string>& argv) {
  if (argv.empty()) return ENOENT;
  std::vector<char*> args = exec_args(argv);
  // execvp runs a name with "/" as given and searches any other name in PATH
  // only, never in the current directory unless PATH lists it.
  execvp(args[0], args.data());
  return errno;
}

#if HVIEW_LINUX
int open_memory_file(const char* name, std::string* path) {
  // No MFD_CLOEXEC: the pager started in place of hview reads the text
  // through this descriptor.
  // The name only labels the file for tools that list open files; it is
  // cut to stay inside the system's limit.
  int fd = memfd_create(std::string(name).substr(0, 200).c_str(), 0);
  if (fd < 0) return -1;
  *path = "/dev/fd/" + std::to_string(fd);
  // Without /dev/fd (no /proc) the pager could not open it.
  if (access(path->c_str(), R_OK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}
#else
int open_memory_file(const char*, std::string* path) {
  // A shared memory object whose name goes at once is the nearest POSIX has
  // to a file in memory; the name is only held for that moment.
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; attempt++) {
    std::string name = "/hview-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0)
      shm_unlink(name.c_str());
    else if (errno != EEXIST)
      return -1;
  }
  if (fd < 0) return -1;
  // shm_open sets FD_CLOEXEC, but the pager started in place of hview reads
  // the text through this descriptor.
  fcntl(fd, F_SETFD, 0);
  *path = "/dev/fd/" + std::to_string(fd);
  // The pager opens the path. Where that fails, where the object cannot be
  // written (some systems only map them), or where the open shares this
  // descriptor's offset (a /dev/fd that duplicates), the pager would get
  // nothing: the caller then takes a private file.
  char byte = 0;
  int probe = -1;
  bool sound = write(fd, "x", 1) == 1 &&
               (probe = open(path->c_str(), O_RDONLY | O_CLOEXEC)) >= 0 &&
               read(probe, &byte, 1) == 1 && byte == 'x' && ftruncate(fd, 0) == 0 &&
               lseek(fd, 0, SEEK_SET) == 0;
  if (probe >= 0) close(probe);
  if (!sound) {
    close(fd);
    return -1;
  }
  return fd;
}
#endif

int open_private_file(std::string* path) {
  const char* dir = getenv("TMPDIR");
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/hview.XXXXXX";
  // mkstemp makes the file with mode 0600, whatever the umask.
  int fd = mkstemp(&name[0]);
  if (fd < 0) return -1;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  *path = name;
  return fd;
}

extern char** environ;

static const char* removed_on_signal;

extern "C" void remove_and_die(int sig) {
  unlink(removed_on_signal);
  end_by(sig);
}

// Starts the program and waits for it. As system() does: while it runs, an
// interrupt typed on the terminal is the program's to answer; what hview did
// with the interrupt signals before is put back once it has ended.
static int spawn_and_wait(const std::vector<std::string>& argv, int* error) {
  *error = ENOENT;
  if (argv.empty()) return -1;
  int status = -1;
  std::vector<char*> args = exec_args(argv);
  struct sigaction ignore = {}, saved_int, saved_quit;
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &saved_int);
  sigaction(SIGQUIT, &ignore, &saved_quit);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid;
  *error = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
  if (*error == 0) {
    int wstatus;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  }
  posix_spawnattr_destroy(&attr);
  sigaction(SIGINT, &saved_int, nullptr);
  sigaction(SIGQUIT, &saved_quit, nullptr);
  return status;
}

int run_then_remove(const std::vector<std::string>& argv, const std::string& path,
                    int* error) {
  removed_on_signal = path.c_str();
  struct sigaction remove = {}, saved_hup, saved_term;
  remove.sa_handler = remove_and_die;
  sigemptyset(&remove.sa_mask);
  sigaction(SIGHUP, &remove, &saved_hup);
  sigaction(SIGTERM, &remove, &saved_term);
  int status = spawn_and_wait(argv, error);
  unlink(path.c_str());
  sigaction(SIGHUP, &saved_hup, nullptr);
  sigaction(SIGTERM, &saved_term, nullptr);
  return status;
}

int run_and_wait(const std::vector<std::string>& argv, int* error) {
  return spawn_and_wait(argv, error);
}

void* library_symbol(const char* library, const char* symbol) {
  // A library already loaded is only counted again; none is ever unloaded.
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  return handle ? dlsym(handle, symbol) : nullptr;
}

std::string executable_path(const char* argv0) {
  if (strchr(argv0, '/')) return argv0;
#if HVIEW_LINUX
  std::vector<char> buf(PATH_MAX);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return argv0;
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), n);
    buf.resize(buf.size() * 2);
  }
#else
  // POSIX cannot tell the running program's file: it is the one the shell
  // found, the first in PATH that can be run (an empty entry is the current
  // directory).
  const char* list = getenv("PATH");
  while (list) {
    const char* colon = strchr(list, ':');
    size_t length = colon ? static_cast<size_t>(colon - list) : strlen(list);
    std::string candidate = length ? std::string(list, length) + "/" + argv0 : argv0;
    struct stat st;
    if (access(candidate.c_str(), X_OK) == 0 && stat(candidate.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode))
      return candidate;
    list = colon ? colon + 1 : nullptr;
  }
  return argv0;
#endif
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

// Atomic: the search lists sections on several threads at once.
static std::atomic<long> search_count;

long dir_search_count() { return search_count; }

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
static bool kind_wanted(const DirSearch* search, const struct dirent* entry) {
#if defined(_DIRENT_HAVE_D_TYPE) && defined(DT_UNKNOWN)
  if (entry->d_type == DT_REG) return true;
  if (entry->d_type == DT_DIR) return search->mask & kSearchDirs;
  if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return false;
#endif
  struct stat st;
  if (fstatat(dirfd(static_cast<DIR*>(search->dir)), entry->d_name, &st, 0) != 0) return false;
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
  search_count++;
  size_t slash = text.rfind('/');
  if (slash == std::string::npos) {
    search->directory = ".";
    search->pattern = text;
  } else {
    search->directory = slash == 0 ? "/" : text.substr(0, slash);
    search->pattern = text.substr(slash + 1);
  }
  search->mask = mask;
  search->dir = open_stream(search->directory.c_str());
  return dir_next(search, name);
}
