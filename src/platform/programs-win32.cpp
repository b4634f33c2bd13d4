// Other programs and code on Windows: the pager found as cmd finds it and
// started with CreateProcess, the running program's file, LoadLibraryEx.
#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include <cerrno>
#include <string>
#include <vector>

#include "programs.h"
#include "terminal.h"
#include "windows_quoting.h"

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
