// The command line: "[[-]<section#>] [+<line#>] [-l] [name]", -v and -setup,
// the search -k, the names-only listing -b, the descriptions -d, and the
// help; +/TEXT, -o and -a.
#ifndef HVIEW_COMMAND_LINE_H
#define HVIEW_COMMAND_LINE_H

#include <cstdint>

/// A job that ends the run before any setting is read.
enum class EarlyJob { none, help, version, setup };

/// What the command line asks for.
struct RunOptions {
  int16_t section = 0;           ///< 1 for the first section; 0 for all
  const char* name = nullptr;    ///< the document name, or null
  bool list = false;             ///< -l, or implied
  bool verbose = false;          ///< -v
  bool bare = false;             ///< -b, the names-only listing
  bool describe = false;         ///< -d, one line a document with its description
  int16_t line = 1;              ///< +<line#>, where the pager starts
  const char* phrase = nullptr;  ///< the search phrase of -k (or -o), or null
  const char* start_phrase = nullptr;  ///< +/TEXT: the pager starts at its first line
  bool open = false;             ///< -o without -b or -d: on a terminal, each hit paged
  const char* words = nullptr;   ///< -f WORDS (-of WORDS with `open`): the ranked search
  bool all = false;              ///< -a: the name's document in every section
  EarlyJob early = EarlyJob::none;
  const char* program_path = "hview";  ///< argument 0, for -setup
};

/// Parses the command line. Parsing stops at --help, -h, --version or
/// -setup, whose job is then `early`; an argument that cannot be taken, or
/// options that cannot be combined, end the run.
RunOptions parse_args(int argc, char** argv);

/// Prints the banner and usage line; cuts the extension off prog_name.
void usage();
/// --help: the usage text, one line per option and setting.
void help();
/// --version: the banner line.
void version();

#endif  // HVIEW_COMMAND_LINE_H
