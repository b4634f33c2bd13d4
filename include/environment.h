// What a run finds around it: its standard handles, made safe first; the
// environment's variables; the processors it may use. One source file per
// platform implements them.
#ifndef HVIEW_ENVIRONMENT_H
#define HVIEW_ENVIRONMENT_H

/// Makes the standard handles safe to use before anything else opens a file:
/// a closed standard output stays unwritable, so that output to it fails
/// instead of landing in a file opened later. Readies the terminal too
/// (terminal_init).
void platform_init();

/// The value of an environment variable (exact, case-sensitive name), or null
/// when it is not set. An empty value counts as set.
const char* env_lookup(const char* name);

/// How many processors this process may run on; at least 1.
int processor_count();

#endif  // HVIEW_ENVIRONMENT_H
