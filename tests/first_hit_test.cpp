// The first line holding a phrase, where the text crosses the reads'
// blocks (64 KiB) and where the hit is on its last line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "first_hit.h"
#include "harness.h"

namespace {

long line_of(const TempDir& t, const std::string& text, const char* phrase) {
  std::string path = t.write("DOC.DOC", text);
  const char* error = nullptr;
  long line = first_hit_line(path.c_str(), make_phrase(phrase), &error);
  EXPECT_EQ(error, nullptr) << phrase;
  return line;
}

TEST(FirstHitLine, AcrossBlocksAndAtTheEnd) {
  TempDir t;
  const size_t block = 64 << 10;
  // Lines of ten bytes up to the first block's end, less `before` bytes.
  auto filler = [&](size_t before) {
    std::string text;
    while (text.size() + 10 <= block - before) text += "123456789\n";
    return text + std::string(block - before - text.size(), '-');
  };
  std::string upto = filler(3);  // the phrase crosses the block's end
  long lines = static_cast<long>(std::count(upto.begin(), upto.end(), '\n'));
  const struct {
    std::string text;
    const char* phrase;
    long line;
  } cases[] = {
      {"one\ntwo\nthree\n", "THREE", 3},
      {"one\ntwo\nthree", "three", 3},  // the last line, no newline
      {"one\ntwo\n", "three", 0},
      {"one\ntwo\n", "one\ntwo", 0},  // no line holds a line end
      {"", "x", 0},
      {upto + "Needle\n", "needle", lines + 1},
      {upto + "\nneedle", "needle", lines + 2},
      {filler(0) + "\n" + filler(0) + "\nab needle", "needle", 2 * (lines + 1) + 1},
      {upto + "xy\nz", "xy\nz", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(line_of(t, c.text, c.phrase), c.line) << c.phrase << " in " << c.text.size();
}

TEST(FirstHitLine, ADocumentThatCannotBeOpened) {
  const char* error = nullptr;
  EXPECT_EQ(first_hit_line("/nonexistent/DOC.DOC", make_phrase("x"), &error), -1);
  EXPECT_STREQ(error, "file open error");
}

}  // namespace
