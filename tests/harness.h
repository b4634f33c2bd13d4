// Running the built hview as a user would: its own fixture tree, its own
// environment, standard output to a pipe or a pseudo-terminal.
#ifndef HVIEW_TESTS_HARNESS_H
#define HVIEW_TESTS_HARNESS_H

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

struct Result {
  std::string out;  // standard output (on a terminal: everything it showed)
  std::string err;
  int status = -1;  // exit status, or -1 when a signal ended it
  int signal = 0;
};

Result run(const Invocation& r);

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

/// The names in a directory, sorted, without "." and "..".
std::vector<std::string> dir_entries(const std::string& dir);

/// In the child: drop root, so that file permissions apply to the run.
void become_nobody();

/// In the child: standard output on a device that is always full.
void stdout_to_full_disk();

#endif  // HVIEW_TESTS_HARNESS_H
