// Files that hand a text to a started program, on Windows: no memory file,
// a private file in the system's temporary directory.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "temporary_file.h"

// No file in memory here that a started program could open by name.
int open_memory_file(const char*, std::string*) { return -1; }

int open_private_file(std::string* path) {
  // The system's temporary directory as Windows programs find it (TMP, TEMP,
  // the user's profile); TMPDIR is no variable of Windows.
  char buffer[MAX_PATH];
  DWORD n = GetTempPathA(sizeof buffer, buffer);
  if (n == 0 || n >= sizeof buffer) return -1;
  std::string dir = buffer;
  if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
  // The user's own temporary directory keeps other users out; an exclusive
  // create never takes over a file that is there already.
  for (unsigned serial = 0; serial < 1000; serial++) {
    std::string name = dir + "hview." + std::to_string(GetCurrentProcessId()) + "." +
                       std::to_string(serial) + ".tmp";
    int fd = _open(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      *path = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}
