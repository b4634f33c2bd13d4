// The entry point: one run of hview, from the command line to the exit.
#ifndef HVIEW_DRIVER_H
#define HVIEW_DRIVER_H

/// The whole run; never returns.
[[noreturn]] void hview_main(int argc, char** argv);

#endif  // HVIEW_DRIVER_H
