// The three settings: environment first, then the slot embedded in the
// executable, then the built-in default.
#include "settings.h"

#include <string.h>

#include "environment.h"
#include "output.h"

#define SLOT(a, b, c, d) {0x7F, {0x11, 0x11}, {a, b, c, d}, {0}}

// The slots are ordinary initialised data, so that they stand byte for byte
// in the executable where the self-install finds and rewrites them.
__attribute__((used)) ConfigSlots config_slots = {
    SLOT('p', 't', 'i', 'd'), SLOT('s', 'u', 'i', 'd'), SLOT('p', 'g', 'i', 'd')};

// Null too for a malformed slot: an offset outside the slot, or no
// terminator inside it.
const char* slot_value(const ConfigSlot* slot) {
  slot = opaque(slot);
  unsigned char offset = slot->value_offset;
  if (offset == *opaque(&unset_mark)) return nullptr;
  if (offset < offsetof(ConfigSlot, value) || offset >= sizeof(ConfigSlot))
    return nullptr;
  const char* value = reinterpret_cast<const char*>(slot) + offset;
  if (!memchr(value, '\0', sizeof(ConfigSlot) - offset)) return nullptr;
  return value;
}

namespace {

Setting resolve_setting(const char* name, const ConfigSlot* slot, const char* fallback) {
  Setting setting;
  if ((setting.value = env_lookup(name))) {
    setting.source = ConfigSource::env;
  } else if ((setting.value = slot_value(slot))) {
    setting.source = ConfigSource::include;
  } else {
    setting.value = fallback;
    setting.source = ConfigSource::default_;
  }
  return setting;
}

}  // namespace

Settings read_settings() {
  Settings s;
  s.path = resolve_setting("HLPPATH", &config_slots.path, "!.");
  s.suffix = resolve_setting("HLPSUFF", &config_slots.suffix, ".DOC");
  s.pager = resolve_setting("HLPPAGER", &config_slots.pager, nullptr);
  s.section_path = s.path.value;
  if (s.section_path[0] == '!') {
    s.short_headers = true;
    s.section_path++;
  }
  return s;
}

void report_setting(const char* name, const Setting& setting, bool terminal) {
  const char* word = setting.source == ConfigSource::env       ? "env"
                     : setting.source == ConfigSource::include ? "include"
                                                               : "default";
  xprintf("%s=\"%s\" (%s)\n", name, output_text(setting.value, terminal).c_str(), word);
}
