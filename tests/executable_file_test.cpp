// Replacing the executable in one step, taking turns, and refusing when it
// changed under us or cannot be replaced without loss.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "executable_file.h"
#include "harness.h"

namespace {

// Needs a file that open_executable has filled in, as the buffer is sized by its length. A null
// return means success; otherwise the functions here return a message.
std::string read_whole(ExecutableFile* file) {
  std::string image(file->length, '\0');
  EXPECT_EQ(read_executable(file, &image[0]), nullptr);
  return image;
}

TEST(ExecutableFile, ReplacesKeepingTheMode) {
  TempDir t;
  std::string path = t.write("prog", "old image");
  // The mode is set explicitly, so the umask has no part in the 0751 expected below.
  chmod(path.c_str(), 0751);
  ExecutableFile file;
  ASSERT_EQ(open_executable(&file, path.c_str()), nullptr);
  EXPECT_EQ(read_whole(&file), "old image");
  EXPECT_EQ(replace_executable(&file, "new", 3), nullptr);
  close_executable(&file);
  EXPECT_EQ(read_file(path), "new");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  // The replacement goes through a second file, so the directory must hold the one name again
  // afterwards.
  EXPECT_EQ(dir_entries(t.path), std::vector<std::string>{"prog"});
}

// The open descriptor still refers to the old file after the rename, while the path names another.
// Replacing by path alone would destroy that other file's contents.
TEST(ExecutableFile, LeavesAFileReplacedSinceTheRead) {
  TempDir t;
  std::string path = t.write("prog", "old image");
  ExecutableFile file;
  ASSERT_EQ(open_executable(&file, path.c_str()), nullptr);
  ASSERT_EQ(rename(t.write("other", "someone else's").c_str(), path.c_str()), 0);
  EXPECT_STREQ(replace_executable(&file, "x", 1), "file write error");
  close_executable(&file);
  EXPECT_EQ(read_file(path), "someone else's");
  EXPECT_EQ(dir_entries(t.path), std::vector<std::string>{"prog"});  // no new file left
}

TEST(ExecutableFile, WaitsForTheLockThenTakesTheFileNowThere) {
  TempDir t;
  std::string path = t.write("prog", "old image");
  // An flock belongs to the open file description, which fork shares. The parent's close below
  // therefore leaves the lock in place, and it ends when the child closes its copy.
  int held = open(path.c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // While another run holds the file, it puts a new one in its place.
  pid_t other = fork();
  if (other == 0) {
    // Gives the parent time to reach open_executable and wait on the lock there.
    usleep(100 * 1000);
    std::string next = t.write("next", "the other run's image");
    // The rename comes before the close, so whoever gets the lock next holds a file that is no
    // longer at the path and has to open the path again.
    _exit(rename(next.c_str(), path.c_str()) == 0 && close(held) == 0 ? 0 : 1);
  }
  close(held);
  ExecutableFile file;
  ASSERT_EQ(open_executable(&file, path.c_str()), nullptr);
  EXPECT_EQ(read_whole(&file), "the other run's image");
  close_executable(&file);
  int status;
  waitpid(other, &status, 0);
  EXPECT_EQ(status, 0);
}

TEST(ExecutableFile, TheNewFileIsHeldUntilClosed) {
  TempDir t;
  std::string path = t.write("prog", "old image");
  ExecutableFile file;
  ASSERT_EQ(open_executable(&file, path.c_str()), nullptr);
  EXPECT_EQ(replace_executable(&file, "new", 3), nullptr);
  // Another run that opens the new file now must wait for this one.
  int other = open(path.c_str(), O_RDONLY);
  // A separate open has its own lock even within one process, so it conflicts here. LOCK_NB makes
  // the call fail at once where it would otherwise wait forever on this same thread.
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  close_executable(&file);
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
}

// Putting a new file at one name would leave the other link on the old image, so the open already
// refuses.
TEST(ExecutableFile, RefusesAFileWithOtherLinks) {
  TempDir t;
  std::string path = t.write("prog", "old image");
  ASSERT_EQ(link(path.c_str(), (t / "second").c_str()), 0);
  ExecutableFile file;
  EXPECT_STREQ(open_executable(&file, path.c_str()), "file has other links");
  EXPECT_EQ(read_file(t / "second"), "old image");
}

TEST(ExecutableFile, KeepsExtendedAttributes) {
#ifdef HVIEW_PLAIN_POSIX
  GTEST_SKIP() << "the plain POSIX build copies no extended attributes";
#endif
  TempDir t;
  std::string path = t.write("prog", "old image");
  if (setxattr(path.c_str(), "user.origin", "kept", 4, 0) != 0)
    GTEST_SKIP() << "no user attributes on this file system";
  ExecutableFile file;
  ASSERT_EQ(open_executable(&file, path.c_str()), nullptr);
  EXPECT_EQ(replace_executable(&file, "new", 3), nullptr);
  close_executable(&file);
  // The attribute is stored as four bytes without a NUL; the zeroed buffer supplies the end that
  // EXPECT_STREQ needs.
  char value[16] = {};
  EXPECT_EQ(getxattr(path.c_str(), "user.origin", value, sizeof value), 4);
  EXPECT_STREQ(value, "kept");
}

}  // namespace
