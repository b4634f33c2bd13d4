// Other programs and code: a program started in place of hview or waited
// for, the running program's own file, and a shared library's symbols. One
// source file per platform implements them.
#ifndef HVIEW_PROGRAMS_H
#define HVIEW_PROGRAMS_H

#include <string>
#include <vector>

/// Replaces the process with the program `argv[0]`, searched in PATH unless it
/// holds a "/". Returns only when the program could not be started, with the
/// reason as an errno value (ENOENT when it was found nowhere).
int run_in_place(const std::vector<std::string>& argv);

/// Runs the program `argv[0]` (found as run_in_place finds it) and waits for
/// it; keyboard interrupts meanwhile stop the program, not hview, and are
/// hview's again afterwards. Returns the program's exit status (128 + the
/// signal's number when a signal ended it), or -1 when it could not start,
/// with the reason as an errno value in `*error`.
int run_and_wait(const std::vector<std::string>& argv, int* error);

/// The address of `symbol` in the shared library `library` (a file name such
/// as "libz.so.1"), which is loaded on the first call that names it; null
/// when either cannot be found.
void* library_symbol(const char* library, const char* symbol);

/// The path of the running program's file: `argv0` when it holds a "/",
/// otherwise what the system reports for the running process.
std::string executable_path(const char* argv0);

#endif  // HVIEW_PROGRAMS_H
