/*
 * Hands the arguments to hview_main, which ends the process itself.
 */
#include "driver.h"

int main(int argc, char** argv) { hview_main(argc, argv); }
