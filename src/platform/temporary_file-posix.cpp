// Files that hand a text to a started program, on POSIX systems: a memory
// file (memfd on Linux, a shared memory object elsewhere), or a private
// file in TMPDIR.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "posix_common.h"
#include "temporary_file.h"

#if HVIEW_LINUX
int open_memory_file(const char* name, std::string* path) {
  // No MFD_CLOEXEC: the pager started in place of hview reads the text
  // through this descriptor.
  // The name only labels the file for tools that list open files; it is
  // cut to stay inside the system's limit.
  int fd = memfd_create(std::string(name).substr(0, 200).c_str(), 0);
  if (fd < 0) return -1;
  *path = "/dev/fd/" + std::to_string(fd);
  // Without /dev/fd (no /proc) the pager could not open it.
  if (access(path->c_str(), R_OK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}
#else
int open_memory_file(const char*, std::string* path) {
  // A shared memory object whose name goes at once is the nearest POSIX has
  // to a file in memory; the name is only held for that moment.
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; attempt++) {
    std::string name = "/hview-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd >= 0)
      shm_unlink(name.c_str());
    else if (errno != EEXIST)
      return -1;
  }
  if (fd < 0) return -1;
  // shm_open sets FD_CLOEXEC, but the pager started in place of hview reads
  // the text through this descriptor.
  fcntl(fd, F_SETFD, 0);
  *path = "/dev/fd/" + std::to_string(fd);
  // The pager opens the path. Where that fails, where the object cannot be
  // written (some systems only map them), or where the open shares this
  // descriptor's offset (a /dev/fd that duplicates), the pager would get
  // nothing: the caller then takes a private file.
  char byte = 0;
  int probe = -1;
  bool sound = write(fd, "x", 1) == 1 &&
               (probe = open(path->c_str(), O_RDONLY | O_CLOEXEC)) >= 0 &&
               read(probe, &byte, 1) == 1 && byte == 'x' && ftruncate(fd, 0) == 0 &&
               lseek(fd, 0, SEEK_SET) == 0;
  if (probe >= 0) close(probe);
  if (!sound) {
    close(fd);
    return -1;
  }
  return fd;
}
#endif

int open_private_file(std::string* path) {
  const char* dir = getenv("TMPDIR");
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/hview.XXXXXX";
  // mkstemp makes the file with mode 0600, whatever the umask.
  int fd = mkstemp(&name[0]);
  if (fd < 0) return -1;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  *path = name;
  return fd;
}
