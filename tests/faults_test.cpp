// Faults from outside: output that goes nowhere, a self-install that cannot
// finish. Nothing is reported as a success, and no file is left half done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace {

// In the child: a mount table of the run's own, where each pair's first path
// is mounted over its second. A FIFO or a device mounted over a document is
// what a document replaced after the directory pass is, without a race: the
// directory's entry still says a file, the open meets what is mounted there.
bool private_mounts(const std::vector<std::pair<std::string, std::string>>& over) {
  // The order matters: first a namespace of its own, then every mount in it made private. With
  // shared propagation left on, the binds below could show up outside the child as well.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return false;
  for (const auto& m : over)
    if (mount(m.first.c_str(), m.second.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
  return true;
}

// Tries it in a forked child, since unshare would otherwise move the test process itself into a
// new namespace. The empty list tries the namespace and the private remount without binding
// anything. A failed fork counts as not allowed.
bool private_mounts_allowed() {
  pid_t pid = fork();
  if (pid == 0) _exit(private_mounts({}) ? 0 : 1);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TEST(DocumentFaults, WhatIsNoFileIsReportedAndTheRunGoesOn) {
  if (!private_mounts_allowed()) GTEST_SKIP() << "needs a mount namespace of its own (root)";
  TempDir t;
  t.write("s/A.DOC", "a needle\n");
  t.write("s/FIFO.DOC", "a needle in the file\n");
  t.write("s/ZERO.DOC", "a needle in the file\n");
  ASSERT_EQ(mkfifo((t / "fifo").c_str(), 0644), 0);
  std::vector<std::pair<std::string, std::string>> over = {{t / "fifo", t / "s/FIFO.DOC"},
                                                            {"/dev/zero", t / "s/ZERO.DOC"}};
  auto in_own_mounts = [over] {
    // No case expects 125, so a failed mount shows up as a wrong status and not as a run on the
    // plain documents.
    if (!private_mounts(over)) _exit(125);
  };
  // A search or a list of descriptions reports the bad documents and still ends with 0, because
  // other documents gave results. A run asked for one document that cannot be opened ends with 1.
  // Off a terminal, the first kind complains on standard error and keeps its output clean for a
  // pipe; on the pty the complaints are expected in `out`.
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool pty;
    std::string out, err;
    int status;
  } cases[] = {
      {"search", {"-k", "needle"}, false, "s/A.DOC:1:a needle\n",
       "s/FIFO.DOC : file open error\ns/ZERO.DOC : file open error\n", 0},
      {"copy of a FIFO", {"fifo"}, false, "s/FIFO.DOC : file open error\n", "", 1},
      {"copy of a device", {"zero"}, false, "s/ZERO.DOC : file open error\n", "", 1},
      {"pager", {"fifo"}, true, "s/FIFO.DOC : file open error\n", "", 1},
      {"pager at a phrase", {"+/needle", "fifo"}, true, "s/FIFO.DOC : file open error\n", "", 1},
      {"pager at each hit", {"-o", "needle"}, true,
       "s/FIFO.DOC : file open error\ns/ZERO.DOC : file open error\na needle\n", "", 0},
      {"every section's document", {"-a", "fifo"}, false, "s/FIFO.DOC : file open error\n", "",
       1},
      {"descriptions", {"-bd"}, false,
       "a\ts/A.DOC\ta needle\nfifo\ts/FIFO.DOC\t\nzero\ts/ZERO.DOC\t\n",
       "s/FIFO.DOC : file open error\ns/ZERO.DOC : file open error\n", 0},
  };
  for (const auto& c : cases) {
    Invocation r = invocation_in(t, "s");
    // With cat as the pager, the terminal cases end without a key being pressed.
    r.env["HLPPAGER"] = "cat";
    r.args = c.args;
    r.pty = c.pty;
    r.in_child = in_own_mounts;
    Result out = run(r);
    EXPECT_EQ(out.out, c.out) << c.what;
    EXPECT_EQ(out.err, c.err) << c.what;
    EXPECT_EQ(out.status, c.status) << c.what;
  }
}

// A plain open of a FIFO for reading waits for a writer, and none comes here, so a run that did so
// would hang. /dev/null would pass for an empty document. Both must give the same message on a
// terminal and off one.
TEST(DocumentFaults, NamedPathThatIsNoFile) {
  TempDir t;
  t.write("s/A.DOC", "a\n");
  ASSERT_EQ(mkfifo((t / "fifo").c_str(), 0644), 0);
  for (const char* path : {"./fifo", "/dev/null"}) {
    for (bool pty : {false, true}) {
      Invocation r = invocation_in(t, "s");
      r.env["HLPPAGER"] = "cat";
      r.args = {path};
      r.pty = pty;
      Result out = run(r);
      EXPECT_EQ(out.out, std::string(path) + " : file open error\n") << path << pty;
      EXPECT_EQ(out.status, 1) << path << pty;
    }
  }
}

TEST(OutputFaults, NeverASuccessNeverAHang) {
  TempDir t;
  for (int i = 0; i < 3000; i++) t.write("s/DOCUMENT" + std::to_string(i) + ".DOC");
  t.write("s/BIG.DOC", std::string(1 << 20, 'x'));
  const struct {
    const char* what;
    std::vector<std::string> args;
  } jobs[] = {
      {"listing", {"-l"}}, {"verbose listing", {"-v"}}, {"copy", {"big"}}, {"usage", {"-l", "zz"}},
  };
  const struct {
    const char* what;
    std::function<void()> setup;
    // By default SIGPIPE ends a process that writes to a pipe without a reader, and that is
    // accepted as an end. An ignored signal stays ignored across exec; the write then fails with
    // EPIPE, and the run has to report it itself.
    bool may_die_of_sigpipe;
  } outputs[] = {
      {"closed", [] { close(1); }, false},
      {"full disk", stdout_to_full_disk, false},
      {"pipe closed early",
       [] {
         int p[2];
         if (pipe(p) == 0) {
           close(p[0]);
           dup2(p[1], 1);
         }
       },
       true},
      {"pipe closed early, SIGPIPE ignored",
       [] {
         signal(SIGPIPE, SIG_IGN);
         int p[2];
         if (pipe(p) == 0) {
           close(p[0]);
           dup2(p[1], 1);
         }
       },
       false},
  };
  for (const auto& job : jobs) {
    for (const auto& output : outputs) {
      Invocation r = invocation_in(t, "s");
      r.args = job.args;
      r.in_child = output.setup;
      Result out = run(r);
      std::string what = std::string(job.what) + ", " + output.what;
      EXPECT_EQ(out.err.find("timed out"), std::string::npos) << what;
      // A run ended by the signal has no exit status or message to check. One that survived must
      // pass the checks below like the rest.
      if (output.may_die_of_sigpipe && out.signal == SIGPIPE) continue;
      EXPECT_EQ(out.signal, 0) << what;
      EXPECT_EQ(out.status, 1) << what;
      EXPECT_EQ(out.err.rfind("hview : write error: ", 0), 0u) << what << ": " << out.err;
    }
  }
}

// These messages normally go to standard output. The exact comparison also rules out a second line
// about the failed write.
TEST(OutputFaults, FatalMessageGoesToStandardErrorWhenOutputFailed) {
  TempDir t;
  t.write("s/DOC.DOC", "doc\n");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"nosuch"}, "nosuch : no such a document\n"},
      {{"+0"}, "+0 : illegal line no\n"},
      {{"9", "doc"}, "9 : no such a section\n"},
  };
  for (const auto& c : cases) {
    // The plus turns the lambda into a plain function pointer, as the braced list needs one type
    // for both its elements.
    for (auto output : {stdout_to_full_disk, +[] { close(1); }}) {
      Invocation r = invocation_in(t, "s");
      r.args = c.args;
      r.in_child = output;
      Result out = run(r);
      EXPECT_EQ(out.err, c.message) << c.args[0];
      EXPECT_EQ(out.status, 1) << c.args[0];
    }
  }
}

// Each case runs under a rising series of address space limits, so that allocation fails at many
// different points. Every run must end in one of three ways: not loaded at all, the memory message
// with status 1, or the normal output.
TEST(MemoryFaults, ExhaustionEndsThroughFatal) {
  if (HVIEW_SANITIZED) GTEST_SKIP() << "the sanitizers need more address space than the limit";
  if (HVIEW_THREAD_SANITIZED)
    GTEST_SKIP() << "ThreadSanitizer needs more address space than the limit";
  TempDir t;
  t.write("s/DOC.DOC", "doc\n");
  const std::string big(60000, 'n');
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string out;  // what a run with enough memory writes first
    int status;
  } cases[] = {
      {"long name", {big}, {}, big + " : no such a document\n", 1},
      {"long -l prefix", {"-l", big}, {}, "Help file viewer", 0},
      {"long HLPSUFF", {"-l"}, {{"HLPSUFF", big}}, "Help file viewer", 0},
  };
  for (const auto& c : cases) {
    int exhausted = 0;
    // From too little to start at all to enough for the whole run.
    for (rlim_t limit = 2 << 20; limit < 8 << 20; limit += 32 << 10) {
      Invocation r = invocation_in(t, "s");
      for (const auto& [k, v] : c.env) r.env[k] = v;
      r.args = c.args;
      r.in_child = [limit] {
        struct rlimit as = {limit, limit};
        setrlimit(RLIMIT_AS, &as);
      };
      Result out = run(r);
      std::string what = std::string(c.what) + " under " + std::to_string(limit >> 10) + " KiB";
      EXPECT_EQ(out.signal, 0) << what;
      // The C++ runtime prints this word when an exception such as std::bad_alloc is not caught.
      EXPECT_EQ(out.err.find("terminate"), std::string::npos) << what << ": " << out.err;
      if (out.status == 127) continue;  // the program could not even be loaded
      if (out.out.find("memory exhaust") != std::string::npos) {
        exhausted++;
        EXPECT_EQ(out.status, 1) << what;
        // The message must be a whole line, not cut off.
        EXPECT_EQ(out.out.substr(out.out.size() - 1), "\n") << what;
        continue;
      }
      EXPECT_EQ(out.out.substr(0, c.out.size()), c.out) << what;
      EXPECT_EQ(out.status, c.status) << what;
    }
    // Without this the test would pass even if no run ever reached the memory message.
    EXPECT_GT(exhausted, 0) << c.what << ": no limit was tight enough to test";
  }
}

// The setup writes into the program's own executable, so each test works on a copy in a directory
// of its own and keeps the original bytes to compare with.
struct SetupFaults : ::testing::Test {
  TempDir t;
  std::string binary, original;
  void SetUp() override {
    t.mkdir("bin");
    binary = copy_of_hview(t);
    original = read_file(binary);
  }
  Invocation setup() {
    Invocation r;
    r.cwd = t.path;
    r.program = r.argv0 = binary;
    r.args = {"-setup"};
    r.input = "y\n";
    r.env["HLPPATH"] = "/usr/share/help";
    r.env["HLPPAGER"] = "less %f";
    return r;
  }
};

TEST_F(SetupFaults, WriteThatFailsPartWay) {
  // With SIGXFSZ ignored by the caller, and with its default action, which
  // would end the run instead of letting it report the failed write.
  for (bool ignored : {true, false}) {
    Invocation r = setup();
    // RLIMIT_FSIZE bounds the size a file may grow to, so a write of the full image fails once
    // half of it is there.
    rlim_t half = original.size() / 2;  // the write stops in the middle
    r.in_child = [half, ignored] {
      signal(SIGXFSZ, ignored ? SIG_IGN : SIG_DFL);
      struct rlimit limit = {half, half};
      setrlimit(RLIMIT_FSIZE, &limit);
    };
    Result out = run(r);
    EXPECT_NE(out.out.find(binary + " : file write error\n"), std::string::npos) << out.out;
    EXPECT_EQ(out.status, 1) << ignored;
    EXPECT_EQ(out.signal, 0) << ignored;
    // The executable must be untouched, which also gives the second round the same starting point
    // as the first.
    EXPECT_EQ(read_file(binary), original);
    EXPECT_EQ(dir_entries(t / "bin"), std::vector<std::string>{"hview"});
  }
}

TEST_F(SetupFaults, ExecutableRemovedOrReplacedWhileAsking) {
  // The dialogue waits for the answer between the check and the write.
  const char kQuestion[] = "(y/n) ? ";
  {
    Invocation r = setup();
    r.pty = true;
    // The open error shows that the path is opened again after the answer: a descriptor held since
    // before the question would have survived the unlink.
    r.dialogue = {{kQuestion, "y\n", false, [this] { unlink(binary.c_str()); }}};
    Result out = run(r);
    EXPECT_NE(out.out.find(binary + " : file open error"), std::string::npos) << out.out;
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(dir_entries(t / "bin"), std::vector<std::string>{});
  }
  {
    // The part above removed the executable, so it is put back with its execute permission before
    // the next run.
    binary = t.write("bin/hview", original);
    chmod(binary.c_str(), 0755);
    std::string other = t.write("bin/other", original);
    Invocation r = setup();
    r.pty = true;
    // The other file has the same bytes but is a different file, so the run must succeed on
    // whatever the path names after the answer.
    r.dialogue = {{kQuestion, "y\n", false, [&] { rename(other.c_str(), binary.c_str()); }}};
    Result out = run(r);
    EXPECT_EQ(out.status, 0) << out.out;
    // The file now there is the one patched, whole.
    std::string patched = read_file(binary);
    // Patching overwrites bytes in place, so the size must not change.
    ASSERT_EQ(patched.size(), original.size());
    EXPECT_NE(patched.find(std::string("\x07\x11\x11ptid/usr/share/help\0", 22)), std::string::npos);
    // The explicit length brings the closing NUL into the search: three escaped bytes, four
    // letters and the NUL make 8. Built from the literal alone, the string would stop before it.
    EXPECT_NE(patched.find(std::string("\x7f\x11\x11suid\0", 8)), std::string::npos);
    EXPECT_NE(patched.find(std::string("\x07\x11\x11pgidless %f\0", 16)), std::string::npos);
    EXPECT_EQ(dir_entries(t / "bin"), std::vector<std::string>{"hview"});
  }
}

// Renaming a new file onto the path the program was started by would replace the link itself, so
// the link has to be followed to its target first.
TEST_F(SetupFaults, ThroughALinkTheLinkStays) {
  std::string link = t / "hview-link";
  ASSERT_EQ(symlink(binary.c_str(), link.c_str()), 0);
  Invocation r = setup();
  r.program = r.argv0 = link;
  Result out = run(r);
  EXPECT_EQ(out.status, 0) << out.out;
  struct stat st;
  // lstat looks at the link, where stat would follow it and report a regular file.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_NE(read_file(binary), original);
}

}  // namespace
