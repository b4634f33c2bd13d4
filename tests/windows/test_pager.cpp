// A pager for the tests of the Windows build, which wine lacks: it writes
// the words it was given, one bracketed word each, to the file named by
// TEST_PAGER_OUT, and exits with the status TEST_PAGER_STATUS. With the one
// word --console it writes the console's output code page and mode instead.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  const char* out = getenv("TEST_PAGER_OUT");
  FILE* f = out ? fopen(out, "ab") : stdout;
  if (!f) return 99;
  if (argc == 2 && strcmp(argv[1], "--console") == 0) {
    DWORD mode = 0;
    GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
    fprintf(f, "code page %u, mode %#lx\n", GetConsoleOutputCP(), mode);
    return 0;
  }
  fputs("exe", f);
  for (int i = 1; i < argc; i++) fprintf(f, " [%s]", argv[i]);
  fputs("\n", f);
  if (f != stdout) fclose(f);
  const char* status = getenv("TEST_PAGER_STATUS");
  return status ? atoi(status) : 0;
}
