// peak_rss FILE COMMAND [ARG]...: runs the command and writes into FILE its
// peak resident set size in KiB, read from /proc/PID/status (VmHWM) at the
// moment the command ends. The figure that wait4 and /usr/bin/time give
// comes from the kernel's per-CPU batched page counts, and was found here to
// fall 100 to 250 KiB short of VmHWM by an amount that changes from run to
// run: more than the differences that the benchmark is after.
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static long high_water_kb(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
  FILE* status = fopen(path, "r");
  if (!status) return -1;
  char line[256];
  long kb = -1;
  while (fgets(line, sizeof line, status))
    if (strncmp(line, "VmHWM:", 6) == 0) kb = atol(line + 6);
  fclose(status);
  return kb;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: peak_rss FILE COMMAND [ARG]...\n");
    return 2;
  }
  pid_t pid = fork();
  if (pid < 0) {
    perror("peak_rss: fork");
    return 2;
  }
  if (pid == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);  // until the parent has set the options
    execvp(argv[2], argv + 2);
    perror(argv[2]);
    _exit(127);
  }
  int status;
  waitpid(pid, &status, 0);
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  long peak = -1;
  for (;;) {
    if (waitpid(pid, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) break;
    int signal = WSTOPSIG(status);
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      peak = high_water_kb(pid);  // the memory is still there
      signal = 0;
    } else if (signal == SIGTRAP) {
      signal = 0;  // the stop after exec
    }
    ptrace(PTRACE_CONT, pid, nullptr, signal);
  }
  FILE* out = fopen(argv[1], "w");
  if (!out || fprintf(out, "%ld\n", peak) < 0 || fclose(out) != 0) {
    perror(argv[1]);
    return 2;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}
