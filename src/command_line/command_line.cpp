// The command line: "[[-]<section#>] [+<line#>] [-l] [name]", -v and -setup,
// the search -k, the names-only listing -b, the descriptions -d, and the
// help; +/TEXT, -o and -a.
#include "command_line.h"

#include <string.h>

#include <string>
#include <utility>

#include "output.h"
#include "terminal.h"
#include "util.h"

// Where a user who mistyped an option finds the right one, said where a
// user reads it; a script gets the message alone.
[[noreturn]] static void unknown_option(const char* arg) {
  if (stderr_is_terminal()) {
    // The name is copied before it is cut, so prog_name itself keeps its extension here.
    std::string name = prog_name ? prog_name : "hview";
    size_t dot = name.rfind('.');
    // A dot in first place is no extension: "hview.exe" is cut to "hview", while ".hview" stays
    // whole.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    fatal_with_note(arg, "unknown option",
                    "Try '" + terminal_safe(name.c_str()) + " --help' for the options.\n");
  }
  fatal(arg, "unknown option");
}

// The letters of a "-" argument, applied in turn. A "k" (or "o") takes the
// next argument as its phrase, so "-kv PHRASE" is a verbose search; an "f"
// takes it as its words. Returns false
// once a letter asks for a job that ends the parsing.
static bool apply_letters(int argc, char** argv, int* index, RunOptions* options) {
  const char* arg = argv[*index];
  for (const char* p = arg + 1; *p; p++) {
    switch (ascii_lower(*p)) {
      case 'v':
        options->verbose = true;
        break;
      case 'l':
        options->list = true;
        break;
      case 'b':
        options->bare = true;
        break;
      case 'd':
        options->describe = true;
        break;
      case 'k':
      case 'o':
      case 'f':
        // "-of WORDS" (or "-fo"): the letters share the one argument.
        if (ascii_lower(*p) == 'o' && options->words == argv[*index]) {
          options->open = true;
          break;
        }
        if (ascii_lower(*p) == 'f' && options->open && options->phrase == argv[*index]) {
          std::swap(options->words, options->phrase);
          break;
        }
        if (*index + 1 >= argc || argv[*index + 1][0] == '\0')
          fatal(arg, ascii_lower(*p) == 'f' ? "no words given" : "no phrase given");
        if (ascii_lower(*p) == 'f' ? options->words != nullptr : options->phrase != nullptr)
          fatal(argv[*index + 1], ascii_lower(*p) == 'f' ? "too many questions" : "too many phrases");
        (ascii_lower(*p) == 'f' ? options->words : options->phrase) = argv[++*index];
        if (ascii_lower(*p) == 'o') options->open = true;
        break;
      case 'a':
        options->all = true;
        break;
      case 'h':
        options->early = EarlyJob::help;
        return false;
      case 's':
        if (!equal_ignoring_case(p + 1, "etup")) unknown_option(arg);
        options->early = EarlyJob::setup;
        return false;
      default:
        unknown_option(arg);
    }
  }
  return true;
}

// How the job letters combine: each pair means what its letters say, or the
// run ends before anything is read.
//   -l -b, -l -d          the listing in that form: -b, -d
//   -b -d                 -bd: names, paths and descriptions
//   -b -k, -d -k          -bk: the names of the documents that match; -dk
//   -b -o, -d -o          -bk, -dk: a list is not paged
//   -l -k, -l -o          -k, -o: they go through the listing's documents
//   -k -o, -k -k          refused: one phrase a run
//   -a with -l -b -d -k -o        refused: -a shows documents, it lists none
//   +N, +/TEXT with -l -b -d -k -o  refused: they start a pager at a line
//   +N +/TEXT             the last one given
//   -a +N, -a +/TEXT      each document starts there
//   -a SECTION            the plain lookup in that section
//   -v                    the settings reported, then the job
//   SECTION, NAME         narrow every job; -a, +N or +/TEXT without a name
//                         is "no document name specified"
// Called before a listing is implied, so that `list` is -l itself; `start`
// is the last +N or +/TEXT.
static void check_combination(RunOptions* options, const char* start) {
  if (options->bare || options->describe) options->open = false;
  // The ranked search has one form of its own with names only (-bf); a
  // phrase or the descriptions beside it would be a second job.
  if (options->words && options->phrase) fatal("-f", "cannot be combined with -k");
  if (options->words && options->describe) fatal("-f", "cannot be combined with -d");
  const char* job = options->list      ? "-l"
                    : options->bare     ? "-b"
                    : options->describe ? "-d"
                    : options->words    ? (options->open ? "-o" : "-f")
                    : options->open     ? "-o"
                    : options->phrase   ? "-k"
                                        : nullptr;
  if (!job) return;
  std::string message = std::string("cannot be combined with ") + job;
  if (options->all) fatal("-a", message.c_str());
  if (start) fatal(start, message.c_str());
}

RunOptions parse_args(int argc, char** argv) {
  RunOptions options;
  if (argc < 2) options.list = true;
  if (argc > 0 && argv[0]) options.program_path = argv[0];
  int16_t section = 0;  // -1 after a lone "-"
  const char* found = nullptr;
  const char* start = nullptr;  // the last +<line#> or +/TEXT

  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (arg[0] == '-') {
      if (section == 0 && decimal_value(arg + 1) > 0) {
        section = decimal_value(arg + 1);
      } else if (arg[1] == '\0') {
        section = -1;
      } else if (strcmp(arg, "--help") == 0) {
        options.early = EarlyJob::help;
        return options;
      } else if (strcmp(arg, "--version") == 0) {
        options.early = EarlyJob::version;
        return options;
      } else if (!apply_letters(argc, argv, &i, &options)) {
        return options;
      }
    } else if (arg[0] == '+' && arg[1] == '/') {
      if (arg[2] == '\0') fatal(arg, "no phrase given");
      options.start_phrase = arg + 2;
      options.line = 1;
      start = arg;
    } else if (arg[0] == '+') {
      options.start_phrase = nullptr;
      options.line = decimal_value(arg + 1);
      if (options.line <= 0) fatal(arg, "illegal line no");
      start = arg;
    } else if (section == 0) {
      if (decimal_value(arg) > 0)
        section = decimal_value(arg);
      else if (!found)
        found = arg;
    } else if (!found) {
      found = arg;
    } else {
      fatal(arg, "too many args");
    }
  }

  check_combination(&options, start);
  // No banner, a name optional.
  bool own_output = options.bare || options.phrase || options.describe || options.words;
  if (!options.list && !found && !own_output) {
    if ((section != 0 || options.verbose) && !options.all && !start)
      options.list = true;
    else
      fatal(nullptr, "no document name specified");
  }
  options.section = section < 0 ? 0 : section;
  options.name = found;
  return options;
}

static void banner() { xprintf("Help file viewer Version %s    by KEOR\n", "3.03"); }

void usage() {
  // This cuts prog_name in place, so its text must be writable and later readers see the short
  // name.
  if (char* dot = strrchr(prog_name, '.')) *dot = '\0';
  banner();
  xprintf(" usage: %s [[-]<section#>] [+<line#>] [-l] [name]\n",
          output_text(prog_name, stdout_is_terminal()).c_str());
  flush_output();
}

void version() { banner(); }

void help() {
  usage();
  static const char* const lines[] = {
      "  <section#>, -<section#>  search or list only that section",
      "  -                        all sections, explicitly; a number after it is a name",
      "  +<line#>                 the line the pager starts at",
      "  +/TEXT                   start the pager at the first line holding TEXT",
      "  -l                       list the documents (those beginning with name)",
      "  -b                       names only: NAME, a tab, PATH, one document a line",
      "  -k PHRASE                search the documents' text: PATH:LINE:TEXT",
      "  -o PHRASE                as -k; on a terminal, page each document at its hit",
      "  -f WORDS                 the documents that answer WORDS, best first",
      "  -of WORDS                as -f; on a terminal, page each answer at its line",
      "  -a NAME                  the name's document in every section that holds one",
      "  -d                       one line a document: NAME and its description",
      "  -bd                      names only with descriptions: NAME, PATH, DESCRIPTION",
      "  -dk PHRASE               the documents whose name or description holds PHRASE",
      "  -v                       report the settings and where they came from",
      "  -setup                   store the settings in the executable",
      "  -h, --help               this help",
      "  --version                the version line",
      "  HLPPATH                  the section directories, by ';' or ' ' (\"!.\")",
      "  HLPSUFF                  the document suffix (\".DOC\")",
      "  HLPPAGER                 the pager template: %f path, %l line, %p hit (less)",
  };
  for (const char* line : lines) {
    xputs(line);
    xputs("\n");
  }
}
