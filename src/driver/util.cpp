// fatal and the small helpers every part of hview uses.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>

#include "driver.h"
#include "platform.h"

void (*fatal_hook)(const char* who, const char* message);

// How many bytes at `p` a terminal would take as a control: a byte below
// 0x20 or 0x7F; under UTF-8 a C1 control in its two-byte form; elsewhere the
// one-byte CSI 0x9B, which an 8-bit terminal takes as ESC "[".
static int control_length(const unsigned char* p, bool utf8) {
  if (*p < 0x20 || *p == 0x7F) return 1;
  if (utf8) return p[0] == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F ? 2 : 0;
  return *p == 0x9B ? 1 : 0;
}

std::string terminal_safe_for(const char* text, size_t length, bool utf8) {
  std::string shown(text, length);
  for (size_t i = 0; i < shown.size();) {
    int n = control_length(reinterpret_cast<const unsigned char*>(shown.c_str()) + i, utf8);
    for (int k = 0; k < n; k++) shown[i + k] = '?';
    i += n ? n : 1;
  }
  return shown;
}

std::string terminal_safe(const char* text) { return terminal_safe(text, strlen(text)); }

std::string terminal_safe(const char* text, size_t length) {
  return terminal_safe_for(text, length, locale_is_utf8());
}

std::string output_text(const char* text, bool terminal) {
  return output_text(text, strlen(text), terminal);
}

std::string output_text(const char* text, size_t length, bool terminal) {
  return terminal ? terminal_safe(text, length) : std::string(text, length);
}

// As output_text, but writing straight to `out` and allocating nothing, so
// that it serves when memory is exhausted.
static void put_text(FILE* out, const char* text, bool terminal) {
  if (!terminal) {
    fputs(text, out);
    return;
  }
  bool utf8 = locale_is_utf8();
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
    int n = control_length(p, utf8);
    if (n == 0) putc(*p++, out);
    for (; n > 0; n--, p++) putc('?', out);
  }
}

static bool stdout_intact() { return fflush(stdout) == 0 && !ferror(stdout); }

// The terminal test is made here, not taken from the run state: fatal can
// come before the run state is set, and its message may go to standard error.
static void put_message(FILE* out, bool terminal, const char* who, const char* message) {
  put_text(out, who, terminal);
  fputs(" : ", out);
  put_text(out, message, terminal);
  putc('\n', out);
  fflush(out);
}

void fatal(const char* who, const char* message) {
  if (fatal_hook) fatal_hook(who, message);
  if (!who) who = prog_name ? prog_name : "hview";
  bool delivered = stdout_intact();
  if (delivered) {
    put_message(stdout, stdout_is_terminal(), who, message);
    delivered = stdout_intact();
  }
  // Standard output has failed: the message must still reach someone.
  if (!delivered) put_message(stderr, stderr_is_terminal(), who, message);
  platform_exit();
  _exit(1);
}

void output_failed(int error) {
  bool terminal = stderr_is_terminal();
  put_text(stderr, prog_name ? prog_name : "hview", terminal);
  fprintf(stderr, " : write error: %s\n", strerror(error));
  platform_exit();
  _exit(1);
}

void flush_output() {
  if (fflush(stdout) != 0) output_failed(errno);
  if (ferror(stdout)) output_failed(EIO);
}

void finish() {
  flush_output();
  platform_exit();
  _exit(0);
}

const char* base_name(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; p++)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  return base;
}

bool colour_wanted() {
  const char* no_colour = env_lookup("NO_COLOR");
  const char* term = env_lookup("TERM");
  return stdout_is_tty && !(no_colour && *no_colour) && !(term && strcmp(term, "dumb") == 0);
}

const char* number_text(uint16_t value) {
  static char area[6];
  char* p = area + sizeof area - 1;
  *p = '\0';
  do *--p = static_cast<char>('0' + value % 10);
  while (value /= 10);
  return p;
}

int16_t decimal_value(const char* text) {
  while (*text == ' ' || *text == '\t') text++;
  bool negative = *text == '-';
  if (*text == '+' || *text == '-') text++;
  long value = 0;
  for (; *text >= '0' && *text <= '9'; text++) {
    value = value * 10 + (*text - '0');
    if (value > 32768) value = 32768;  // saturate: keep going, never overflow
  }
  if (negative) return static_cast<int16_t>(-value);
  return static_cast<int16_t>(value > 32767 ? 32767 : value);
}

void verbose_pause() {
  if (stdout_is_tty) {
    fputs("\n--- VERBOSE TRAP : TYPE ANY KEY TO CONTINUE --- ", stdout);
    flush_output();
    wait_key();
    fputs("\n", stdout);
  }
  flush_output();
}
