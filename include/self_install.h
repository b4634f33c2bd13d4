// -setup: the environment's settings stored in hview's own executable.
#ifndef HVIEW_SELF_INSTALL_H
#define HVIEW_SELF_INSTALL_H

/// Shows the settings, asks for a confirmation and stores them in the slots
/// of the executable that `program_path` names; never returns.
[[noreturn]] void self_install(const char* program_path);

#endif  // HVIEW_SELF_INSTALL_H
