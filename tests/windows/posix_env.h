// setenv and unsetenv, which the shared unit tests use and the Windows C
// runtime lacks; included ahead of every test source of the Windows build.
#ifndef HVIEW_TESTS_WINDOWS_POSIX_ENV_H
#define HVIEW_TESTS_WINDOWS_POSIX_ENV_H

#ifdef __cplusplus
extern "C" {
#endif
int setenv(const char* name, const char* value, int overwrite);
int unsetenv(const char* name);
#ifdef __cplusplus
}
#endif

#endif  // HVIEW_TESTS_WINDOWS_POSIX_ENV_H
