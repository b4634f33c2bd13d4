// Other programs and code on POSIX systems: exec, spawn and wait, the
// running program's file, dlopen.
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "posix_common.h"
#include "programs.h"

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

extern char** environ;

// Starts the program and waits for it. As system() does: while it runs, an
// interrupt typed on the terminal is the program's to answer; what hview did
// with the interrupt signals before is put back once it has ended.
int run_and_wait(const std::vector<std::string>& argv, int* error) {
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
