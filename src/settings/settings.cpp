// The three settings: environment first, then the slot embedded in the
// executable, then the built-in default.
#include <stdio.h>
#include <string.h>

#include "driver.h"
#include "platform.h"
#include "settings.h"

#define SLOT(a, b, c, d) {0x7F, {0x11, 0x11}, {a, b, c, d}, {0}}

// The slots are ordinary initialised data, so that they stand byte for byte
// in the executable where the self-install finds and rewrites them.
__attribute__((used)) ConfigSlots config_slots = {
    SLOT('p', 't', 'i', 'd'), SLOT('s', 'u', 'i', 'd'), SLOT('p', 'g', 'i', 'd')};

// The slot's value, or null when it is unset or malformed (an offset outside
// the slot, or no terminator inside it).
static const char* slot_value(const ConfigSlot* slot) {
  slot = opaque(slot);
  unsigned char offset = slot->value_offset;
  if (offset == *opaque(&unset_mark)) return nullptr;
  if (offset < offsetof(ConfigSlot, value) || offset >= sizeof(ConfigSlot))
    return nullptr;
  const char* value = reinterpret_cast<const char*>(slot) + offset;
  if (!memchr(value, '\0', sizeof(ConfigSlot) - offset)) return nullptr;
  return value;
}

const char* resolve_setting(const char* name, const ConfigSlot* slot,
                            const char* fallback, ConfigSource* source) {
  if (const char* value = env_lookup(name)) {
    *source = ConfigSource::env;
    return value;
  }
  if (const char* value = slot_value(slot)) {
    *source = ConfigSource::include;
    return value;
  }
  if (fallback) {
    *source = ConfigSource::default_;
    return fallback;
  }
  char message[32];
  snprintf(message, sizeof message, "env \"%s\" not assigned", name);
  fatal(nullptr, message);
}

void report_setting(const char* name, const char* value, ConfigSource source) {
  const char* word = source == ConfigSource::env       ? "env"
                     : source == ConfigSource::include ? "include"
                                                       : "default";
  printf("%s=\"%s\" (%s)\n", name, output_text(value, stdout_is_tty).c_str(), word);
}

const char* resolve_section_path() {
  ConfigSource source;
  const char* value = resolve_setting("HLPPATH", &config_slots.path, "!.", &source);
  if (verbose_mode) report_setting("HLPPATH", value, source);
  if (value[0] == '!') {
    short_headers = true;
    value++;
  }
  return value;
}

void resolve_suffix_and_pager(const char** suffix, const char** pager) {
  ConfigSource source;
  *suffix = resolve_setting("HLPSUFF", &config_slots.suffix, ".DOC", &source);
  if (verbose_mode) report_setting("HLPSUFF", *suffix, source);
  suffix_len = static_cast<int>(strlen(*suffix));

  *pager = resolve_setting("HLPPAGER", &config_slots.pager, nullptr, &source);
  if (verbose_mode) {
    report_setting("HLPPAGER", *pager, source);
    verbose_pause();
  }

  // index_format takes the index letter, the width left for the rest of the
  // cell and the rest; index_last_format the letter and the rest. The highlight is left out where the user asked for no colour
  // (NO_COLOR set and not empty) or the terminal cannot show it (TERM=dumb).
  if (colour_wanted()) {
    index_format = "\033[7;33m%c\033[0m%-*s";
    index_last_format = "\033[7;33m%c\033[0m%s\n";
  } else {
    index_format = "%c%-*s";
    index_last_format = "%c%s\n";
  }
}
