// The line scanner through its sinks: the lines handed on, where the text
// crosses the buffers' first size (64 KiB) and the longest line held whole
// (1 MiB), a sink that stops, binary documents and documents not readable.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document.h"
#include "harness.h"
#include "line_scanner.h"

namespace {

using namespace std::string_literals;

struct Scanned {
  std::vector<std::string> hits;  // "NUMBER:TEXT", a long line's parts joined
  int whole = 0;                  // calls of whole_matched
  ScanEnd end = ScanEnd::done;
};

struct Options {
  bool reads_text = true;
  WholeText whole = WholeText::never;
  size_t stop_after = 0;  // hits; 0: never stops
};

// How the document is opened: by its path, by its name in its directory
// held open, or in a directory that could not be held.
enum class Opened { by_path, in_held, in_unheld };

Scanned scan(const std::string& path, const char* phrase, const Options& o,
             Opened opened = Opened::by_path) {
  Scanned s;
  LineSink sink;
  sink.reads_text = o.reads_text;
  sink.whole = o.whole;
  sink.whole_matched = [&] { s.whole++; };
  sink.matched = [&](LineHit* hit) {
    if (hit->starts_line) s.hits.push_back(std::to_string(hit->number) + ":");
    // A part that is not the last leaves its last bytes, which must come
    // again at the front of the next part.
    hit->kept = hit->more ? std::min<size_t>(hit->length, 2) : 0;
    if (hit->text) s.hits.back().append(hit->text, hit->length - hit->kept);
    return o.stop_after == 0 || s.hits.size() < o.stop_after || hit->more;
  };
  ScanBuffers buffers;
  if (opened == Opened::by_path) {
    s.end = scan_document(path.c_str(), make_phrase(phrase), sink, &buffers);
    return s;
  }
  size_t slash = path.rfind('/');
  HeldDirectory directory;
  if (opened == Opened::in_held)
    hold_directory(&directory, path.substr(0, slash).c_str());
  else
    directory.path = path.substr(0, slash);
  s.end = scan_document_in(directory, path.c_str() + slash + 1, make_phrase(phrase), sink, &buffers);
  release_directory(&directory);
  return s;
}

TEST(LineScanner, LinesHandedOnAcrossTheBuffersEdges) {
  TempDir t;
  const size_t block = 64 << 10;
  std::string up_to_edge(block - 3, 'x');  // the phrase crosses the first fill's end
  std::string held(block * 3, 'y');       // a line that grows the buffers
  std::string streamed((3 << 20) + 5, 'z');  // one longer than any held whole
  const struct {
    std::string text;
    const char* phrase;
    Options options;
    std::vector<std::string> hits;
  } cases[] = {
      {"one\nTwo words\nthree two", "TWO", {}, {"2:Two words", "3:three two"}},
      {"one\ntwo\n", "one\ntwo", {}, {}},  // a phrase in no line
      {up_to_edge + "needle\nneedle", "needle", {}, {"1:" + up_to_edge + "needle", "2:needle"}},
      {"a\n" + held + "needle\nb needle\n", "needle", {}, {"2:" + held + "needle", "3:b needle"}},
      {"a\n" + streamed + "needle" + streamed + "\nneedle", "needle", {},
       {"2:" + streamed + "needle" + streamed, "3:needle"}},
      {"a\n" + streamed + "needle" + streamed + "\nneedle", "needle", {false}, {"2:", "3:"}},
      {"a\n" + streamed + "\nb needle\n", "needle", {false}, {"3:"}},
      {"needle 1\nneedle 2\n", "needle", {true, WholeText::never, 1}, {"1:needle 1"}},
      {"a\0b needle\nneedle"s, "needle", {}, {"1:a\0b needle"s, "2:needle"}},
      {"a\0b needle\nneedle"s, "needle", {true, WholeText::when_binary}, {}},
      {"a\nneedle\n", "needle", {true, WholeText::always}, {}},
  };
  for (const auto& c : cases) {
    std::string path = t.write("DOC.DOC", c.text);
    for (Opened opened : {Opened::by_path, Opened::in_held, Opened::in_unheld}) {
      Scanned s = scan(path, c.phrase, c.options, opened);
      int how = static_cast<int>(opened);
      EXPECT_EQ(s.hits, c.hits) << c.phrase << " in " << c.text.size() << ", opened " << how;
      EXPECT_EQ(s.end, c.options.stop_after ? ScanEnd::stopped : ScanEnd::done) << c.text.size();
      bool whole = c.options.whole == WholeText::always ||
                   (c.options.whole == WholeText::when_binary && c.text.find('\0') != std::string::npos);
      EXPECT_EQ(s.whole, whole ? 1 : 0) << c.text.size();
    }
  }
}

TEST(LineScanner, DocumentsThatCannotBeRead) {
  TempDir t;
  for (Opened opened : {Opened::by_path, Opened::in_held, Opened::in_unheld}) {
    EXPECT_EQ(scan(t / "missing.DOC", "x", {}, opened).end, ScanEnd::open_failed);
    EXPECT_EQ(scan(t.mkdir("dir.DOC"), "x", {}, opened).end, ScanEnd::read_failed);
  }
}

// A document that grows after it was opened is read to its new end: the
// size the opening found does not stop the reading.
TEST(LineScanner, ADocumentGrownSinceItsOpeningIsReadToItsEnd) {
  TempDir t;
  std::string path = t.write("DOC.DOC", "needle one\n");
  Document doc;
  ASSERT_TRUE(open_document(&doc, path.c_str()));
  FILE* f = fopen(path.c_str(), "ab");
  ASSERT_NE(f, nullptr);
  fputs("needle two\n", f);
  fclose(f);
  char buffer[64];
  bool failed = false;
  size_t n = read_document_fully(&doc, buffer, sizeof buffer, &failed);
  close_document(&doc);
  EXPECT_FALSE(failed);
  EXPECT_EQ(std::string(buffer, n), "needle one\nneedle two\n");
}

}  // namespace
