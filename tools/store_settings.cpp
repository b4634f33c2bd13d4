// Stores settings in the slots of an hview executable, with the patch that
// -setup uses; the install runs it on the installed copy. It runs on the
// build machine and never runs the hview it patches, so a cross-built hview
// is patched the same way.
//
//   store_settings FILE HLPPATH HLPSUFF HLPPAGER
//
// An empty value leaves its slot unset.
#include <stdio.h>
#include <string.h>

#include <vector>

#include "slot_patch.h"

static int fail(const char* who, const char* message) {
  fprintf(stderr, "store_settings: %s : %s\n", who, message);
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fputs("usage: store_settings FILE HLPPATH HLPSUFF HLPPAGER\n", stderr);
    return 2;
  }
  const char* file = argv[1];
  static const char* const names[3] = {"HLPPATH", "HLPSUFF", "HLPPAGER"};
  static const char* const ids[3] = {"ptid", "suid", "pgid"};
  static const char* const missing[3] = {"PATH id not found", "SUFFIX id not found",
                                         "PAGER id not found"};
  for (int i = 0; i < 3; i++)
    if (strlen(argv[2 + i]) >= 128) return fail(names[i], "too large (must be < 128)");

  FILE* f = fopen(file, "r+b");
  if (!f) return fail(file, "file open error");
  std::vector<char> image;
  char block[1 << 16];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) image.insert(image.end(), block, block + n);
  if (ferror(f)) return fail(file, "file read error");

  for (int i = 0; i < 3; i++)
    if (patch_slot(image.data(), image.size(), ids[i], argv[2 + i]) != 0)
      return fail(file, missing[i]);

  // The length is unchanged, so the image goes back over the file in place.
  if (fseek(f, 0, SEEK_SET) != 0 || fwrite(image.data(), 1, image.size(), f) != image.size() ||
      fclose(f) != 0)
    return fail(file, "file write error");
  return 0;
}
