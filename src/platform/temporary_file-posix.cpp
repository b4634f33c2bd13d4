// The private file that hands a text to a started program, on POSIX
// systems: a directory of mode 0700 made by mkdtemp in TMPDIR, the file in it.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "posix_common.h"
#include "temporary_file.h"

// The names the ending signals' handler removes, and the handler's place.
static std::string held_dir, held_path;
static EndingSignals* removal;

extern "C" void remove_private_and_end(int sig) { end_by(sig); }

int open_scratch_file() {
  const char* tmp = getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
#if HVIEW_LINUX
  // A file that never had a name: nothing to remove, whatever ends the run.
  int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  // Otherwise named for an instant: the ending signals wait until the name
  // is gone again.
  std::string path = dir + "/hview.XXXXXX";
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int sig : kEnding) sigaddset(&ending, sig);
  sigprocmask(SIG_BLOCK, &ending, &before);
  int made = mkstemp(&path[0]);
  if (made >= 0) {
    unlink(path.c_str());
    fcntl(made, F_SETFD, FD_CLOEXEC);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return made;
}

int open_private_file(const char* name, PrivateFile* file) {
  const char* tmp = getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/hview.XXXXXX";
  // The ending signals wait while the names are made and taken up, so that
  // no moment leaves one behind.
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int sig : kEnding) sigaddset(&ending, sig);
  sigprocmask(SIG_BLOCK, &ending, &before);
  int fd = -1;
  // mkdtemp makes the directory with mode 0700, whatever the umask.
  if (mkdtemp(&dir[0])) {
    held_dir = dir;
    held_path = dir + "/" + name;
    fd = open(held_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      rmdir(held_dir.c_str());
    } else {
      if (!removal) removal = new EndingSignals(remove_private_and_end);
      remove_when_ending(held_path.c_str(), held_dir.c_str());
      file->dir = held_dir;
      file->path = held_path;
    }
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return fd;
}

void remove_private_file(const PrivateFile& file) {
  if (file.dir.empty()) return;
  remove_when_ending(nullptr, nullptr);
  unlink(file.path.c_str());
  rmdir(file.dir.c_str());
  delete removal;
  removal = nullptr;
}
