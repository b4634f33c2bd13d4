// The self-install under interruptions and against itself: the executable is
// always either the old program or the whole new one, nothing is left beside
// it, runs at the same time take turns, and what the file carries besides its
// bytes (owner, group, mode, attributes, links) is kept or the run refuses.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "harness.h"

namespace {

using Env = std::map<std::string, std::string>;

const char kDoneLine[] = "HLPPATH, HLPSUFF, HLPPAGER";  // the last line of a success

double seconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

struct SetupSafety : ::testing::Test {
  TempDir t;
  std::string binary, original, answer;
  void SetUp() override {
    binary = copy_of_hview(t);
    original = read_file(binary);
    answer = t.write("answer", "y\n");
  }
  // Starts `argv` with `env`, standard input from `input`, standard output on
  // `out` (or nowhere); returns at once. Spawned, not forked, so that a
  // sanitizer build of this test does not copy itself each time.
  pid_t spawn(const std::vector<std::string>& argv, const Env& values, const std::string& input,
              int out) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, input.c_str(), O_RDONLY, 0);
    if (out >= 0)
      posix_spawn_file_actions_adddup2(&files, out, 1);
    else
      posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    for (const auto& [k, v] : values) env.push_back(k + "=" + v);
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
      if (const char* v = getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    std::vector<char*> envp, args;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, args[0], &files, nullptr, args.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&files);
    return pid;
  }
  // Starts "hview -setup" answering yes.
  pid_t start(const Env& values, int out) { return spawn({binary, "-setup"}, values, answer, out); }
  int wait_for(pid_t pid) {
    int status;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return status;
  }
  // The image a run with `values` makes of the current file, run alone.
  std::string patched_with(const Env& values) {
    std::string before = read_file(binary);
    EXPECT_EQ(wait_for(start(values, -1)), 0);
    std::string after = read_file(binary);
    t.write("bin/hview", before);
    return after;
  }
  std::vector<std::string> leftovers() {
    std::vector<std::string> names = dir_entries(t / "bin");
    names.erase(std::remove(names.begin(), names.end(), "hview"), names.end());
    return names;
  }
};

// Signals at random moments of the run, most of them while the new image is
// being written: each run leaves the old program or the whole new one.
void kill_loop(SetupSafety* s, const std::vector<int>& signals, int rounds) {
  const Env values = {{"HLPPATH", "/usr/share/help"}, {"HLPPAGER", "less %f"}};
  std::string patched = s->patched_with(values);
  ASSERT_NE(patched, s->original);
  // How long a whole run takes: the longest of three.
  double whole = 0;
  for (int i = 0; i < 3; i++) {
    double begun = seconds();
    s->wait_for(s->start(values, -1));
    whole = std::max(whole, seconds() - begun);
  }
  s->t.write("bin/hview", s->original);

  std::mt19937 random(12);
  int old = 0, done = 0, corrupt = 0, left = 0;
  for (int i = 0; i < rounds; i++) {
    int sig = signals[i % signals.size()];
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    pid_t pid = s->start(values, out[1]);
    close(out[1]);
    usleep(static_cast<useconds_t>(std::uniform_real_distribution<>(0, whole)(random) * 1e6));
    kill(pid, sig);
    s->wait_for(pid);
    // The run has ended when no process of it holds its output any more.
    char buf[4096];
    struct pollfd p = {out[0], POLLIN, 0};
    while (poll(&p, 1, 5000) > 0 && read(out[0], buf, sizeof buf) > 0) {
    }
    close(out[0]);
    std::string now = read_file(s->binary);
    if (now == s->original) {
      old++;
    } else if (now == patched) {
      done++;
      s->t.write("bin/hview", s->original);
    } else {
      corrupt++;
      s->t.write("bin/hview", s->original);
    }
    std::vector<std::string> names = s->leftovers();
    left += static_cast<int>(names.size());
    for (const std::string& name : names) {
      printf("left: %s (%zu bytes)\n", name.c_str(), read_file(s->t / "bin/" + name).size());
      unlink((s->t / "bin/" + name).c_str());
    }
  }
  printf("%d runs: %d old, %d patched, %d corrupt, %d files left\n", rounds, old, done, corrupt,
         left);
  EXPECT_EQ(corrupt, 0);
  EXPECT_EQ(left, 0);
}

TEST_F(SetupSafety, KilledAtRandom) {
  // Without unnamed files a SIGKILL can leave the named one, which the next
  // run takes over; nothing can be asserted about it here.
#ifdef HVIEW_PLAIN_POSIX
  GTEST_SKIP() << "the plain POSIX build makes no unnamed files";
#endif
  int probe = open((t / "bin").c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "no O_TMPFILE on this file system";
  close(probe);
  kill_loop(this, {SIGKILL}, 100);
}

TEST_F(SetupSafety, InterruptedAtRandom) { kill_loop(this, {SIGINT, SIGTERM, SIGHUP}, 60); }

TEST_F(SetupSafety, RunsAtTheSameTimeTakeTurns) {
  // Values of equal lengths, so that either run's image is the same whatever
  // the file held before.
  const Env values[2] = {
      {{"HLPPATH", "/aaa"}, {"HLPSUFF", ".AA"}, {"HLPPAGER", "pa %f"}},
      {{"HLPPATH", "/bbb"}, {"HLPSUFF", ".BB"}, {"HLPPAGER", "pb %f"}},
  };
  const std::string images[2] = {patched_with(values[0]), patched_with(values[1])};
  ASSERT_NE(images[0], images[1]);
  int ordered = 0;
  for (int round = 0; round < 100; round++) {
    int pipes[2][2];
    pid_t pids[2];
    for (int i = 0; i < 2; i++) {
      ASSERT_EQ(pipe2(pipes[i], O_CLOEXEC), 0);
      pids[i] = start(values[i], pipes[i][1]);
      close(pipes[i][1]);
    }
    // Meanwhile the program is started as usual, a little later each time,
    // and always starts (a shell reports a failed start with status 2 or more).
    pid_t users[3];
    for (int i = 0; i < 3; i++)
      users[i] = spawn({"/bin/sh", "-c", "sleep 0.00" + std::to_string(i + 1) + "; exec \"$0\" -l",
                        binary},
                       {}, "/dev/null", -1);
    // When each run reported success; a run reports it before it lets the
    // other one take its turn.
    std::string out[2];
    int reported[2] = {-1, -1};
    struct pollfd fds[2] = {{pipes[0][0], POLLIN, 0}, {pipes[1][0], POLLIN, 0}};
    for (int turn = 0; fds[0].fd >= 0 || fds[1].fd >= 0; turn++) {
      if (poll(fds, 2, 1000) <= 0) continue;
      for (int i = 0; i < 2; i++) {
        if (fds[i].fd < 0 || !fds[i].revents) continue;
        char buf[4096];
        ssize_t n = read(fds[i].fd, buf, sizeof buf);
        if (n <= 0) {
          close(fds[i].fd);
          fds[i].fd = -1;
          continue;
        }
        out[i].append(buf, n);
        if (reported[i] < 0 && out[i].find(kDoneLine) != std::string::npos) reported[i] = turn;
      }
    }
    for (pid_t user : users) {
      int status = wait_for(user);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1)
          << "round " << round << ": the program did not start";
    }
    for (int i = 0; i < 2; i++) {
      EXPECT_EQ(wait_for(pids[i]), 0) << "round " << round << ", run " << i << ": " << out[i];
      ASSERT_GE(reported[i], 0) << "round " << round << ", run " << i << ": " << out[i];
    }
    std::string now = read_file(binary);
    ASSERT_TRUE(now == images[0] || now == images[1]) << "round " << round;
    // The run that reported last has its values in the file.
    if (reported[0] != reported[1]) {
      ordered++;
      EXPECT_EQ(now, images[reported[1] > reported[0] ? 1 : 0]) << "round " << round;
    }
    ASSERT_EQ(leftovers(), std::vector<std::string>{}) << "round " << round;
  }
  printf("100 pairs, %d in a known order\n", ordered);
  EXPECT_GT(ordered, 0);
}

Invocation setup_run(const SetupSafety& s) {
  Invocation r;
  r.cwd = s.t.path;
  r.program = r.argv0 = s.binary;
  r.args = {"-setup"};
  r.input = "y\n";
  r.env["HLPPAGER"] = "less %f";
  return r;
}

TEST_F(SetupSafety, OwnerGroupModeAndAttributesKept) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to give the file away";
  ASSERT_EQ(chown(binary.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(binary.c_str(), 02751), 0);
  // A file capability (CAP_NET_BIND_SERVICE permitted), as setcap writes it.
  const unsigned char capability[20] = {0, 0, 0, 2, 0, 4, 0, 0};
#ifdef HVIEW_PLAIN_POSIX
  // That build copies no extended attributes: the file is given none.
  bool caps = false, user = false;
#else
  bool caps = setxattr(binary.c_str(), "security.capability", capability, sizeof capability, 0) == 0;
  bool user = setxattr(binary.c_str(), "user.origin", "kept", 4, 0) == 0;
#endif
  Result out = run(setup_run(*this));
  ASSERT_EQ(out.status, 0) << out.out;
  EXPECT_NE(read_file(binary), original);
  struct stat st;
  ASSERT_EQ(stat(binary.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 02751u);
  unsigned char value[32];
  if (caps) {
    EXPECT_EQ(getxattr(binary.c_str(), "security.capability", value, sizeof value),
              static_cast<ssize_t>(sizeof capability));
    EXPECT_EQ(memcmp(value, capability, sizeof capability), 0);
  }
  if (user) {
    EXPECT_EQ(getxattr(binary.c_str(), "user.origin", value, sizeof value), 4);
  }
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(SetupSafety, RefusesWhatItCannotReplaceWithoutLoss) {
  bool root = geteuid() == 0;
  const struct {
    const char* what;
    std::function<void()> arrange, undo;
    bool as_nobody;
    std::string out;  // the end of the output
  } cases[] = {
      {"another hard link", [&] { link(binary.c_str(), (t / "second").c_str()); },
       [&] { unlink((t / "second").c_str()); }, false, binary + " : file has other links\n"},
      {"no write bit for the owner, also for the superuser",
       [&] { chmod(binary.c_str(), 0555); }, [&] { chmod(binary.c_str(), 0755); }, false,
       binary + " : no write permission\n"},
      {"an owner the user cannot give the new file",
       [&] {
         chmod(binary.c_str(), 0777);
         chmod((t / "bin").c_str(), 0777);
       },
       [&] {
         chmod(binary.c_str(), 0755);
         chmod((t / "bin").c_str(), 0755);
       },
       true, binary + " : owner cannot be kept\n"},
      {"a file capability that only the superuser may set",
       [&] {
         chown(binary.c_str(), 65534, 65534);
         chmod((t / "bin").c_str(), 0777);
         const unsigned char capability[20] = {0, 0, 0, 2, 0, 4, 0, 0};
         setxattr(binary.c_str(), "security.capability", capability, sizeof capability, 0);
       },
       [&] {
         removexattr(binary.c_str(), "security.capability");
         chown(binary.c_str(), 0, 0);
         chmod((t / "bin").c_str(), 0755);
       },
       true, binary + " : attributes cannot be kept\n"},
  };
  for (const auto& c : cases) {
    if (c.as_nobody && !root) continue;  // only the superuser can arrange it
#ifdef HVIEW_PLAIN_POSIX
    // That build copies no extended attributes, so it never refuses for them.
    if (c.out == binary + " : attributes cannot be kept\n") continue;
#endif
    c.arrange();
    Invocation r = setup_run(*this);
    if (c.as_nobody) r.in_child = become_nobody;
    Result out = run(r);
    c.undo();
    EXPECT_GE(out.out.size(), c.out.size()) << c.what;
    EXPECT_EQ(out.out.substr(out.out.size() - std::min(out.out.size(), c.out.size())), c.out)
        << c.what;
    EXPECT_EQ(out.status, 1) << c.what;
    EXPECT_EQ(read_file(binary), original) << c.what;
    EXPECT_EQ(leftovers(), std::vector<std::string>{}) << c.what;
  }
}

}  // namespace
