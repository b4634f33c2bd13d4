// The handling of the signals that end a run, shared by the POSIX files.
#include "posix_common.h"

#include <unistd.h>

const int kEnding[4] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

static const char* volatile ending_file;
static const char* volatile ending_dir;

void remove_when_ending(const char* file, const char* dir) {
  ending_file = file;
  ending_dir = dir;
}

void end_by(int sig) {
  // unlink and rmdir may be called from a signal handler.
  if (const char* file = ending_file) unlink(file);
  if (const char* dir = ending_dir) rmdir(dir);
  signal(sig, SIG_DFL);
  raise(sig);
}

EndingSignals::EndingSignals(void (*handler)(int)) {
  struct sigaction act = {};
  act.sa_handler = handler;
  sigemptyset(&act.sa_mask);
  for (int sig : kEnding) sigaddset(&act.sa_mask, sig);
  for (int i = 0; i < 4; i++) {
    sigaction(kEnding[i], nullptr, &saved[i]);
    if (saved[i].sa_handler != SIG_IGN) sigaction(kEnding[i], &act, nullptr);
  }
}

EndingSignals::~EndingSignals() {
  for (int i = 0; i < 4; i++) sigaction(kEnding[i], &saved[i], nullptr);
}
