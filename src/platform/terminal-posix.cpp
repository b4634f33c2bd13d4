// The terminal on POSIX systems: its tests and width, the user's locale, and
// the key read that puts the terminal back when a signal ends the run.
#include <langinfo.h>
#include <locale.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>

#include <cerrno>

#include "posix_common.h"
#include "terminal.h"

bool stdout_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

int stdout_columns() {
  struct winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

// A terminal shows the run's text as it stands.
void terminal_init() {}

// Asking sets the process's locale for a moment, so the answer is found once
// (and callers with threads ask before starting them).
bool locale_is_utf8() {
  static const bool utf8 = [] {
    const char* locale = setlocale(LC_CTYPE, "");
    bool found = locale && strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    setlocale(LC_CTYPE, "C");
    return found;
  }();
  return utf8;
}

// The user's character type as a locale of its own rather than the
// process's, so that threads may measure text while nothing else changes;
// C.UTF-8 where the user's own cannot be made.
static locale_t utf8_locale() {
  static locale_t locale = [] {
    locale_t made = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (made && strcmp(nl_langinfo_l(CODESET, made), "UTF-8") != 0) {
      freelocale(made);
      made = static_cast<locale_t>(0);
    }
    if (!made) made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return made;
  }();
  return locale;
}

size_t utf8_char_columns(const char* text, size_t length, int* columns) {
  *columns = 1;
  locale_t locale = utf8_locale();
  if (!locale) return 1;
  locale_t before = uselocale(locale);
  mbstate_t state = {};
  wchar_t wide;
  size_t used = mbrtowc(&wide, text, length, &state);
  // glibc decodes the old forms past U+10FFFF too, up to six bytes; no
  // terminal shows them as one character, and each byte is one column.
  if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2) || used > 4 ||
      static_cast<unsigned long>(wide) > 0x10FFFF) {
    used = 1;
  } else {
    if (used == 0) used = 1;  // a zero byte
    int width = wcwidth(wide);
    if (width >= 0) *columns = width;
  }
  uselocale(before);
  return used;
}

// The terminal shows UTF-8 when the user's locale uses it; anything else
// gets the Shift_JIS the dialogue was written in.
bool open_dialogue() { return locale_is_utf8(); }

void platform_exit() {}

// The terminal settings from before the key read, for a signal that ends
// the run during it to put back.
static struct termios key_saved;
static volatile sig_atomic_t key_raw;

static struct termios key_mode;
static volatile sig_atomic_t key_continued;

extern "C" void restore_terminal_and_end(int sig) {
  if (key_raw) tcsetattr(STDIN_FILENO, TCSANOW, &key_saved);
  end_by(sig);
}

// Ctrl-Z during the key read: the terminal goes back as it was for the
// shell, the run stops by the default action, and once continued it takes
// single keys again and says so to the read.
extern "C" void restore_terminal_and_stop(int sig) {
  int saved_errno = errno;
  tcsetattr(STDIN_FILENO, TCSANOW, &key_saved);
  struct sigaction stop = {}, ours;
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(sig, &stop, &ours);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);  // stops here until continued
  sigaction(sig, &ours, nullptr);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &key_mode);
  key_continued = 1;
  errno = saved_errno;
}

// One byte from standard input; -1 at its end or on a failed read,
// kKeyAfterStop when the run was stopped and continued meanwhile.
static int read_byte() {
  unsigned char c;
  ssize_t n;
  do {
    n = read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR && key_continued) return kKeyAfterStop;
  } while (n < 0 && errno == EINTR);
  return n == 1 ? c : -1;
}

int wait_key() {
  if (!isatty(STDIN_FILENO)) return read_byte();
  if (tcgetattr(STDIN_FILENO, &key_saved) != 0) return -1;
  EndingSignals ending(restore_terminal_and_end);
  key_raw = 1;
  key_continued = 0;
  key_mode = key_saved;
  key_mode.c_lflag &= ~(ICANON | ECHO);
  key_mode.c_cc[VMIN] = 1;
  key_mode.c_cc[VTIME] = 0;
  // No SA_RESTART: the read returns once the run is continued.
  struct sigaction stop = {}, saved_stop;
  stop.sa_handler = restore_terminal_and_stop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, nullptr, &saved_stop);
  if (saved_stop.sa_handler != SIG_IGN) sigaction(SIGTSTP, &stop, nullptr);
  // TCSAFLUSH drops whatever was typed before the prompt. ISIG stays on, so
  // that Ctrl-C still stops the run and Ctrl-Z suspends it.
  int key = tcsetattr(STDIN_FILENO, TCSAFLUSH, &key_mode) == 0 ? read_byte() : -1;
  tcsetattr(STDIN_FILENO, TCSANOW, &key_saved);
  sigaction(SIGTSTP, &saved_stop, nullptr);
  key_raw = 0;
  return key;
}
