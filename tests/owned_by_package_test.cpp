// Which executables -setup warns about: those the package manager owns.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "executable_file.h"
#include "harness.h"

namespace {

TEST(OwnedByPackage, IsAFileInUsrBinThatRootOwns) {
  struct stat st;
  ASSERT_EQ(stat("/usr/bin/env", &st), 0);
  ASSERT_EQ(st.st_uid, 0u);
  TempDir t;
  std::string link = t / "env";
  ASSERT_EQ(symlink("/usr/bin/env", link.c_str()), 0);
  std::string copy = t.write("bin/hview", "image");
  std::string usr_bin_link = t / "usr-bin";
  ASSERT_EQ(symlink("/usr/bin", usr_bin_link.c_str()), 0);

  struct Case {
    std::string path;
    bool owned;
  } cases[] = {
      {"/usr/bin/env", true},
      {"/usr/bin/../bin/env", true},
      {link, true},                      // the file a link names counts
      {usr_bin_link + "/env", true},
      {copy, false},                     // a copy elsewhere, whoever owns it
      {"/usr/bin", false},
      {"/usr/bin/no-such-file", false},
  };
  for (const Case& c : cases) EXPECT_EQ(owned_by_package(c.path.c_str()), c.owned) << c.path;
}

}  // namespace
