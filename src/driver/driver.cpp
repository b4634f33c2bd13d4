// The run: one job from the command line to the exit. The driver makes the
// run's records (the options, the settings, the section list, the listing's
// style) and hands them to the job.
#include "driver.h"

#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "arena.h"
#include "column_layout.h"
#include "command_line.h"
#include "copy.h"
#include "describe.h"
#include "document_walk.h"
#include "environment.h"
#include "files.h"
#include "find.h"
#include "first_hit.h"
#include "listing.h"
#include "lookup.h"
#include "output.h"
#include "pager.h"
#include "question.h"
#include "search.h"
#include "section_list.h"
#include "self_install.h"
#include "settings.h"
#include "suggest.h"
#include "terminal.h"
#include "util.h"

// A private copy of argument 0's last part in lower case, for prog_name.
static char* program_name_from(const char* argv0) {
  const char* base = base_name(argv0);
  size_t length = strlen(base);
  char* name = static_cast<char*>(arena_alloc(length + 1));
  for (size_t i = 0; i <= length; i++) name[i] = ascii_lower(base[i]);
  return name;
}

// Any allocation that fails, wherever it happens, ends the run like the
// arena's own: with a message and status 1, not an abort.
static void memory_exhausted() { fatal(nullptr, "memory exhaust"); }

// -o on a terminal: each document that -k would report, paged at its hit.
[[noreturn]] static void open_each_hit(const RunOptions& options, const Settings& settings,
                                       const SectionList& sections, const char* pattern,
                                       const ListingStyle& style) {
  std::vector<DocumentHit> hits =
      documents_holding(sections, options.section, pattern, options.phrase, style);
  if (hits.empty()) fatal(options.phrase, "no such a document");
  std::vector<WalkStop> stops;
  for (DocumentHit& hit : hits) stops.push_back({std::move(hit.path), hit.line});
  StartAt start;
  start.phrase = options.phrase;
  walk_documents(stops, start, settings.pager.value, options.verbose);
}

// -f and -of: the ranked documents printed, or on a terminal with -o each
// paged at its best line; no match ends as -k's does.
[[noreturn]] static void find_answers(const RunOptions& options, const Settings& settings,
                                      const SectionList& sections, const char* pattern,
                                      const ListingStyle& style) {
  FindRequest request;
  request.words = options.words;
  request.section = options.section;
  request.name = options.name;
  request.pattern = pattern;
  request.names_only = options.bare;
  request.verbose = options.verbose;
  if (options.open && style.terminal && !options.bare) {
    std::vector<FoundDocument> found = found_documents(sections, request, style);
    if (found.empty()) fatal(options.words, "no such a document");
    std::vector<WalkStop> stops;
    for (FoundDocument& document : found) stops.push_back({std::move(document.path), document.line});
    StartAt start;
    for (const QuestionWord& word : make_question(options.words).words)
      start.words.push_back(word.phrase.folded);
    walk_documents(stops, start, settings.pager.value, options.verbose);
  }
  if (!find_sections(sections, request, style)) fatal(options.words, "no such a document");
  finish();
}

// -a's documents: through the pager in turn on a terminal, each starting
// where the start argument says; otherwise copied one after another.
[[noreturn]] static void show_each(const std::vector<std::string>& paths, const StartAt& start,
                                   const Settings& settings, const ListingStyle& style,
                                   bool verbose) {
  if (!style.terminal) {
    for (const std::string& path : paths) copy_file(path.c_str());
    finish();
  }
  std::vector<WalkStop> stops;
  // A "+/TEXT" line is found as each document comes (0).
  for (const std::string& path : paths) stops.push_back({path, start.phrase ? 0 : start.line});
  walk_documents(stops, start, settings.pager.value, verbose);
}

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
  if (options.list && !options.bare && !options.phrase && !options.describe) usage();

  ListingStyle style;
  style.terminal = stdout_is_terminal();
  style.width = style.terminal ? listing_width() : columns_variable();
  style.verbose = options.verbose;

  // The settings are reported in turn, each before what can go wrong with
  // the next.
  Settings settings = read_settings();
  if (options.verbose) report_setting("HLPPATH", settings.path, style.terminal);
  SectionList sections = build_section_list(settings.section_path);
  if (sections.count < 1) {
    // Where entries there were, every one was a pattern that matched
    // nothing: said where a user reads it.
    std::string unmatched;
    for (const std::string& entry : section_path_entries(settings.section_path))
      unmatched += (unmatched.empty() ? "" : ", ") + terminal_safe(entry.c_str());
    if (!unmatched.empty() && stderr_is_terminal())
      fatal_with_note("env HLPPATH", "wrong format",
                      "No directory matched these entries: " + unmatched + "\n");
    fatal("env HLPPATH", "wrong format");
  }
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
  style.utf8 = locale_is_utf8();

  if (options.section > sections.count) fatal(number_text(options.section), "no such a section");

  if (options.list || options.bare || options.phrase || options.describe || options.words) {
    std::string pattern = std::string(options.name ? options.name : "") + "*" + suffix;
    if (options.words) find_answers(options, settings, sections, pattern.c_str(), style);
    if (options.describe) {
      if (!describe_sections(sections, options.section, pattern.c_str(), options.phrase,
                             options.bare, style) &&
          options.phrase)
        fatal(options.phrase, "no such a document");
      finish();
    }
    if (options.phrase && options.open && style.terminal)
      open_each_hit(options, settings, sections, pattern.c_str(), style);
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
  bool named_path = strchr(name, '/') || strchr(name, '\\') || strchr(name, ':');
  StartAt start;
  start.line = options.line;
  start.phrase = options.start_phrase;
  if (!named_path) {
    if (options.all && options.section == 0) {
      // -a: several documents are shown in turn; one alone, or none, goes
      // the plain lookup's way.
      std::vector<std::string> paths = find_in_each_section(sections, name, suffix);
      if (paths.size() > 1) show_each(paths, start, settings, style, options.verbose);
      path = paths.empty() ? std::string() : paths[0];
    } else {
      path = find_document(sections, options.section, name, suffix);
    }
    if (path.empty()) {
      if (!access_read(name)) {
        // What the user may have meant, where a user reads it; a script
        // gets the miss alone, and pays nothing for the names.
        if (stderr_is_terminal()) {
          std::vector<std::string> close =
              close_names(sections, options.section, name, suffix, style.utf8);
          if (!close.empty())
            fatal_with_note(name, "no such a document", suggestion_line(name, close));
        }
        fatal(name, "no such a document");
      }
      path = name;
    }
  }

  // Off a terminal the document is copied whole: the start line is the
  // pager's business, so a "+/TEXT" reads nothing there.
  if (style.terminal) {
    // Opened first, so that a document that cannot be is reported as the
    // copy reports it, whatever the start.
    PagerFile file;
    std::string who;
    if (const char* error = ready_pager_file(path.c_str(), &file, &who)) fatal(who.c_str(), error);
    bool found;
    long line = start_line(path.c_str(), start, &found);
    run_pager(settings.pager.value, file, line, less_search(start.phrase), options.verbose);
  }
  copy_file(path.c_str());
  finish();
}
