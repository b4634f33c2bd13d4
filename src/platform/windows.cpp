// The operating-system layer on Windows, for the console.
#include <windows.h>
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"
#include "windows_quoting.h"

const char path_separator = '\\';

// What the run changed in the console, to be put back at every exit.
static HANDLE console_out = INVALID_HANDLE_VALUE;
static DWORD saved_mode;
static bool mode_changed;
static UINT saved_output_cp;
static bool output_cp_changed;

// Standard output and error are text, as DOS programs wrote them: each line
// feed goes out as CR LF. The C runtime's text mode would add the CR, but
// also to a CR LF already there (a line of a CR LF document that the search
// reports), making CR CR LF; so the two are binary, and write_all adds a CR
// only where none stands before the line feed. A descriptor switched to
// bytes (the copy, the dialogue on the console) is no longer translated.
static bool text_fd[3] = {false, true, true};
static char last_written[3];

static bool is_console(HANDLE h) {
  DWORD mode;
  return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode) != 0;
}

// Ctrl-C, Ctrl-Break or a closed console end the run from another thread:
// the console is put back first, then the system's handling goes on.
static BOOL WINAPI restore_on_break(DWORD) {
  platform_exit();
  return FALSE;
}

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
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  SetConsoleCtrlHandler(restore_on_break, TRUE);
  // The index letters of the listing are ANSI sequences: the console
  // interprets them only with virtual-terminal processing on.
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (GetConsoleMode(out, &saved_mode)) {
    console_out = out;
    if (!(saved_mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) &&
        SetConsoleMode(out, saved_mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
      mode_changed = true;
  }
}

void platform_exit() {
  if (output_cp_changed) SetConsoleOutputCP(saved_output_cp);
  if (mode_changed) SetConsoleMode(console_out, saved_mode);
  output_cp_changed = mode_changed = false;
}

// The C runtime's getenv already compares names without letter case, as
// Windows keeps its environment.
const char* env_lookup(const char* name) { return getenv(name); }

// GetConsoleMode rather than _isatty, which holds for NUL and every other
// character device.
bool stdout_is_terminal() { return is_console(GetStdHandle(STD_OUTPUT_HANDLE)); }

bool stderr_is_terminal() { return is_console(GetStdHandle(STD_ERROR_HANDLE)); }

int stdout_columns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

bool path_exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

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

// No package manager of the system owns and puts back an hview.exe.
bool owned_by_package(const char*) { return false; }

bool access_read(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool access_read_write(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
}

void output_as_bytes() {
  _setmode(_fileno(stdout), _O_BINARY);
  text_fd[1] = false;
}

// Opening does not wait here, for a device or a pipe either; what is not a
// file (a device such as CON or NUL, a pipe) is closed again at once.
int open_for_reading(const char* path) {
  int fd = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0) {
    int error = errno;
    _close(fd);
    errno = error;
    return -1;
  }
  int kind = st.st_mode & _S_IFMT;
  if (kind != _S_IFREG && kind != _S_IFDIR) {
    _close(fd);
    errno = ENXIO;
    return -1;
  }
  return fd;
}

long read_fd(int fd, void* buffer, size_t size) {
  unsigned chunk = size > (1u << 30) ? 1u << 30 : static_cast<unsigned>(size);
  return _read(fd, buffer, chunk);
}

bool rewind_fd(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0; }

void close_fd(int fd) { _close(fd); }

bool remove_file(const char* path) { return DeleteFileA(path) != 0; }

static int write_bytes(int fd, const char* data, size_t size) {
  while (size > 0) {
    unsigned chunk = size > (1u << 30) ? 1u << 30 : static_cast<unsigned>(size);
    int n = _write(fd, data, chunk);
    if (n <= 0) return n < 0 ? errno : EIO;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int write_all(int fd, const char* data, size_t size) {
  if (fd < 1 || fd > 2 || !text_fd[fd]) return write_bytes(fd, data, size);
  char text[8192];
  size_t n = 0;
  char last = last_written[fd];
  for (size_t i = 0; i < size; i++) {
    if (data[i] == '\n' && last != '\r') text[n++] = '\r';
    text[n++] = last = data[i];
    if (n >= sizeof text - 1) {
      int error = write_bytes(fd, text, n);
      if (error) return error;
      n = 0;
    }
  }
  last_written[fd] = last;
  return write_bytes(fd, text, n);
}

bool locale_is_utf8() { return GetConsoleOutputCP() == CP_UTF8; }

// The C library here has no wcwidth: the console's own rule, in short. The
// blocks of East Asian wide characters take two columns, the combining
// marks none, and everything else one.
static int console_columns(unsigned long c) {
  if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
      (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
      (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200B)
    return 0;
  if ((c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
      (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
      (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
      (c >= 0x20000 && c <= 0x3FFFD))
    return 2;
  return 1;
}

size_t utf8_char_columns(const char* text, size_t length, int* columns) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  *columns = 1;
  size_t need = p[0] >= 0xF0 && p[0] <= 0xF4 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC2 ? 2 : 1;
  if (p[0] < 0xC2 || p[0] > 0xF4 || need > length) return 1;
  unsigned long c = p[0] & (0x7F >> need);
  for (size_t i = 1; i < need; i++) {
    if ((p[i] & 0xC0) != 0x80) return 1;
    c = (c << 6) | (p[i] & 0x3F);
  }
  // Overlong forms, surrogates and values past the last character.
  if ((need == 3 && c < 0x800) || (need == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF))
    return 1;
  *columns = console_columns(c);
  return need;
}

bool open_dialogue() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!is_console(out)) return false;
  // Two-byte characters must reach the console whole: bytes unchanged, each
  // text in one write from the output's buffer.
  _setmode(_fileno(stdout), _O_BINARY);
  text_fd[1] = false;
  UINT cp = GetConsoleOutputCP();
  if (cp == CP_UTF8) return true;
  if (cp != 932 && SetConsoleOutputCP(932)) {
    saved_output_cp = cp;
    output_cp_changed = true;
  }
  return false;
}

int wait_key() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (is_console(in)) {
    FlushConsoleInputBuffer(in);
    return _getch();
  }
  unsigned char c;
  return _read(0, &c, 1) == 1 ? c : -1;
}

// No copy inside the kernel here: the caller's buffered loop does it all.
void kernel_copy(int, int) {}

// --- Running the pager ---------------------------------------------------

static bool is_file(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

static bool ends_with_ignoring_case(const std::string& text, const char* tail) {
  size_t n = strlen(tail);
  return text.size() >= n && _stricmp(text.c_str() + text.size() - n, tail) == 0;
}

// The program `name` in `directory` (empty: as given): tried unchanged when
// it has an extension, else with .COM, .EXE and .BAT in that order.
static bool find_in(const std::string& directory, const std::string& name, std::string* found) {
  std::string base = directory;
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
  base += name;
  size_t last = name.find_last_of("\\/:");
  bool has_extension = name.find('.', last == std::string::npos ? 0 : last + 1) != std::string::npos;
  if (has_extension) {
    if (!is_file(base)) return false;
    *found = base;
    return true;
  }
  for (const char* extension : {".COM", ".EXE", ".BAT"}) {
    if (is_file(base + extension)) {
      *found = base + extension;
      return true;
    }
  }
  return false;
}

static bool find_program(const char* name, std::string* found) {
  std::string program = name;
  if (find_in("", program, found)) return true;
  if (program.find_first_of("\\/:") != std::string::npos) return false;
  const char* path = getenv("PATH");
  if (!path) return false;
  std::string list = path;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string directory = list.substr(start, end - start);
    if (!directory.empty() && find_in(directory, program, found)) return true;
    start = end + 1;
  }
  return false;
}

// Ctrl-C and Ctrl-Break are the pager's while it runs; hview only waits.
// Other events (a closed console) go on to the handlers before.
static BOOL WINAPI ignore_break(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

// Starts the program `argv[0]` as run_in_place finds it. Returns 0 with its
// process, or an errno value.
static int start_program(const std::vector<std::string>& argv, HANDLE* started) {
  std::string program;
  if (argv.empty() || !find_program(argv[0].c_str(), &program)) return ENOENT;
  bool batch = ends_with_ignoring_case(program, ".BAT") || ends_with_ignoring_case(program, ".CMD");

  std::string line;
  std::string application;
  if (batch) {
    // /S: cmd takes off exactly the outer pair of quotes and runs the rest
    // as it stands. /D: no AutoRun commands in between.
    const char* comspec = getenv("COMSPEC");
    std::string shell = comspec && *comspec ? comspec : "cmd.exe";
    std::string inner = quote_batch_argument(program);
    for (size_t i = 1; i < argv.size(); i++) inner += " " + quote_batch_argument(argv[i]);
    line = quote_argument(shell) + " /d /s /c \"" + inner + "\"";
  } else {
    application = program;
    line = quote_argument(argv[0]);
    for (size_t i = 1; i < argv.size(); i++) line += " " + quote_argument(argv[i]);
  }

  STARTUPINFOA startup;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  std::vector<char> command(line.begin(), line.end());
  command.push_back('\0');
  if (!CreateProcessA(application.empty() ? nullptr : application.c_str(), command.data(),
                      nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return ENOENT;
    if (error == ERROR_ACCESS_DENIED) return EACCES;
    if (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY) return ENOMEM;
    return ENOEXEC;
  }
  // The pager gets the console as the user had it.
  platform_exit();
  SetConsoleCtrlHandler(ignore_break, TRUE);
  CloseHandle(process.hThread);
  *started = process.hProcess;
  return 0;
}

// Waits for a started program; its exit code.
static int wait_program(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return static_cast<int>(code);
}

// Windows has no exec: hview starts the pager, waits, and exits with its code.
int run_in_place(const std::vector<std::string>& argv) {
  HANDLE process;
  if (int error = start_program(argv, &process)) return error;
  _exit(wait_program(process));
}

// --- The pager's temporary file and the decoders' libraries --------------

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

static std::string removed_at_close;

// The console closed, or the session ends, while the pager runs: the file
// goes before hview does.
static BOOL WINAPI remove_at_close(DWORD) {
  DeleteFileA(removed_at_close.c_str());
  return FALSE;
}

int run_then_remove(const std::vector<std::string>& argv, const std::string& path,
                    int* error) {
  removed_at_close = path;
  SetConsoleCtrlHandler(remove_at_close, TRUE);
  HANDLE process;
  int status = -1;
  *error = start_program(argv, &process);
  if (*error == 0) status = wait_program(process);
  DeleteFileA(path.c_str());
  // A run that goes on after the pager (-o, -a) answers Ctrl-C itself again.
  SetConsoleCtrlHandler(ignore_break, FALSE);
  SetConsoleCtrlHandler(remove_at_close, FALSE);
  return status;
}

int run_and_wait(const std::vector<std::string>& argv, int* error) {
  HANDLE process;
  *error = start_program(argv, &process);
  if (*error != 0) return -1;
  int status = wait_program(process);
  // The next prompt's Ctrl-C is hview's again.
  SetConsoleCtrlHandler(ignore_break, FALSE);
  return status;
}

void* library_symbol(const char* library, const char* symbol) {
  // From hview's own directory or the system's, never the current one,
  // where a directory of documents could hold a library of that name.
  HMODULE module = LoadLibraryExA(library, nullptr,
                                  LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(module, symbol));
}

std::string executable_path(const char*) {
  std::vector<char> buf(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return "hview.exe";
    if (n < buf.size()) return std::string(buf.data(), n);
    buf.resize(buf.size() * 2);
  }
}

// --- Replacing the executable ------------------------------------------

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

// --- Directory search -----------------------------------------------------

namespace {
struct FindState {
  HANDLE handle;
  WIN32_FIND_DATAA data;
  bool pending;  // data holds an entry not yet examined
};
}  // namespace

// Atomic: the search lists sections on several threads at once.
static std::atomic<long> search_count;

long dir_search_count() { return search_count; }

static void close_search(DirSearch* search) {
  FindState* state = static_cast<FindState*>(search->dir);
  if (!state) return;
  FindClose(state->handle);
  delete state;
  search->dir = nullptr;
}

DirSearch::~DirSearch() { close_search(this); }

// Hidden and system entries are never found; a directory only under
// kSearchDirs.
static bool kind_wanted(const DirSearch* search, DWORD attributes) {
  if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return false;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return search->mask & kSearchDirs;
  return true;
}

bool dir_next(DirSearch* search, const char** name) {
  FindState* state = static_cast<FindState*>(search->dir);
  if (!state) return false;
  for (;;) {
    if (!state->pending && !FindNextFileA(state->handle, &state->data)) break;
    state->pending = false;
    if (dir_pattern_match(search->pattern.c_str(), state->data.cFileName) &&
        kind_wanted(search, state->data.dwFileAttributes)) {
      *name = state->data.cFileName;
      return true;
    }
  }
  close_search(search);
  return false;
}

bool dir_first(DirSearch* search, const std::string& text, int mask, const char** name) {
  close_search(search);
  search_count++;
  // Every entry of the directory is read and hview's own rule decides,
  // never the system's, which also matches through the short 8.3 names.
  size_t split = text.find_last_of("\\/:");
  split = split == std::string::npos ? 0 : split + 1;
  search->directory = text.substr(0, split);
  search->pattern = text.substr(split);
  search->mask = mask;
  FindState* state = new FindState;
  state->handle = FindFirstFileA((search->directory + "*").c_str(), &state->data);
  if (state->handle == INVALID_HANDLE_VALUE) {
    delete state;
    return false;
  }
  state->pending = true;
  search->dir = state;
  return dir_next(search, name);
}
