// The three settings: each from the environment, else from its slot in the
// executable, else from the built-in default.
#ifndef HVIEW_SETTINGS_H
#define HVIEW_SETTINGS_H

#include "slot_patch.h"

/// The slots, in the order ptid, suid, pgid, as the executable holds them.
struct ConfigSlots {
  ConfigSlot path;
  ConfigSlot suffix;
  ConfigSlot pager;
};
extern ConfigSlots config_slots;

/// The value a slot of the running executable holds, or null when it holds
/// none.
const char* slot_value(const ConfigSlot* slot);

/// Where a resolved setting came from.
enum class ConfigSource { env = 0, include = 1, default_ = 2 };

/// A setting's value, null when it has none, and where it came from.
struct Setting {
  const char* value = nullptr;
  ConfigSource source = ConfigSource::default_;
};

/// The run's settings. HLPPATH's value is as given; `section_path` is it
/// without the leading "!" that asks for short section headers.
struct Settings {
  Setting path;
  Setting suffix;
  Setting pager;  ///< null when none is assigned anywhere
  const char* section_path = nullptr;
  bool short_headers = false;
};

/// Resolves the three settings; nothing is written and nothing ends the run.
Settings read_settings();

/// The -v report of one setting: NAME="value" (source).
void report_setting(const char* name, const Setting& setting, bool terminal);

#endif  // HVIEW_SETTINGS_H
