// The run: one job from the command line to the exit.
#include <stdio.h>
#include <string.h>

#include <new>
#include <string>

#include "column_layout.h"
#include "display.h"
#include "driver.h"
#include "listing.h"
#include "platform.h"
#include "search.h"
#include "sections.h"
#include "settings.h"

char* prog_name;
bool list_mode;
bool verbose_mode;
int16_t line_no = 1;
bool stdout_is_tty;
int screen_width;
bool short_headers;
int section_count;
int suffix_len;
const char* index_format;
const char* index_last_format;
const char* search_phrase;
bool bare_mode;

// A private copy of argument 0, for prog_name to point into.
static char* program_name_from(const char* argv0) {
  char* copy = static_cast<char*>(xmalloc(strlen(argv0) + 1));
  strcpy(copy, argv0);
  char* base = const_cast<char*>(base_name(copy));
  for (char* p = base; *p; p++)
    if (*p >= 'A' && *p <= 'Z') *p += 'a' - 'A';
  return base;
}

// Any allocation that fails, wherever it happens, ends the run like the
// arena's own: with a message and status 1, not an abort.
static void memory_exhausted() { fatal(nullptr, "memory exhaust"); }

void hview_main(int argc, char** argv) {
  std::set_new_handler(memory_exhausted);
  platform_init();
  prog_name = program_name_from(argc > 0 && argv[0] ? argv[0] : "hview");
  open_xprintf();

  const char* name;
  int16_t section = parse_args(argc, argv, &name);
  stdout_is_tty = stdout_is_terminal();
  if (stdout_is_tty) screen_width = listing_width();

  const char* path_text = resolve_section_path();
  char** sections;
  section_count = build_section_list(path_text, &sections);
  if (section_count < 1) fatal("env HLPPATH", "wrong format");

  const char* suffix;
  const char* pager;
  resolve_suffix_and_pager(&suffix, &pager);

  if (section > section_count) fatal(number_text(section), "no such a section");

  if (list_mode || bare_mode || search_phrase) {
    std::string pattern = std::string(name ? name : "") + "*" + suffix;
    if (search_phrase) search_sections(sections, section, pattern.c_str(), search_phrase);
    if (bare_mode)
      list_bare(sections, section, pattern.c_str());
    else
      list_sections(sections, section, pattern.c_str());
    finish();
  }

  const char* path = name;
  // strchr rather than strpbrk, for the reason given in build_section_list.
  if (!strchr(name, '/') && !strchr(name, '\\') && !strchr(name, ':')) {
    path = find_document(sections, section_count, suffix, section, name);
    if (!path) {
      if (!access_read(name)) fatal(name, "no such a document");
      path = name;
    }
  }

  if (stdout_is_tty) run_pager(pager, path);
  copy_file(path);
  finish();
}
