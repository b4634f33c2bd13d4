// What a run finds around it, on POSIX systems.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include "environment.h"
#include "posix_common.h"
#include "terminal.h"
#if HVIEW_LINUX
#include <sched.h>
#endif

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
  terminal_init();
}

const char* env_lookup(const char* name) { return getenv(name); }

int processor_count() {
#if HVIEW_LINUX
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}
