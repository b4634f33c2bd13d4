// The slot patch, shared by -setup and by the build tool that stores settings
// in an installed hview.
#include <string.h>

#include "slot_patch.h"

// The mark the slots are searched with, kept apart from the slots and from
// the ids, so that the mark directly followed by an id stands in the file
// only in a slot.
static const char slot_mark[] = "\x11\x11";

// Read at run time like the slots, so that the reading is never folded.
__attribute__((used)) unsigned char unset_mark = 0x7F;

int patch_slot(char* image, size_t length, const char* id, const char* value) {
  id = opaque(id);
  const char* mark = opaque(slot_mark);
  size_t n = strlen(id);
  size_t value_length = strlen(value);
  // The value area holds 127 bytes of text and the terminator.
  if (value_length > 127 || length < n + 5) return -1;
  for (size_t p = 0; p + n + 5 <= length; p++) {
    // Straight to the next byte that can begin a mark.
    const void* next = memchr(image + p, mark[0], length - (n + 5) + 1 - p);
    if (!next) break;
    p = static_cast<size_t>(static_cast<const char*>(next) - image);
    if (image[p + 1] != mark[1]) continue;
    if (memcmp(image + p + 2, id, n) != 0) {
      p += 2;  // the two bytes behind a mark are not examined
      continue;
    }
    size_t start = p + 2 + n;
    // A match with no slot byte before it, or without room for the value
    // behind it, is no slot.
    if (p == 0 || start + value_length + 1 > length) continue;
    memcpy(image + start, value, value_length + 1);
    image[p - 1] = static_cast<char>(value_length ? n + 3 : unset_mark);
    return 0;
  }
  return -1;
}
