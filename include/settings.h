// The three settings, the configuration slots embedded in the executable, and
// the self-install that rewrites them.
#ifndef HVIEW_SETTINGS_H
#define HVIEW_SETTINGS_H

#include <cstddef>

/// One embedded configuration slot. Its byte layout is part of the executable
/// file: a value offset (0x7F when unset), the mark 0x11 0x11, a four-letter
/// id, and the value area of 129 bytes.
struct ConfigSlot {
  unsigned char value_offset;
  unsigned char mark[2];
  char id[4];
  char value[129];
};
static_assert(sizeof(ConfigSlot) == 136, "slot layout is fixed");

/// Where a resolved setting came from.
enum class ConfigSource { env = 0, include = 1, default_ = 2 };

/// The slots, in the order ptid, suid, pgid.
struct ConfigSlots {
  ConfigSlot path;
  ConfigSlot suffix;
  ConfigSlot pager;
};
extern ConfigSlots config_slots;
extern unsigned char unset_mark;

/// Hides where a pointer came from, so that no optimiser, link-time ones
/// included, can fold the data behind it into the code: the slots are read
/// from memory at run time, as the file holds them, and the texts that find
/// them never become immediates that could spell a slot in the code.
template <typename T>
inline const T* opaque(const T* p) {
  __asm__ volatile("" : "+r"(p) : : "memory");
  return p;
}

/// Where a setting comes from: the environment, else the slot, else the
/// default. Ends the run when there is none of them.
const char* resolve_setting(const char* name, const ConfigSlot* slot,
                            const char* fallback, ConfigSource* source);
void report_setting(const char* name, const char* value, ConfigSource source);

/// The section path, with a leading "!" taken off (it sets short_headers).
const char* resolve_section_path();
/// The suffix and the pager template; sets suffix_len and the index formats.
void resolve_suffix_and_pager(const char** suffix, const char** pager);

/// Stores the environment's settings in the executable; never returns.
[[noreturn]] void self_install(const char* program_path);

/// Writes `value` into the slot `id` of an executable image. Returns 0, or -1
/// when the image holds no such slot (or the value does not fit a slot); then
/// the image is unchanged.
int patch_slot(char* image, size_t length, const char* id, const char* value);

/// Writes `c` to standard output `count` times.
void put_repeated(int count, char c);

#endif  // HVIEW_SETTINGS_H
