// The build tool that stores settings in an installed hview: a copy of the
// built binary reports what it stored; a file it cannot store in is left
// as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "harness.h"

namespace {

// The tool is started under the name "store_settings", which the tests below expect at the head of
// its error messages. The arguments go in the order file, path, suffix, pager, and an empty
// setting is still passed as a word of its own.
Result store(const std::string& file, const std::string& path, const std::string& suffix,
             const std::string& pager) {
  Invocation r;
  r.program = HVIEW_STORE_TOOL;
  r.argv0 = "store_settings";
  r.args = {file, path, suffix, pager};
  return run(r);
}

TEST(StoreSettings, StoresWhatARunReportsAsInclude) {
  TempDir t;
  std::string binary = copy_of_hview(t);
  t.write("help/one/A.DOC");
  Result s = store(binary, t / "help/*", "", "less +%l %f");
  EXPECT_EQ(s.err, "");
  EXPECT_EQ(s.status, 0);

  Invocation r;
  r.program = binary;
  r.args = {"-v", "-l"};
  r.env = {};
  Result out = run(r);
  EXPECT_EQ(out.out, "Help file viewer Version 3.03    by KEOR\n"
                     " usage: hview [[-]<section#>] [+<line#>] [-l] [name]\n"
                     "HLPPATH=\"" + t.path + "/help/*\" (include)\n"
                     "HLPSUFF=\".DOC\" (default)\n"
                     "HLPPAGER=\"less +%l %f\" (include)\n"
                     "\n[SECTION 1: one (1)]\nA\n");
  EXPECT_EQ(out.status, 0);
}

TEST(StoreSettings, LeavesAFileItCannotStoreIn) {
  TempDir t;
  std::string hview = read_file(hview_binary());
  std::string no_pager_slot = hview;
  // Changing the "p" behind the two 0x11 bytes spoils the pager's id alone. The path's id is still
  // found, so the run fails at a later slot, and the file must be unchanged even then.
  size_t pgid = no_pager_slot.find(std::string("\x11\x11pgid"));
  ASSERT_NE(pgid, std::string::npos);
  no_pager_slot[pgid + 2] = 'x';
  struct Case {
    std::string content, path, suffix, pager;
    bool file_named;  // the message names the file, else the setting
    std::string err;
  } cases[] = {
      {"no slots here", "a", "", "", true, "PATH id not found"},
      {no_pager_slot, "a", "b", "c", true, "PAGER id not found"},
      {hview, "a", std::string(128, 's'), "c", false, "HLPSUFF : too large (must be < 128)"},
  };
  // A suffix of 128 characters is the shortest one that "must be < 128" refuses.
  for (const Case& c : cases) {
    std::string file = t.write("file", c.content);
    Result r = store(file, c.path, c.suffix, c.pager);
    EXPECT_EQ(r.err, "store_settings: " + (c.file_named ? file + " : " : "") + c.err + "\n");
    EXPECT_EQ(r.status, 1);
    // Compared as a plain condition, so that a mismatch does not print two whole binaries.
    EXPECT_TRUE(read_file(file) == c.content) << c.err;
  }
  Result missing = store(t / "none", "a", "", "");
  EXPECT_EQ(missing.err, "store_settings: " + (t / "none") + " : file open error\n");
  EXPECT_EQ(missing.status, 1);
}

}  // namespace
