// The terminal on Windows, the console: its tests and width, its code page,
// the key read, and the console state that the run changes and puts back.
#include <windows.h>
#include <conio.h>
#include <io.h>

#include "files.h"
#include "terminal.h"

// What the run changed in the console, to be put back at every exit.
static HANDLE console_out = INVALID_HANDLE_VALUE;
static DWORD saved_mode;
static bool mode_changed;
static UINT saved_output_cp;
static bool output_cp_changed;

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

void terminal_init() {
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

// GetConsoleMode rather than _isatty, which holds for NUL and every other
// character device.
bool stdout_is_terminal() { return is_console(GetStdHandle(STD_OUTPUT_HANDLE)); }

bool stderr_is_terminal() { return is_console(GetStdHandle(STD_ERROR_HANDLE)); }

int stdout_columns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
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
  output_as_bytes();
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

