// The private file that hands a text to a started program, on Windows: a
// new directory in the user's own temporary directory, the file in it.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <string>

#include "temporary_file.h"

static std::string held_dir, held_path;

// The console closed, or the session ends, while the file is held: it and
// its directory go before hview does.
static BOOL WINAPI remove_at_close(DWORD) {
  DeleteFileA(held_path.c_str());
  RemoveDirectoryA(held_dir.c_str());
  return FALSE;
}

int open_scratch_file() {
  char buffer[MAX_PATH], name[MAX_PATH];
  DWORD n = GetTempPathA(sizeof buffer, buffer);
  if (n == 0 || n >= sizeof buffer || !GetTempFileNameA(buffer, "hvw", 0, name)) return -1;
  // Shared with no one, and deleted by the system when its last handle
  // closes, however the run ends.
  HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DeleteFileA(name);
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

int open_private_file(const char* name, PrivateFile* file) {
  // The system's temporary directory as Windows programs find it (TMP, TEMP,
  // the user's profile); TMPDIR is no variable of Windows.
  char buffer[MAX_PATH];
  DWORD n = GetTempPathA(sizeof buffer, buffer);
  if (n == 0 || n >= sizeof buffer) return -1;
  std::string temp = buffer;
  if (temp.back() != '\\' && temp.back() != '/') temp += '\\';
  // The user's own temporary directory keeps other users out; a directory
  // made anew is never one that was there already.
  for (unsigned serial = 0; serial < 1000; serial++) {
    std::string dir = temp + "hview." + std::to_string(GetCurrentProcessId()) + "." +
                      std::to_string(serial);
    if (!CreateDirectoryA(dir.c_str(), nullptr)) {
      if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return -1;
    }
    std::string path = dir + "\\" + name;
    int fd = _open(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
                   _S_IREAD | _S_IWRITE);
    if (fd < 0) {
      RemoveDirectoryA(dir.c_str());
      return -1;
    }
    held_dir = dir;
    held_path = path;
    SetConsoleCtrlHandler(remove_at_close, TRUE);
    file->dir = dir;
    file->path = path;
    return fd;
  }
  return -1;
}

void remove_private_file(const PrivateFile& file) {
  if (file.dir.empty()) return;
  SetConsoleCtrlHandler(remove_at_close, FALSE);
  DeleteFileA(file.path.c_str());
  RemoveDirectoryA(file.dir.c_str());
}
