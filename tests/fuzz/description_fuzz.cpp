// read_description on arbitrary documents: the same description as a plain
// rule over the whole text (binary by its first 2 KiB; a roff page's NAME
// section read from its first 16 KiB at once; else the first line holding a
// letter or digit, from its first byte kept to the bound), however the
// reader steps through the text. A byte 0x01 followed by a count and a byte
// stands for a run of that byte, so that short inputs make long texts.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "description.h"
#include "document.h"
#include "roff_description.h"

namespace {

std::string expanded(const uint8_t* data, size_t size) {
  std::string text;
  for (size_t i = 0; i < size; i++) {
    if (data[i] == 0x01 && i + 2 < size) {
      text.append(static_cast<size_t>(data[i + 1]) * 64, static_cast<char>(data[i + 2]));
      i += 2;
    } else {
      text.push_back(static_cast<char>(data[i]));
    }
  }
  return text;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

bool meaningful(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') || u >= 0x80;
}

// Held to the bound, without a UTF-8 character that the cut splits nor
// blanks at the end.
std::string bounded(std::string text) {
  if (text.size() >= kDescriptionBytes) {
  text.resize(kDescriptionBytes);
  size_t lead = text.size();
  while (lead > 0 && text.size() - lead < 4 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
    lead--;
  if (lead > 0) {
    unsigned char c = static_cast<unsigned char>(text[lead - 1]);
    size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (c >= 0xC0 && text.size() - (lead - 1) < need) text.resize(lead - 1);
  }
  }
  while (!text.empty() && blank(text.back())) text.pop_back();
  return text;
}

std::string reference(const std::string& text) {
  if (memchr(text.data(), '\0', std::min(text.size(), kBinaryWindow))) return "";
  if (is_roff_text(text.data(), std::min(text.size(), kBinaryWindow))) {
    std::string description;
    size_t held = std::min(text.size(), kRoffDescriptionBound);
    if (roff_description(text.data(), held, true, &description) == RoffScan::found)
      return bounded(description);
  }
  for (size_t start = 0; start < text.size();) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    if (std::any_of(text.begin() + start, text.begin() + nl, meaningful)) {
      while (start < nl && blank(text[start])) start++;
      return bounded(text.substr(start, nl - start));
    }
    start = nl + 1;
  }
  return "";
}

// The document each input is written to, removed when the run ends.
struct Scratch {
  std::string path = "/tmp/description_fuzz." + std::to_string(getpid()) + ".DOC";
  ~Scratch() { unlink(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scratch scratch;
  const std::string& path = scratch.path;
  std::string text = expanded(data, size);
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) abort();
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  std::string description;
  if (read_description(path.c_str(), &description)) abort();
  if (description != reference(text)) abort();
  return 0;
}
