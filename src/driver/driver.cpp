// The run: one job from the command line to the exit. The driver makes the
// run's records (the options, the settings, the section list, the listing's
// style) and hands them to the job.
#include "driver.h"

#include <string.h>

#include <new>
#include <string>

#include "arena.h"
#include "column_layout.h"
#include "command_line.h"
#include "copy.h"
#include "listing.h"
#include "lookup.h"
#include "output.h"
#include "pager.h"
#include "platform.h"
#include "search.h"
#include "section_list.h"
#include "self_install.h"
#include "settings.h"
#include "util.h"

// A private copy of argument 0's last part in lower case, for prog_name.
static char* program_name_from(const char* argv0) {
  const char* base = base_name(argv0);
  size_t length = strlen(base);
  char* name = static_cast<char*>(xmalloc(length + 1));
  for (size_t i = 0; i <= length; i++) name[i] = ascii_lower(base[i]);
  return name;
}

// Any allocation that fails, wherever it happens, ends the run like the
// arena's own: with a message and status 1, not an abort.
static void memory_exhausted() { fatal(nullptr, "memory exhaust"); }

void hview_main(int argc, char** argv) {
  std::set_new_handler(memory_exhausted);
  platform_init();
  prog_name = program_name_from(argc > 0 && argv[0] ? argv[0] : "hview");

  RunOptions options = parse_args(argc, argv);
  switch (options.early) {
    case EarlyJob::help:
      help();
      finish();
    case EarlyJob::version:
      version();
      finish();
    case EarlyJob::setup:
      self_install(options.program_path);
    case EarlyJob::none:
      break;
  }
  if (options.list && !options.bare && !options.phrase) usage();

  ListingStyle style;
  style.terminal = stdout_is_terminal();
  style.width = style.terminal ? listing_width() : 0;
  style.verbose = options.verbose;

  // The settings are reported in turn, each before what can go wrong with
  // the next.
  Settings settings = read_settings();
  if (options.verbose) report_setting("HLPPATH", settings.path, style.terminal);
  SectionList sections = build_section_list(settings.section_path);
  if (sections.count < 1) fatal("env HLPPATH", "wrong format");
  const char* suffix = settings.suffix.value;
  if (options.verbose) report_setting("HLPSUFF", settings.suffix, style.terminal);
  if (!settings.pager.value) fatal(nullptr, "env \"HLPPAGER\" not assigned");
  if (options.verbose) {
    report_setting("HLPPAGER", settings.pager, style.terminal);
    verbose_pause(style.terminal);
  }
  style.short_headers = settings.short_headers;
  style.suffix_length = strlen(suffix);
  style.colour = colour_wanted(style.terminal);

  if (options.section > sections.count) fatal(number_text(options.section), "no such a section");

  if (options.list || options.bare || options.phrase) {
    std::string pattern = std::string(options.name ? options.name : "") + "*" + suffix;
    if (options.phrase) {
      if (!search_sections(sections, options.section, pattern.c_str(), options.phrase,
                           options.bare, style))
        fatal(options.phrase, "no such a document");
    } else if (options.bare) {
      list_bare(sections, options.section, pattern.c_str(), style);
    } else {
      list_sections(sections, options.section, pattern.c_str(), style);
    }
    finish();
  }

  // A name that holds a separator is a path as it stands. strchr rather than
  // strpbrk, for the reason given in build_section_list.
  const char* name = options.name;
  std::string path = name;
  if (!strchr(name, '/') && !strchr(name, '\\') && !strchr(name, ':')) {
    path = find_document(sections, options.section, name, suffix);
    if (path.empty()) {
      if (!access_read(name)) fatal(name, "no such a document");
      path = name;
    }
  }

  if (style.terminal) run_pager(settings.pager.value, path.c_str(), options.line, options.verbose);
  copy_file(path.c_str());
  finish();
}
