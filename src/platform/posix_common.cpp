// The handling of the signals that end a run, shared by the POSIX files.
#include "posix_common.h"

const int kEnding[4] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

void end_by(int sig) {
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
