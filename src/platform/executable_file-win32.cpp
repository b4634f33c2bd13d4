// The self-install's executable on Windows: held by a lock far past its
// end, and replaced by moving the running file aside and the new one in.
#include <windows.h>
#include <string.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "executable_file.h"

// No package manager of the system owns and puts back an hview.exe.
bool owned_by_package(const char*) { return false; }

namespace {
struct HeldExecutable {
  HANDLE handle;
  BY_HANDLE_FILE_INFORMATION identity;
  HANDLE replacement;  // the new file, held from its making to the end
};
}  // namespace

// Self-installs take turns through an exclusive lock on a range far past the
// end of the file: it keeps out no reader, the loader of a new run included.
static bool lock_turn(HANDLE h) {
  OVERLAPPED at;
  memset(&at, 0, sizeof at);
  at.OffsetHigh = 0x7FFFFFFF;
  return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != 0;
}

static bool same_file(HANDLE a, const BY_HANDLE_FILE_INFORMATION& x) {
  BY_HANDLE_FILE_INFORMATION y;
  return GetFileInformationByHandle(a, &y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
         x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

const char* open_executable(ExecutableFile* file, const char* path) {
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return "file open error";
  HeldExecutable* held = new HeldExecutable;
  held->replacement = INVALID_HANDLE_VALUE;
  LARGE_INTEGER size;
  for (;;) {
    // Delete sharing, so that the file can still be moved aside while held.
    HANDLE h = CreateFileA(full, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      delete held;
      return "file open error";
    }
    held->handle = h;
    if (!lock_turn(h) || !GetFileInformationByHandle(h, &held->identity) ||
        !GetFileSizeEx(h, &size) || static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX) {
      CloseHandle(h);
      delete held;
      return "file open error";
    }
    // A run that had its turn first may have put a new file under the name:
    // that one is the file to rewrite.
    HANDLE now = CreateFileA(full, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    bool same = now != INVALID_HANDLE_VALUE && same_file(now, held->identity);
    if (now != INVALID_HANDLE_VALUE) CloseHandle(now);
    if (same) break;
    CloseHandle(h);
  }
  file->path = full;
  file->length = static_cast<size_t>(size.QuadPart);
  file->state = held;
  return nullptr;
}

const char* read_executable(ExecutableFile* file, char* image) {
  HANDLE h = static_cast<HeldExecutable*>(file->state)->handle;
  LARGE_INTEGER start = {};
  if (!SetFilePointerEx(h, start, nullptr, FILE_BEGIN)) return "file read error";
  for (size_t done = 0; done < file->length;) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(file->length - done, 1u << 30));
    DWORD n = 0;
    if (!ReadFile(h, image + done, chunk, &n, nullptr) || n == 0) return "file read error";
    done += n;
  }
  return nullptr;
}

static std::string aside_path(const std::string& path) { return path + ".old"; }

const char* replace_executable(ExecutableFile* file, const char* image, size_t length) {
  // A running program can be neither written nor replaced, but it can be
  // renamed: the new image goes to a file beside it, the running one is
  // moved aside, and the new one takes its name.
  HeldExecutable* held = static_cast<HeldExecutable*>(file->state);
  const char* path = file->path.c_str();
  DWORD attributes = GetFileAttributesA(path);
  // Named for this process, so that no interrupted -setup stands in its way.
  std::string temp = file->path + "." + std::to_string(GetCurrentProcessId()) + ".new";
  HANDLE out = CreateFileA(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return "file open error";
  bool ok = true;
  for (size_t done = 0; ok && done < length;) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(length - done, 1u << 30));
    DWORD n = 0;
    ok = WriteFile(out, image + done, chunk, &n, nullptr) && n > 0;
    done += n;
  }
  ok = FlushFileBuffers(out) && ok;
  // Held for reading only from here, so that the new program can be started
  // while this run finishes.
  HANDLE keep = CreateFileA(temp.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ok = CloseHandle(out) && ok;
  out = keep;
  ok = ok && out != INVALID_HANDLE_VALUE && lock_turn(out);
  if (ok && attributes != INVALID_FILE_ATTRIBUTES)
    ok = SetFileAttributesA(temp.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) != 0;

  // The path must still name the file that was read.
  HANDLE now = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
  ok = ok && now != INVALID_HANDLE_VALUE && same_file(now, held->identity);
  if (now != INVALID_HANDLE_VALUE) CloseHandle(now);
  if (!ok) {
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    DeleteFileA(temp.c_str());
    return "file write error";
  }
  // The aside copy of an earlier -setup is no longer in use by now.
  std::string aside = aside_path(file->path);
  DeleteFileA(aside.c_str());
  if (!MoveFileExA(path, aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
    CloseHandle(out);
    DeleteFileA(temp.c_str());
    return "file write error";
  }
  if (!MoveFileExA(temp.c_str(), path, MOVEFILE_WRITE_THROUGH)) {
    MoveFileExA(aside.c_str(), path, MOVEFILE_WRITE_THROUGH);
    CloseHandle(out);
    DeleteFileA(temp.c_str());
    return "file write error";
  }
  held->replacement = out;
  return nullptr;
}

void close_executable(ExecutableFile* file) {
  HeldExecutable* held = static_cast<HeldExecutable*>(file->state);
  if (!held) return;
  // The locks go with the handles.
  if (held->replacement != INVALID_HANDLE_VALUE) CloseHandle(held->replacement);
  CloseHandle(held->handle);
  delete held;
  file->state = nullptr;
}
