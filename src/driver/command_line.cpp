// The command line: "[[-]<section#>] [+<line#>] [-l] [name]", -v and -setup,
// the search -k, the names-only listing -b, and the help.
#include <stdio.h>
#include <string.h>

#include "driver.h"
#include "platform.h"
#include "settings.h"

static char lower(char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// The loop stops at the shorter text's end, so the last comparison is equal only when both ended
// together: "etup" against "etu" fails there.
static bool equal_ignoring_case(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (lower(*a) != lower(*b)) return false;
  return *a == *b;
}

// The letters of a "-" argument, applied in turn. A "k" takes the next
// argument as its phrase, so "-kv PHRASE" is a verbose search.
static void apply_letters(int argc, char** argv, int* index, const char* program_path) {
  const char* arg = argv[*index];
  for (const char* p = arg + 1; *p; p++) {
    switch (lower(*p)) {
      case 'v':
        verbose_mode = true;
        break;
      case 'l':
        list_mode = true;
        break;
      case 'b':
        bare_mode = true;
        break;
      case 'k':
        if (*index + 1 >= argc || argv[*index + 1][0] == '\0') fatal(arg, "no phrase given");
        // Advancing the caller's index keeps parse_args from reading the phrase again as a name or
        // section. The letters after "k" still apply, so "-kb PHRASE" is a bare search.
        search_phrase = argv[++*index];
        break;
      case 'h':
        // Control does not run on into the next case, because help ends the process through
        // finish.
        help();
      case 's':
        // The rest of the argument is compared from the current letter, so "-vsetup" turns verbose
        // on first.
        if (equal_ignoring_case(p + 1, "etup")) self_install(program_path);
        fatal(arg, "unknown option");
      default:
        fatal(arg, "unknown option");
    }
  }
}

// Arguments may come in any order: "3 intro" and "intro 3" both give section 3 and the name
// "intro".
int16_t parse_args(int argc, char** argv, const char** name) {
  if (argc < 2) list_mode = true;
  const char* program_path = argc > 0 && argv[0] ? argv[0] : "hview";
  int16_t section = 0;  // -1 after a lone "-"
  const char* found = nullptr;

  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (arg[0] == '-') {
      // Only the first section number is taken here; with a section set, a later "-3" goes to
      // apply_letters and is refused as an unknown option.
      if (section == 0 && decimal_value(arg + 1) > 0)
        section = decimal_value(arg + 1);
      else if (arg[1] == '\0')
        section = -1;
      else if (strcmp(arg, "--help") == 0)
        help();
      else if (strcmp(arg, "--version") == 0)
        version();
      else
        apply_letters(argc, argv, &i, program_path);
    } else if (arg[0] == '+') {
      line_no = decimal_value(arg + 1);
      // decimal_value gives 0 where no digits lead, so "+" and "+abc" end here as "+0" does.
      if (line_no <= 0) fatal(arg, "illegal line no");
    } else if (section == 0) {
      if (decimal_value(arg) > 0)
        section = decimal_value(arg);
      else if (!found)
        found = arg;
    } else if (!found) {
      // With a section set, even a number is a name: "2 3" means document "3" in section 2, and "-
      // 3" means document "3" in all sections.
      found = arg;
    } else {
      fatal(arg, "too many args");
    }
  }

  bool own_output = bare_mode || search_phrase;  // no banner, a name optional
  if (!list_mode && !found && !own_output) {
    if (section != 0 || verbose_mode)
      list_mode = true;
    else
      fatal(nullptr, "no document name specified");
  }
  // This must follow the test above, where the -1 of a lone "-" counts as a given section and so
  // asks for a listing.
  if (section < 0) section = 0;
  *name = found;
  if (list_mode && !own_output) usage();
  return section;
}

static void banner() { printf("Help file viewer Version %s    by KEOR\n", "3.03"); }

void usage() {
  // The cut is made in prog_name itself, so later messages show the shortened name too.
  if (char* dot = strrchr(prog_name, '.')) *dot = '\0';
  banner();
  printf(" usage: %s [[-]<section#>] [+<line#>] [-l] [name]\n",
         output_text(prog_name, stdout_is_terminal()).c_str());
  // The listing's xflush writes straight to the handle, past stdio's buffer, so this text must
  // leave first to stay ahead of it.
  flush_output();
}

void version() {
  banner();
  finish();
}

void help() {
  usage();
  static const char* const lines[] = {
      "  <section#>, -<section#>  search or list only that section",
      "  -                        all sections, explicitly",
      "  +<line#>                 the line the pager starts at",
      "  -l                       list the documents (those beginning with name)",
      "  -b                       names only: NAME, a tab, PATH, one document a line",
      "  -k PHRASE                search the documents' text: PATH:LINE:TEXT",
      "  -v                       report the settings and where they came from",
      "  -setup                   store the settings in the executable",
      "  -h, --help               this help",
      "  --version                the version line",
      "  HLPPATH                  the section directories, by ';' or ' ' (\"!.\")",
      "  HLPSUFF                  the document suffix (\".DOC\")",
      "  HLPPAGER                 the pager template: %f the path, %l the line",
  };
  // The texts hold "%f" and "%l", so they are printed as arguments, never as the format.
  for (const char* line : lines) printf("%s\n", line);
  finish();
}
