// Running the built hview as a user would: its own fixture tree, its own
// environment, standard output to a pipe or a pseudo-terminal.
#ifndef HVIEW_TESTS_HARNESS_H
#define HVIEW_TESTS_HARNESS_H

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

/// A temporary directory, removed with everything in it.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// Writes a file (parent directories made as needed); returns its path.
  std::string write(const std::string& relative, const std::string& content = "") const;
  std::string mkdir(const std::string& relative) const;
  std::string operator/(const std::string& relative) const { return path + "/" + relative; }

  std::string path;
};

struct Invocation {
  std::vector<std::string> args;
  std::map<std::string, std::string> env = {{"PATH", "/usr/bin:/bin"}};
  std::string program;         // the binary; the built hview by default
  std::string argv0 = "hview"; // what the program sees as argument 0
  std::string cwd;             // the working directory, if not the test's
  std::string input;           // standard input (a pipe, closed after it)
  bool pty = false;            // standard input, output and error on a terminal
  unsigned short columns = 0;  // the terminal's width (0: it reports none)
  /// On a terminal: wait for a text to appear, then type an answer.
  struct Step {
    std::string expect;
    std::string send;
    bool key = false;  // wait until the program reads single keys first
    std::function<void()> check = nullptr;  // called just before the answer is typed
    int signal = 0;  // sent to the terminal's process group instead of typing
  };
  std::vector<Step> dialogue;
  /// Called in the child just before exec (limits, handles, user).
  std::function<void()> in_child;
};

/// A run in `t` with HLPPATH set to `path` and the pager `more`, which is
/// where most tests start from.
inline Invocation invocation_in(const TempDir& t, const std::string& path) {
  Invocation r;
  r.cwd = t.path;
  r.env["HLPPATH"] = path;
  r.env["HLPPAGER"] = "more";
  return r;
}

/// invocation_in with these arguments, on a terminal of `columns` (0: it
/// reports none) where `pty` says.
Invocation invocation_in(const TempDir& t, const std::string& path, std::vector<std::string> args,
                         bool pty = false, unsigned short columns = 0);

/// PATH with the test's own programs, in `t`/bin, before the system's.
std::string path_with_bin(const TempDir& t);

/// A copy of the built hview at `t`/bin/hview, mode 0755, for a test that
/// rewrites it or runs it as another user; returns its path.
std::string copy_of_hview(const TempDir& t);

/// A key typed at each of the verbose run's two pauses, once `prompt` shows;
/// `check` is called before each key.
std::vector<Invocation::Step> keys_at_both_pauses(const std::string& prompt,
                                                  std::function<void()> check = nullptr);

/// In the child: every thread on one processor, as on a machine of one.
void on_one_processor();

struct Result {
  std::string out;  // standard output (on a terminal: everything it showed)
  std::string err;
  int status = -1;  // exit status, or -1 when a signal ended it
  int signal = 0;
};

Result run(const Invocation& r);

/// run() of invocation_in with these arguments: the run most tests make.
Result run_in(const TempDir& t, const std::string& path, std::vector<std::string> args,
              bool pty = false, unsigned short columns = 0);

/// Calls `check` on each case of a table, every failure traced with the
/// case's `name`.
template <typename Cases, typename Name, typename Check>
void for_each_case(const Cases& cases, Name name, Check check) {
  for (const auto& c : cases) {
    SCOPED_TRACE(name(c));
    check(c);
  }
}

/// A case's arguments as its name: "[-k][index]".
std::string shown_args(const std::vector<std::string>& args);

/// A case's environment as its name: "TERM=xterm NO_COLOR=1".
std::string shown_env(const std::map<std::string, std::string>& env);

/// One way a user ends a run at a pause on a terminal: a key typed, or a
/// signal sent to the terminal's process group; and the status a shell
/// reports for the run so ended.
struct EndingSignal {
  const char* what;
  std::string typed;
  int signal;
  int status;
};

/// Ctrl-C and Ctrl-\ typed, then each signal of `sent` (SIGTERM, SIGHUP).
std::vector<EndingSignal> ending_signals(const std::vector<int>& sent);

/// `r` made a run of a shell that survives the signals itself: it runs
/// hview with `hview_args`, then prints "status=N" and `stty -a`. At
/// `pause` the case's key is typed or its signal sent; no core is written.
Invocation through_a_shell(Invocation r, const std::string& hview_args, const std::string& pause,
                           const EndingSignal& c);

/// Checks what that shell printed: the case's status, and the terminal left
/// in canonical mode with echo.
void expect_ended_and_restored(const Result& out, const EndingSignal& c);

/// The path of the built hview.
std::string hview_binary();

/// Whether the hview under test is the Windows build, run through wine: the
/// shared end-to-end tests run against both builds.
#ifdef HVIEW_WINE
inline constexpr bool kWindowsBuild = true;
#else
inline constexpr bool kWindowsBuild = false;
#endif

/// Skips the rest of a test that cannot hold for the Windows build, saying why.
#define SKIP_ON_WINDOWS(why) \
  if (!kWindowsBuild) {      \
  } else                     \
    GTEST_SKIP() << "not on Windows: " << why

/// For one case of a table that cannot hold for the Windows build: prints
/// which case and why, and returns true, for the loop to pass it by.
bool windows_skips(const std::string& which, const std::string& why);

// Why the cases that cannot hold on Windows are skipped.
/// On a terminal, the Windows build writes to wine's console, which redraws.
extern const char* const kOnWinesConsole;
/// The Windows build joins a directory and a name with "\".
extern const char* const kBackslashJoins;
/// Names and settings go through the system's ANSI code page.
extern const char* const kAnsiCodePage;

/// Where the tests' own PATH finds the program `name`, or "" where it is
/// missing: a test that runs an outside program skips, naming it, without it.
std::string find_on_path(const std::string& name);

std::string read_file(const std::string& path);

/// Whether the hview under test reads the compression format `name` ("gzip",
/// "xz", ...); the Windows build's tests are not told, and skip what needs one.
inline bool format_built(const std::string& name) {
#ifdef HVIEW_FORMATS
  return std::string(" " HVIEW_FORMATS " ").find(" " + name + " ") != std::string::npos;
#else
  (void)name;
  return false;
#endif
}

/// A file's bytes, the file then removed, so that what a program records
/// next stands alone ("" where there was none).
std::string take_file(const std::string& path);

/// The names in a directory, sorted, without "." and "..".
std::vector<std::string> dir_entries(const std::string& dir);

/// In the child: drop root, so that file permissions apply to the run.
void become_nobody();

/// In the child: standard output on a device that is always full.
void stdout_to_full_disk();

#endif  // HVIEW_TESTS_HARNESS_H
