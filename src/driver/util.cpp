// fatal and the small helpers every part of hview uses.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>

#include "driver.h"
#include "platform.h"

void (*fatal_hook)(const char* who, const char* message);

void fatal(const char* who, const char* message) {
  if (fatal_hook) fatal_hook(who, message);
  fflush(stdout);
  printf("%s : %s\n", who ? who : prog_name ? prog_name : "hview", message);
  // The message itself is the report; a failed write of it changes nothing.
  fflush(stdout);
  _exit(1);
}

void output_failed(int error) {
  fprintf(stderr, "%s : write error: %s\n", prog_name, strerror(error));
  _exit(1);
}

void flush_output() {
  if (fflush(stdout) != 0) output_failed(errno);
  if (ferror(stdout)) output_failed(EIO);
}

void finish() {
  flush_output();
  _exit(0);
}

const char* base_name(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; p++)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  return base;
}

std::string terminal_safe(const char* text) { return terminal_safe(text, strlen(text)); }

std::string terminal_safe(const char* text, size_t length) {
  std::string shown(text, length);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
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
