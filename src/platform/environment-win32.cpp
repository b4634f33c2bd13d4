// What a run finds around it, on Windows.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

#include "environment.h"
#include "terminal.h"

void platform_init() {
  // A standard descriptor that is not open would be taken by the next file
  // opened; hold its place with NUL, read-only so that writing to it, for
  // output, still fails.
  for (int fd = 0; fd < 3; fd++) {
    if (_get_osfhandle(fd) != -1) continue;
    int held = _open("NUL", _O_RDONLY | _O_BINARY);
    if (held != fd && held >= 0) {
      _dup2(held, fd);
      _close(held);
    }
  }
  // Binary, for write_all makes standard output's and error's line ends
  // itself (files-win32.cpp).
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  terminal_init();
}

// The C runtime's getenv already compares names without letter case, as
// Windows keeps its environment.
const char* env_lookup(const char* name) { return getenv(name); }

int processor_count() {
  DWORD_PTR process_mask, system_mask;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) && process_mask) {
    int count = 0;
    for (; process_mask; process_mask &= process_mask - 1) count++;
    return count;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

