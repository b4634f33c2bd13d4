#include "posix_env.h"

#include <stdlib.h>

// An empty value unsets a variable on Windows, as unsetenv does.
int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && getenv(name)) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}

int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }
