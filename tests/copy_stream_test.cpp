// The copy inside the test's own process, with standard output where an end
// to end run cannot put it: a terminal (hview starts the pager there), and
// behind text the output still holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdio.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "copy.h"
#include "harness.h"
#include "output.h"

namespace {

// Runs copy_file with standard output on `fd`, then puts it back.
void copy_to(int fd, const std::string& path, const char* held) {
  flush_output();
  int saved = dup(1);
  dup2(fd, 1);
  xputs(held);
  copy_file(path.c_str());
  flush_output();
  dup2(saved, 1);
  close(saved);
}

std::string some_text() {
  std::string s;
  for (int i = 0; i < 20000; i++) s += static_cast<char>(i % 7 ? 'a' + i % 26 : '\n');
  return s;
}

TEST(CopyStream, ToATerminal) {
  TempDir t;
  const std::string text = some_text();
  std::string path = t.write("DOC.DOC", text);
  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  struct termios raw;
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  std::string shown;
  std::thread reader([&] {
    char buf[4096];
    ssize_t n;
    // Once the last handle of the terminal is closed, the read fails.
    while ((n = read(master, buf, sizeof buf)) > 0) shown.append(buf, n);
  });
  copy_to(slave, path, "");
  close(slave);
  reader.join();
  close(master);
  EXPECT_TRUE(shown == text);
}

TEST(CopyStream, AfterWhatTheOutputHolds) {
  TempDir t;
  const std::string text = some_text();
  std::string path = t.write("DOC.DOC", text);
  std::string out = t / "out";
  int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  copy_to(fd, path, "held by the output:");
  close(fd);
  EXPECT_TRUE(read_file(out) == "held by the output:" + text);
}

}  // namespace
