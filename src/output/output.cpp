// Standard output's buffer, the ways a run ends, and terminal-safe text.
#include "output.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "environment.h"
#include "files.h"
#include "terminal.h"

char* prog_name;
void (*fatal_hook)(const char* who, const char* message);

namespace {

// A fixed area rather than an allocation, so that fatal can still write when
// memory is exhausted.
char buffer[4096];
size_t pending;
// Standard output, until its failure sends the last message to standard error.
int target = STDOUT_FILENO;
// The error of the first write that failed; every later flush reports it.
int lost;

void send(const char* data, size_t size) {
  int error = write_all(target, data, size);
  if (error && !lost) lost = error;
}

void drain() {
  if (pending == 0) return;
  send(buffer, pending);
  pending = 0;
}

void put(const char* data, size_t size) {
  if (size > sizeof buffer - pending) {
    drain();
    if (size >= sizeof buffer) {
      send(data, size);
      return;
    }
  }
  memcpy(buffer + pending, data, size);
  pending += size;
}

void put_char(char c) { put(&c, 1); }

// How many bytes at `p` a terminal would take as a control: a byte below
// 0x20 or 0x7F; under UTF-8 a C1 control in its two-byte form; elsewhere the
// one-byte CSI 0x9B, which an 8-bit terminal takes as ESC "[".
int control_length(const unsigned char* p, bool utf8) {
  if (*p < 0x20 || *p == 0x7F) return 1;
  if (utf8) return p[0] == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F ? 2 : 0;
  return *p == 0x9B ? 1 : 0;
}

// As output_text, but into the buffer and allocating nothing.
void put_shown(const char* text, bool terminal) {
  if (!terminal) {
    put(text, strlen(text));
    return;
  }
  bool utf8 = locale_is_utf8();
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
    int n = control_length(p, utf8);
    if (n == 0) put_char(static_cast<char>(*p++));
    for (; n > 0; n--, p++) put_char('?');
  }
}

void put_message(bool terminal, const char* who, const char* message) {
  put_shown(who, terminal);
  put(" : ", 3);
  put_shown(message, terminal);
  put_char('\n');
  drain();
}

[[noreturn]] void end_run(int status) {
  platform_exit();
  _exit(status);
}

const char* program() { return prog_name ? prog_name : "hview"; }

// Standard output has failed: what it holds is dropped, and the last message
// must still reach someone.
void to_standard_error() {
  pending = 0;
  target = STDERR_FILENO;
}

// Ends the run after standard output failed.
[[noreturn]] void output_failed(int error) {
  char message[160];
  snprintf(message, sizeof message, "write error: %s", strerror(error));
  to_standard_error();
  put_message(stderr_is_terminal(), program(), message);
  end_run(1);
}

}  // namespace

void fatal(const char* who, const char* message) { fatal_with_note(who, message, std::string()); }

void fatal_with_note(const char* who, const char* message, const std::string& note) {
  if (fatal_hook) fatal_hook(who, message);
  if (!who) who = program();
  drain();
  // The terminal test is made here, not taken from the run's records: fatal
  // can come before they are made.
  if (!lost) put_message(stdout_is_terminal(), who, message);
  if (lost) {
    to_standard_error();
    put_message(stderr_is_terminal(), who, message);
  }
  if (!note.empty()) write_all(STDERR_FILENO, note.data(), note.size());
  end_run(1);
}

void flush_output() {
  drain();
  if (lost) output_failed(lost);
}

void finish() {
  flush_output();
  end_run(0);
}

void finish_with(int status) {
  flush_output();
  end_run(status);
}

void xwrite(const char* data, size_t size) {
  put(data, size);
  if (lost) output_failed(lost);
}

void xputs(const char* text) { xwrite(text, strlen(text)); }

void xprintf(const char* format, ...) {
  char piece[256];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof piece) {
    xwrite(piece, static_cast<size_t>(n));
    return;
  }
  // A longer piece is written whole, formatted again to its own size.
  std::vector<char> whole(n + 1);
  va_start(args, format);
  vsnprintf(whole.data(), whole.size(), format, args);
  va_end(args);
  xwrite(whole.data(), static_cast<size_t>(n));
}

void put_error(const std::string& text) {
  flush_output();
  write_all(STDERR_FILENO, text.data(), text.size());
}

std::string terminal_safe_for(const char* text, size_t length, bool utf8, char replacement,
                              char tab) {
  std::string shown(text, length);
  for (size_t i = 0; i < shown.size();) {
    int n = control_length(reinterpret_cast<const unsigned char*>(shown.c_str()) + i, utf8);
    if (n == 1 && shown[i] == '\t') {
      shown[i++] = tab;
      continue;
    }
    for (int k = 0; k < n; k++) shown[i + k] = replacement;
    i += n ? n : 1;
  }
  return shown;
}

size_t unfinished_control(const char* text, size_t length, bool utf8) {
  return utf8 && length > 0 && static_cast<unsigned char>(text[length - 1]) == 0xC2 ? 1 : 0;
}

bool holds_control(const char* text, size_t length) {
  if (length == 0) return false;
  bool utf8 = locale_is_utf8();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; i + 1 < length; i++)
    if (control_length(p + i, utf8) > 0) return true;
  // control_length may look one byte on: the last byte is looked at alone.
  const unsigned char last[2] = {p[length - 1], 0};
  return control_length(last, utf8) > 0;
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

bool colour_wanted(bool terminal) {
  const char* no_colour = env_lookup("NO_COLOR");
  const char* term = env_lookup("TERM");
  return terminal && !(no_colour && *no_colour) && !(term && strcmp(term, "dumb") == 0);
}

void verbose_pause(bool terminal) {
  if (terminal) {
    // Stopped and continued, the pause shows its line again.
    do {
      xputs("\n--- VERBOSE TRAP : TYPE ANY KEY TO CONTINUE --- ");
      flush_output();
    } while (wait_key() == kKeyAfterStop);
    xputs("\n");
  }
  flush_output();
}
