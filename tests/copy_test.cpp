// The direct copy to standard output, and what happens when the output fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "harness.h"

namespace {

Invocation copy_run(const TempDir& t, const std::string& name) {
  Invocation r;
  r.cwd = t.path;
  r.env["HLPPATH"] = "s";
  r.env["HLPPAGER"] = "more";
  r.args = {name};
  return r;
}

TEST(Copy, ByteForByte) {
  TempDir t;
  std::string binary;
  for (int i = 0; i < 256; i++) binary += static_cast<char>(i);
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"line ends, Ctrl-Z and every byte", "dos\r\nline\r\n\x1a after\n" + binary},
      {"one transfer exactly", std::string(2048, 'a')},
      {"two transfers exactly", std::string(4096, 'b')},
      {"chunk borders", [] {
         std::string s;
         for (int i = 0; i < 10000; i++) s += static_cast<char>('a' + i % 26);
         return s;
       }()},
  };
  for (const auto& c : cases) {
    t.write("s/DOC.DOC", c.content);
    Result r = run(copy_run(t, "doc"));
    EXPECT_EQ(r.out, c.content) << c.what;
    EXPECT_EQ(r.status, 0) << c.what;
  }
}

TEST(Copy, FailuresToRead) {
  TempDir t;
  t.mkdir("s/dir.DOC");
  t.mkdir("d");
  const struct {
    std::string name, out;
  } cases[] = {
      {"./missing", "./missing : file open error\n"},
      {"d/", "d/ : file read error\n"},
  };
  for (const auto& c : cases) {
    Result r = run(copy_run(t, c.name));
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 1);
  }
}

TEST(Copy, LostOutputIsNeverASuccess) {
  TempDir t;
  t.write("s/BIG.DOC", std::string(100000, 'x'));
  t.write("s/SMALL.DOC", "small\n");
  for (const char* name : {"big", "small"}) {
    Invocation r = copy_run(t, name);
    r.in_child = stdout_to_full_disk;
    Result out = run(r);
    EXPECT_EQ(out.status, 1) << name;
    EXPECT_EQ(out.err, "hview : write error: No space left on device\n") << name;

    r.in_child = [] { close(1); };
    out = run(r);
    EXPECT_EQ(out.status, 1) << name;
    EXPECT_EQ(out.err, "hview : write error: Bad file descriptor\n") << name;
  }
}

TEST(Listing, LostOutputIsNeverASuccess) {
  TempDir t;
  for (int i = 0; i < 2000; i++) t.write("s/DOCUMENT" + std::to_string(i) + ".DOC");
  for (const char* section : {"s", "empty"}) {
    Invocation r = copy_run(t, "-l");
    r.env["HLPPATH"] = std::string(section) + ";s";
    r.in_child = stdout_to_full_disk;
    Result out = run(r);
    EXPECT_EQ(out.status, 1) << section;
    EXPECT_EQ(out.err, "hview : write error: No space left on device\n") << section;
  }
}

}  // namespace
