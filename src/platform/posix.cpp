// The operating-system layer on POSIX systems.
#include <dirent.h>
#include <dlfcn.h>
#include <sched.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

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
  return access(path, R_OK | W_OK) == 0;
}

int processor_count() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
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

void tune_stdout() {
  // A document copied to a file or a pipe goes out in large writes; a
  // terminal keeps the line buffering the user expects. (glibc ignores the
  // size asked for unless it is given the buffer too.)
  static char buffer[1 << 20];
  if (!isatty(STDOUT_FILENO)) setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

int wait_key() {
  unsigned char c;
  if (!isatty(STDIN_FILENO)) {
    ssize_t n;
    do n = read(STDIN_FILENO, &c, 1);
    while (n < 0 && errno == EINTR);
    return n == 1 ? c : -1;
  }
  struct termios saved;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return -1;
  struct termios raw = saved;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSAFLUSH drops whatever was typed before the prompt.
  int key = -1;
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0) {
    ssize_t n;
    do n = read(STDIN_FILENO, &c, 1);
    while (n < 0 && errno == EINTR);
    if (n == 1) key = c;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return key;
}

void run_in_place(const std::vector<std::string>& argv) {
  if (argv.empty()) return;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
  args.push_back(nullptr);
  fflush(stdout);
  // execvp runs a name with "/" as given and searches any other name in PATH
  // only, never in the current directory unless PATH lists it.
  execvp(args[0], args.data());
}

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
  signal(sig, SIG_DFL);
  raise(sig);
}

int run_then_remove(const std::vector<std::string>& argv, const std::string& path) {
  removed_on_signal = path.c_str();
  signal(SIGHUP, remove_and_die);
  signal(SIGTERM, remove_and_die);
  int status = -1;
  if (!argv.empty()) {
    std::vector<char*> args;
    for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    fflush(stdout);
    // As system() does: while the pager runs, an interrupt typed on the
    // terminal is the pager's to answer.
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid;
    if (posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ) == 0) {
      int wstatus;
      while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
      }
      status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }
    posix_spawnattr_destroy(&attr);
  }
  unlink(path.c_str());
  return status;
}

void* library_symbol(const char* library, const char* symbol) {
  // A library already loaded is only counted again; none is ever unloaded.
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  return handle ? dlsym(handle, symbol) : nullptr;
}

std::string executable_path(const char* argv0) {
  if (strchr(argv0, '/')) return argv0;
  std::vector<char> buf(PATH_MAX);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return argv0;
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), n);
    buf.resize(buf.size() * 2);
  }
}

static bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

const char* replace_file(const char* path, FILE* original, const std::vector<char>& image) {
  // Work on the file a link points to, so that the link stays a link.
  char* real = realpath(path, nullptr);
  if (!real) return "file open error";
  std::string target = real;
  free(real);
  struct stat before;
  if (fstat(fileno(original), &before) != 0) return "file open error";

  size_t slash = target.rfind('/');
  std::string dir = target.substr(0, slash + 1);
  std::string temp = dir + "." + target.substr(slash + 1) + ".XXXXXX";
  int fd = mkstemp(&temp[0]);
  if (fd < 0) return "file open error";

  bool ok = write_all(fd, image.data(), image.size()) && fsync(fd) == 0 &&
            fchmod(fd, before.st_mode & 07777) == 0;
  ok = close(fd) == 0 && ok;
  // The path must still name the file that was read; one removed or
  // replaced meanwhile is not overwritten with an old image.
  struct stat now;
  ok = ok && stat(target.c_str(), &now) == 0 && now.st_dev == before.st_dev &&
       now.st_ino == before.st_ino;
  if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    return "file write error";
  }
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return nullptr;
}

bool dir_pattern_match(const char* pattern, const char* name) {
  if (strcmp(pattern, "*.*") == 0) return true;
  // Iterative matching with one backtrack point: linear in practice and
  // never exponential, however many stars the pattern holds.
  const char* star = nullptr;
  const char* resume = nullptr;
  for (;;) {
    unsigned char p = *pattern, n = *name;
    if (p == '*') {
      star = ++pattern;
      resume = name;
      continue;
    }
    if (n == 0) {
      if (p == 0) return true;
    } else if (p == '?' ||
               (p != 0 && (p == n || ((p | 0x20) == (n | 0x20) &&
                                      (p | 0x20) >= 'a' && (p | 0x20) <= 'z')))) {
      pattern++;
      name++;
      continue;
    }
    if (!star || *resume == 0) return false;
    pattern = star;
    name = ++resume;
  }
}

static long search_count;

long dir_search_count() { return search_count; }

DirSearch::~DirSearch() {
  if (dir) closedir(static_cast<DIR*>(dir));
}

// Whether an entry is of a kind the mask asks for. The entry's type from the
// directory saves a stat for each name where the file system reports it.
static bool kind_wanted(const DirSearch* search, const struct dirent* entry) {
  unsigned char type = entry->d_type;
  if (type == DT_LNK || type == DT_UNKNOWN) {
    struct stat st;
    if (fstatat(dirfd(static_cast<DIR*>(search->dir)), entry->d_name, &st, 0) != 0)
      return false;
    type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
  }
  if (type == DT_REG) return true;
  return type == DT_DIR && (search->mask & kSearchDirs);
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
  search->dir = opendir(search->directory.c_str());
  return dir_next(search, name);
}
