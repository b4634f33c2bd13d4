// patch_slot on arbitrary images: nothing outside the image is touched (the
// sanitizers see the image's exact bounds), a failed patch changes nothing,
// and a patched slot is found again by a second patch.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "slot_patch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  static const char* const ids[] = {"ptid", "suid", "pgid"};
  std::string id = in.ConsumeBool() ? ids[in.ConsumeIntegralInRange(0, 2)] : in.ConsumeBytesAsString(4);
  if (id.size() != 4 || id.find('\0') != std::string::npos) id = "ptid";
  std::string value = in.ConsumeRandomLengthString(160);
  std::string second = in.ConsumeRandomLengthString(160);
  value = value.c_str();
  second = second.c_str();
  std::vector<char> bytes = in.ConsumeRemainingBytes<char>();
  if (bytes.empty()) return 0;

  char* image = static_cast<char*>(malloc(bytes.size()));
  memcpy(image, bytes.data(), bytes.size());
  int r = patch_slot(image, bytes.size(), id.c_str(), value.c_str());
  if (r != 0 && r != -1) abort();
  if (r == -1 && memcmp(image, bytes.data(), bytes.size()) != 0) abort();
  if (r == 0) {
    if (value.size() > 127) abort();
    // Some mark and id, with a byte before them, now hold the value, and
    // nothing else of the image changed.
    std::string original(bytes.data(), bytes.size());
    std::string key = "\x11\x11" + id;
    bool found = false;
    for (size_t at = original.find(key, 1); !found && at != std::string::npos;
         at = original.find(key, at + 1)) {
      size_t end = at + 6 + value.size() + 1;
      if (end > bytes.size() || strcmp(image + at + 6, value.c_str()) != 0) continue;
      if (static_cast<unsigned char>(image[at - 1]) != (value.empty() ? 0x7F : 7)) continue;
      found = memcmp(image, original.data(), at - 1) == 0 &&
              memcmp(image + at, original.data() + at, 6) == 0 &&
              memcmp(image + end, original.data() + end, bytes.size() - end) == 0;
    }
    if (!found) abort();
    if (second.size() <= value.size() &&
        patch_slot(image, bytes.size(), id.c_str(), second.c_str()) != 0)
      abort();
  }
  free(image);
  return 0;
}
