// Terminal-safe text and display widths on arbitrary bytes. The safe text
// keeps the length and lets no control through (C0, DEL, and C1 as the
// encoding has it; a tab only where the caller keeps tabs), and the same
// text written in pieces, each holding back what may begin a control, is
// the same. The widths under UTF-8 are the C library's wcwidth of each
// character a strict decoder finds, a byte that is none one column; a cut
// to a width takes whole characters, as many as fit.
#include <fuzzer/FuzzedDataProvider.h>
#include <locale.h>
#include <stdlib.h>
#include <wchar.h>

#include <string>

#include "display_width.h"
#include "output.h"

namespace {

// The character at text[i] as UTF-8 allows it: its bytes, and its value in
// `*c`; 0 bytes when it is none.
size_t decode(const std::string& text, size_t i, unsigned long* c) {
  unsigned char b = static_cast<unsigned char>(text[i]);
  size_t need = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
                : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (need == 0 || i + need > text.size()) return 0;
  unsigned long value = need == 1 ? b : b & (0x7F >> need);
  for (size_t k = 1; k < need; k++) {
    unsigned char n = static_cast<unsigned char>(text[i + k]);
    if ((n & 0xC0) != 0x80) return 0;
    value = (value << 6) | (n & 0x3F);
  }
  if ((need == 3 && value < 0x800) || (need == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  *c = value;
  return need;
}

// The bytes and columns of the character at text[i], as a terminal shows it.
size_t reference_char(const std::string& text, size_t i, int* columns) {
  unsigned long c = 0;
  size_t bytes = decode(text, i, &c);
  *columns = 1;
  if (bytes == 0) return 1;
  if (c >= 0x80) {
    int w = wcwidth(static_cast<wchar_t>(c));
    if (w >= 0) *columns = w;
  }
  return bytes;
}

size_t reference_columns(const std::string& text) {
  size_t total = 0;
  for (size_t i = 0; i < text.size();) {
    int columns;
    i += reference_char(text, i, &columns);
    total += static_cast<size_t>(columns);
  }
  return total;
}

void check_safe(const std::string& text, bool utf8, char tab, const std::string& shown) {
  if (shown.size() != text.size()) abort();
  for (size_t i = 0; i < shown.size(); i++) {
    unsigned char c = static_cast<unsigned char>(shown[i]);
    if ((c < 0x20 && !(c == '\t' && tab == '\t')) || c == 0x7F) abort();
    if (utf8 && c == 0xC2 && i + 1 < shown.size() &&
        static_cast<unsigned char>(shown[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(shown[i + 1]) <= 0x9F)
      abort();
    if (!utf8 && c == 0x9B) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!setlocale(LC_CTYPE, "C.UTF-8")) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  bool utf8 = in.ConsumeBool();
  char tab = in.PickValueInArray({'?', ' ', '\t'});
  size_t width = in.ConsumeIntegralInRange<size_t>(0, 64);
  std::string cuts = in.ConsumeBytesAsString(8);
  std::string text = in.ConsumeRemainingBytesAsString();

  std::string shown = terminal_safe_for(text.data(), text.size(), utf8, '?', tab);
  check_safe(text, utf8, tab, shown);
  // In pieces, ending where the cuts say, each holding back what may begin
  // a control with the next.
  std::string pieces;
  size_t start = 0;
  for (unsigned char cut : cuts) {
    size_t end = std::min(text.size(), start + cut % 16);
    size_t held = unfinished_control(text.data() + start, end - start, utf8);
    pieces += terminal_safe_for(text.data() + start, end - start - held, utf8, '?', tab);
    start = end - held;
  }
  pieces += terminal_safe_for(text.data() + start, text.size() - start, utf8, '?', tab);
  if (pieces != shown) abort();

  // Widths, of the text as it would be shown.
  size_t columns = text_columns(shown.data(), shown.size(), true);
  if (columns != reference_columns(shown)) abort();
  if (text_columns(shown.data(), shown.size(), false) != shown.size()) abort();
  size_t used = 0;
  size_t fit = fit_columns(shown.data(), shown.size(), width, true, &used);
  if (fit > shown.size() || used > width) abort();
  std::string head = shown.substr(0, fit), rest = shown.substr(fit);
  if (reference_columns(head) != used || used + reference_columns(rest) != columns) abort();
  if (!rest.empty()) {
    int next;
    reference_char(rest, 0, &next);
    if (used + static_cast<size_t>(next) <= width) abort();  // it would have fitted
  }
  return 0;
}
