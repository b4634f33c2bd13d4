// The first hit of a phrase in a document read in blocks, against the whole
// text: the document is made of pieces repeated, up to 640 KiB, so that its
// lines cross the scanner's blocks and fill its buffers (a sink that reads
// no text has such a line streamed by), and the answer must be the first
// line of the whole text that holds the phrase, letters A to Z in either
// case.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "first_hit.h"
#include "phrase.h"

namespace {

const size_t kLongestText = 640 << 10;  // past the 64 KiB buffers and 256 KiB reads

std::string folded(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

long reference(const std::string& text, const std::string& phrase) {
  if (phrase.find('\n') != std::string::npos) return 0;
  std::string all = folded(text), wanted = folded(phrase);
  long line = 1;
  for (size_t start = 0; start <= all.size(); line++) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    auto from = all.begin() + static_cast<long>(start), to = all.begin() + static_cast<long>(end);
    if (std::search(from, to, wanted.begin(), wanted.end()) != to) return line;
    if (end == all.size()) break;
    start = end + 1;
  }
  return 0;
}

// One file for the whole run, written again for each input.
const char* document_path() {
  static std::string path = [] {
    const char* dir = getenv("TMPDIR");
    std::string p = std::string(dir && *dir ? dir : "/tmp") + "/first_hit_fuzz.XXXXXX";
    int fd = mkstemp(&p[0]);
    if (fd < 0) abort();
    close(fd);
    return p;
  }();
  return path.c_str();
}

void write_document(const std::string& text) {
  FILE* f = fopen(document_path(), "wb");
  if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || fclose(f) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::string phrase = in.ConsumeRandomLengthString(12);
  phrase = phrase.c_str();  // a phrase is a C string, never empty
  if (phrase.empty()) return 0;
  std::string text;
  while (in.remaining_bytes() > 0 && text.size() < kLongestText) {
    size_t times = in.ConsumeIntegralInRange<size_t>(1, 1 << 18);
    std::string piece = in.ConsumeRandomLengthString(24);
    if (piece.empty()) continue;
    for (size_t i = 0; i < times && text.size() < kLongestText; i++) text += piece;
  }
  write_document(text);
  const char* error = nullptr;
  long line = first_hit_line(document_path(), make_phrase(phrase.c_str()), &error);
  if (line != reference(text, phrase)) abort();
  return 0;
}
