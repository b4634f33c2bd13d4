// Replacing a file in one step, and refusing when it changed under us.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "harness.h"
#include "platform.h"

namespace {

TEST(ReplaceFile, ReplacesKeepingTheMode) {
  TempDir t;
  std::string path = t.write("prog", "old image");
  chmod(path.c_str(), 0751);
  FILE* original = fopen(path.c_str(), "rb");
  ASSERT_NE(original, nullptr);
  // Null means success; a failure returns the text of the error. The handle opened before the call
  // stays the test's to close.
  EXPECT_EQ(replace_file(path.c_str(), original, std::vector<char>{'n', 'e', 'w'}), nullptr);
  fclose(original);
  EXPECT_EQ(read_file(path), "new");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits. 0751 is a mode that a newly created file would hardly get
  // by default, so it must have been carried over.
  EXPECT_EQ(st.st_mode & 07777, 0751u);
}

TEST(ReplaceFile, LeavesAFileReplacedSinceTheRead) {
  TempDir t;
  std::string path = t.write("prog", "old image");
  FILE* original = fopen(path.c_str(), "rb");
  ASSERT_NE(original, nullptr);
  // The open handle still refers to the old file, while the path now names another one. That
  // difference is what replace_file must notice.
  ASSERT_EQ(rename(t.write("other", "someone else's").c_str(), path.c_str()), 0);
  EXPECT_STREQ(replace_file(path.c_str(), original, std::vector<char>{'x'}), "file write error");
  fclose(original);
  EXPECT_EQ(read_file(path), "someone else's");
  EXPECT_EQ(dir_entries(t.path), std::vector<std::string>{"prog"});  // no new file left
}

}  // namespace
