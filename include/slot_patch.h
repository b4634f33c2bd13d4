// The configuration slots embedded in the executable file, and the patch
// that writes a value into one of them in an executable's image.
#ifndef HVIEW_SLOT_PATCH_H
#define HVIEW_SLOT_PATCH_H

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

/// The value offset of a slot that holds no value.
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

/// Writes `value` into the slot `id` of an executable image. Returns 0, or -1
/// when the image holds no such slot (or the value does not fit a slot); then
/// the image is unchanged.
int patch_slot(char* image, size_t length, const char* id, const char* value);

#endif  // HVIEW_SLOT_PATCH_H
