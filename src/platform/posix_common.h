// What the POSIX files of the platform layer share: whether they take the
// Linux system calls that pay there, and the signals that end a run.
#ifndef HVIEW_PLATFORM_POSIX_COMMON_H
#define HVIEW_PLATFORM_POSIX_COMMON_H

#include <signal.h>

// On Linux the platform's files use the system calls that pay there; every
// one of them has a plain POSIX path beside it, which HVIEW_PLAIN_POSIX
// builds on Linux too, so that it is tested.
#if defined(__linux__) && !defined(HVIEW_PLAIN_POSIX)
#define HVIEW_LINUX 1
#else
#define HVIEW_LINUX 0
#endif

// The signals that end a run. Where ending at once would leave something
// behind, a handler of hview's puts it right first, then ends the run by the
// same signal (re-raised with the default action, delivered as the handler
// returns), so that the exit status still tells the signal.
extern const int kEnding[4];

/// Ends the run by `sig` with the default action; for the ending signals'
/// handlers, once they have put things right. A private file held for a
/// started program (remove_when_ending) goes first, whichever handler ends.
void end_by(int sig);

/// The file and then the directory that end_by removes (null: none), so that
/// a run ended by a signal leaves neither behind. The texts must outlive
/// the call that takes them back.
void remove_when_ending(const char* file, const char* dir);

/// The handler in place for the ending signals while this lives; a signal
/// ignored from the start (nohup) stays ignored.
struct EndingSignals {
  struct sigaction saved[4];
  explicit EndingSignals(void (*handler)(int));
  ~EndingSignals();
};

#endif  // HVIEW_PLATFORM_POSIX_COMMON_H
