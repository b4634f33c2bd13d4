/*
 * Runs a program as a child process and collects what it wrote and how it ended, with the scratch
 * directories, files and environments such runs need. An Invocation goes through run to either
 * three pipes or a pseudo-terminal; both ways fork, replace the child in exec_child, read under
 * one deadline and reap in finish_wait, which fills in the Result. On a terminal the dialogue's
 * steps are played in order, each waiting for its text before it sends a key or a signal. The
 * remaining helpers prepare invocations, change the calling process, or check the status and
 * terminal modes a shell reports afterwards.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <sched.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>

std::string hview_binary() { return HVIEW_BINARY; }

const char* const kOnWinesConsole =
    "on a terminal it writes to wine's console, which redraws the screen with its own cursor "
    "sequences and line wrapping (the Windows tests read the console's screen)";
const char* const kBackslashJoins =
    "a directory and a name join with \\ (the Windows tests check those paths)";
const char* const kAnsiCodePage = "names and settings go through the system's ANSI code page";

#ifdef HVIEW_WINE
// The Windows build runs only through wine: without it every test skips.
namespace {
struct WineOnPath : ::testing::Environment {
  void SetUp() override {
    if (find_on_path("wine").empty()) GTEST_SKIP() << "wine not on PATH: the Windows build is not run";
  }
};
::testing::Environment* const wine_on_path = ::testing::AddGlobalTestEnvironment(new WineOnPath);
}  // namespace
#endif

// True tells the caller to leave the case out; the reason is printed so that the gap shows in the
// test log. On other builds it prints nothing and returns false.
bool windows_skips(const std::string& which, const std::string& why) {
  if (!kWindowsBuild) return false;
  printf("not on Windows: %s: %s\n", which.c_str(), why.c_str());
  return true;
}

std::string find_on_path(const std::string& name) {
  const char* path = getenv("PATH");
  std::string dirs = path ? path : "";
  // The bound is <= so that an empty entry at the end counts too: "/bin:" gives "/bin" and then
  // "", and an empty entry means the current directory. An unset PATH is treated as one empty
  // entry.
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return "";
}

TempDir::TempDir() {
  char tmpl[] = "/tmp/hview-test.XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
  path = tmpl;
  // mkdtemp makes the directory with mode 0700; a child that has given up root through
  // become_nobody could not enter it.
  chmod(path.c_str(), 0755);
}

static int remove_entry(const char* p, const struct stat*, int type, struct FTW*) {
  if (type != FTW_SL) chmod(p, 0700);  // chmod of a link would change what it points to
  return remove(p);
}

TempDir::~TempDir() {
  // A test may have taken permissions off the directory itself, which would stop the walk.
  // FTW_DEPTH hands over the contents before their directory, since remove takes only empty
  // directories, and FTW_PHYS keeps the walk from following links out of the tree.
  chmod(path.c_str(), 0755);
  nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// Makes each directory that ends at a slash, not the last component: "/tmp/a/b" makes /tmp and
// /tmp/a. The search starts at 1 to pass over the root's slash, and a directory that exists
// already just makes mkdir fail, which is ignored.
static void make_parents(const std::string& path) {
  for (size_t i = 1; (i = path.find('/', i)) != std::string::npos; i++)
    ::mkdir(path.substr(0, i).c_str(), 0755);
}

std::string TempDir::write(const std::string& relative, const std::string& content) const {
  std::string p = *this / relative;
  make_parents(p);
  // The stream is a temporary, so the file is flushed and closed by the end of this statement and
  // complete when the path is returned.
  std::ofstream(p, std::ios::binary) << content;
  return p;
}

std::string TempDir::mkdir(const std::string& relative) const {
  std::string p = *this / relative;
  // The added slash makes the last component a directory as well.
  make_parents(p + "/");
  return p;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string take_file(const std::string& path) {
  std::string s = read_file(path);
  unlink(path.c_str());
  return s;
}

std::vector<std::string> dir_entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (struct dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
  }
  // readdir gives no particular order; sorted names can be compared with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// Every write to /dev/full fails with ENOSPC, as on a disk without space.
void stdout_to_full_disk() { dup2(open("/dev/full", O_WRONLY), 1); }

void become_nobody() {
  if (geteuid() != 0) return;
  // The group goes first, because after setuid the process no longer has the right to change it. A
  // failure ends the process, so this belongs in a child, before its exec.
  if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
}

Invocation invocation_in(const TempDir& t, const std::string& path, std::vector<std::string> args,
                         bool pty, unsigned short columns) {
  Invocation r = invocation_in(t, path);
  r.args = std::move(args);
  r.pty = pty;
  r.columns = columns;
  return r;
}

std::string path_with_bin(const TempDir& t) { return t / "bin" + ":/usr/bin:/bin"; }

std::string copy_of_hview(const TempDir& t) {
  std::string copy = t.write("bin/hview", read_file(hview_binary()));
  chmod(copy.c_str(), 0755);
  return copy;
}

std::vector<Invocation::Step> keys_at_both_pauses(const std::string& prompt,
                                                  std::function<void()> check) {
  // The two steps are equal, yet the second waits for a new prompt: read_until moves its starting
  // point past each match.
  return {{prompt, "k", true, check}, {prompt, "k", true, check}};
}

// The affinity is kept across fork and exec, so when called in a child it also holds for the
// program run there.
void on_one_processor() {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(0, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// Brackets keep empty arguments and blanks visible: "-k" and "a b" show as [-k][a b].
std::string shown_args(const std::vector<std::string>& args) {
  std::string shown;
  for (const std::string& a : args) shown += "[" + a + "]";
  return shown;
}

std::string shown_env(const std::map<std::string, std::string>& env) {
  std::string shown;
  for (const auto& [k, v] : env) shown += (shown.empty() ? "" : " ") + k + "=" + v;
  return shown;
}

std::vector<EndingSignal> ending_signals(const std::vector<int>& sent) {
  // These two are typed: the terminal turns the control byte into the signal, so the signal field
  // stays 0. The expected status is the shell's 128 plus the number, 130 for SIGINT and 131 for
  // SIGQUIT.
  std::vector<EndingSignal> cases = {{"Ctrl-C", "\003", 0, 128 + SIGINT},
                                     {"Ctrl-\\", "\034", 0, 128 + SIGQUIT}};
  const EndingSignal named[] = {{"SIGTERM", "", SIGTERM, 128 + SIGTERM},
                                {"SIGHUP", "", SIGHUP, 128 + SIGHUP}};
  for (int signal : sent)
    for (const EndingSignal& c : named)
      if (c.signal == signal) cases.push_back(c);
  return cases;
}

Invocation through_a_shell(Invocation r, const std::string& hview_args, const std::string& pause,
                           const EndingSignal& c) {
  r.program = "/bin/sh";
  r.argv0 = "sh";
  // The traps keep the shell alive to print the status and modes when the signal reaches the whole
  // group. They run a command rather than ignore the signal, because ignored signals would stay
  // ignored in the program, while caught ones return to their default there. hview_args is parsed
  // by the shell, so the caller quotes it.
  r.args = {"-c", "trap : INT QUIT TERM HUP; \"$HVIEW\" " + hview_args +
                      "; echo \"status=$?\"; stty -a"};
  r.env["HVIEW"] = hview_binary();
  // With a core limit of zero, a death by SIGQUIT leaves no core file behind.
  r.in_child = [] {
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
  };
  Invocation::Step step{pause, c.typed, true};
  step.signal = c.signal;
  r.dialogue = {step};
  return r;
}

void expect_ended_and_restored(const Result& out, const EndingSignal& c) {
  EXPECT_NE(out.out.find("status=" + std::to_string(c.status) + "\n"), std::string::npos)
      << c.what << ": " << out.out;
  std::string modes = out.out.substr(out.out.find("status="));
  // The leading blank matters: "-icanon" holds "icanon" but not " icanon". The blank after "-echo"
  // below likewise keeps modes such as -echonl from matching.
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << c.what << ": " << modes;
  EXPECT_EQ(modes.find("-icanon"), std::string::npos) << c.what;
  EXPECT_EQ(modes.find("-echo "), std::string::npos) << c.what;
}

static double now() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Seconds for a whole run, not for each step.
static const double kTimeout = 30;

// Runs in the forked child and leaves only by execve or _exit, so the test program's exit handlers
// and buffered output are not run twice. Status 126 means the directory could not be entered, 127
// that the program could not be started.
[[noreturn]] static void exec_child(const Invocation& r) {
  if (!r.cwd.empty() && chdir(r.cwd.c_str()) != 0) _exit(126);
  if (r.in_child) r.in_child();
  std::string program = r.program.empty() ? hview_binary() : r.program;
  std::vector<char*> argv;
#ifdef HVIEW_WINE
  // A Windows program (an "MZ" file, whatever its name) runs through wine,
  // which gives it its own path as argument 0.
  std::string windows_program = program;
  char magic[2] = {};
  int fd = open(program.c_str(), O_RDONLY);
  bool windows = fd >= 0 && read(fd, magic, 2) == 2 && magic[0] == 'M' && magic[1] == 'Z';
  if (fd >= 0) close(fd);
  if (windows) {
    program = HVIEW_WINE;
    argv.push_back(const_cast<char*>("wine"));
    argv.push_back(&windows_program[0]);
  } else {
    argv.push_back(const_cast<char*>(r.argv0.c_str()));
  }
#else
  argv.push_back(const_cast<char*>(r.argv0.c_str()));
#endif
  for (const std::string& a : r.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (const auto& [k, v] : r.env) env.push_back(k + "=" + v);
  // The sanitizer builds report through their own variables.
  for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = getenv(keep)) env.push_back(std::string(keep) + "=" + v);
#ifdef HVIEW_WINE
  // wine finds its prefix and its server through these.
  for (const char* keep : {"WINEPREFIX", "WINEDEBUG", "HOME"})
    if (const char* v = getenv(keep)) env.push_back(std::string(keep) + "=" + v);
#endif
  std::vector<char*> envp;
  // Pointers are taken only once env is complete, since a push_back that reallocates would leave
  // earlier ones dangling.
  for (std::string& e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  execve(program.c_str(), argv.data(), envp.data());
  _exit(127);
}

// Reaps the child even after a timeout, when the result holds SIGKILL as the signal and a mark at
// the end of err.
static void finish_wait(pid_t pid, Result* result, bool timed_out) {
  if (timed_out) kill(pid, SIGKILL);
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result->status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result->signal = WTERMSIG(status);
  if (timed_out) result->err += "[timed out]";
}

static Result run_piped(const Invocation& r) {
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child's own copy of in[1] would keep its standard input from ever reaching the end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    exec_child(r);
  }
  // While the parent held the write ends of out and err, its reads would never see the end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A child may exit without reading its input; the write then fails with an error instead of
  // killing the tests.
  signal(SIGPIPE, SIG_IGN);
  size_t written = 0;
  if (r.input.empty()) close(in[1]);
  Result result;
  struct pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0},
                          {r.input.empty() ? -1 : in[1], POLLOUT, 0}};
  double deadline = now() + kTimeout;
  bool timed_out = false;
  // Ends when both outputs are closed, whether or not all input was taken. Polling both together
  // keeps a child from blocking on one full pipe while the other is read.
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (now() > deadline) {
      timed_out = true;
      break;
    }
    if (poll(fds, 3, 100) <= 0) continue;
    for (int i = 0; i < 2; i++) {
      if (fds[i].fd < 0 || !fds[i].revents) continue;
      char buf[65536];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buf, n);
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
    if (fds[2].fd >= 0 && fds[2].revents) {
      ssize_t n = write(in[1], r.input.data() + written, r.input.size() - written);
      if (n > 0) written += n;
      if (n <= 0 || written == r.input.size()) {
        close(in[1]);
        fds[2].fd = -1;
      }
    }
  }
  for (int i = 0; i < 3; i++)
    if (fds[i].fd >= 0) close(fds[i].fd);
  finish_wait(pid, &result, timed_out);
  return result;
}

// Reads from the terminal until `text` has appeared (or, for an empty text,
// until the child has closed it). Returns false on timeout.
static bool read_until(int master, const std::string& text, std::string* out,
                       size_t* from, double deadline) {
  size_t at;
  while (text.empty() || (at = out->find(text, *from)) == std::string::npos) {
    if (now() > deadline) return false;
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    // On Linux the read fails once no process holds the slave side open. That is the awaited end
    // for an empty text, and a failure for any other.
    if (n <= 0) return text.empty();
    out->append(buf, n);
  }
  if (!text.empty()) *from = at + text.size();
  return true;
}

static Result run_on_terminal(const Invocation& r) {
  int master;
  struct winsize size = {};
  size.ws_row = 24;
  size.ws_col = r.columns;
  pid_t pid = forkpty(&master, nullptr, nullptr, r.columns ? &size : nullptr);
  if (pid < 0) throw std::runtime_error("forkpty");
  if (pid == 0) {
    struct termios t;
    tcgetattr(0, &t);
    t.c_oflag &= ~ONLCR;  // the bytes as the program wrote them
    tcsetattr(0, TCSANOW, &t);
    exec_child(r);
  }
  Result result;
  double deadline = now() + kTimeout;
  bool ok = true;
  size_t from = 0;
  // Opened here to watch the terminal's modes; O_NOCTTY keeps it from becoming the test program's
  // controlling terminal.
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  for (const Invocation::Step& step : r.dialogue) {
    if (!(ok = read_until(master, step.expect, &result.out, &from, deadline))) break;
    // A key typed before the program reads single keys would be discarded
    // as type-ahead, which is what the program means to do.
    struct termios t;
    while (step.key && slave >= 0 && tcgetattr(slave, &t) == 0 &&
           (t.c_lflag & ICANON) && now() < deadline)
      usleep(1000);
    if (step.check) step.check();
    if (step.signal) {
      kill(-pid, step.signal);  // the child leads the terminal's session and group
      continue;
    }
    if (write(master, step.send.data(), step.send.size()) < 0) break;
  }
  // Must come before the last read_until: with this descriptor open the terminal would not count
  // as closed, and the read would run to the deadline.
  if (slave >= 0) close(slave);
  if (ok) ok = read_until(master, "", &result.out, &from, deadline);
  close(master);
  finish_wait(pid, &result, !ok);
  return result;
}

#ifdef HVIEW_WINE_TEXT
// The Windows build's text ends its lines with CR LF; the shared tests
// compare it as the POSIX build's.
static void lf_line_ends(std::string* text) {
  // Compacts in place, as `to` never passes `from`. Only a CR right before an LF goes: "a\r\nb\r"
  // becomes "a\nb\r".
  size_t to = 0;
  for (size_t from = 0; from < text->size(); from++)
    if (!((*text)[from] == '\r' && from + 1 < text->size() && (*text)[from + 1] == '\n'))
      (*text)[to++] = (*text)[from];
  text->resize(to);
}
#endif

Result run(const Invocation& r) {
  Result result = r.pty ? run_on_terminal(r) : run_piped(r);
#ifdef HVIEW_WINE_TEXT
  lf_line_ends(&result.out);
  lf_line_ends(&result.err);
#endif
  return result;
}

Result run_in(const TempDir& t, const std::string& path, std::vector<std::string> args, bool pty,
              unsigned short columns) {
  return run(invocation_in(t, path, std::move(args), pty, columns));
}
