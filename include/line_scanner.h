// One pass over a document's text for the lines that hold a phrase: the text
// read through the document unit in blocks and scanned with the phrase
// matcher, each line that holds the phrase handed (with its text folded) to a sink, which
// says whether the scan goes on. The search's printer and the first hit are
// two sinks over this one scanner.
#ifndef HVIEW_LINE_SCANNER_H
#define HVIEW_LINE_SCANNER_H

#include <cstddef>
#include <functional>
#include <memory>

#include "files.h"
#include "phrase.h"

/// A line that holds the phrase, or a part of one: a line longer than the
/// scanner holds whole (kLongestHeldLine) comes in parts as the text
/// streams by, the first with `starts_line`, each but the last with `more`.
struct LineHit {
  long long number = 0;  ///< the line's number, from 1
  /// The line's bytes (without the line end) and the same folded; null when
  /// the sink reads no text.
  const char* text = nullptr;
  const char* folded = nullptr;
  size_t length = 0;
  bool starts_line = true;
  bool more = false;
  /// Set by the sink for a part with `more`: how many of its last bytes it
  /// left (a few, far fewer than the part holds), handed again at the front
  /// of the next part, since a match or a character may begin there.
  size_t kept = 0;
};

/// Which documents are looked through whole rather than line by line; the
/// sink then hears once, by `whole_matched`, that the text holds the phrase
/// somewhere.
enum class WholeText {
  never,
  when_binary,  ///< a binary document (text_is_binary)
  always,
};

/// What the scanner hands its hits to.
struct LineSink {
  /// Each line that holds the phrase, in the text's order; returns whether
  /// the scan goes on.
  std::function<bool(LineHit* hit)> matched;
  /// Whether `matched` reads the hits' text. Without, a line that fills the
  /// buffers is scanned as it streams by, never held whole nor read twice.
  bool reads_text = true;
  WholeText whole = WholeText::never;
  std::function<void()> whole_matched;
  /// When set, the scanner looks for no phrase and hands on every line, in
  /// blocks of whole lines (the text as it stands, `folded` null, `number`
  /// unset: the lines follow on from the block before), to a sink that
  /// looks at each line itself; `matched` and `whole` are then unused. A
  /// line longer than kLongestHeldLine comes in parts, as a hit does: each
  /// part with `more` and the `kept` that the sink sets, the block after the
  /// last part with `starts_line` false, its first line the rest of the
  /// long one. Returns whether the scan goes on.
  std::function<bool(LineHit* block)> every_block;
};

/// The longest line held whole; a longer one that holds the phrase is read
/// again from its start and handed on in parts.
const size_t kLongestHeldLine = 1 << 20;

/// A thread's buffers for the scans it runs, kept from one document to the
/// next: small at first, since most documents are, and grown only for a
/// line that does not fit.
struct ScanBuffers {
  std::unique_ptr<char[]> raw;
  std::unique_ptr<char[]> folded;
  size_t size = 0;
};

/// How a scan ended.
enum class ScanEnd {
  done,         ///< the text was scanned to its end
  stopped,      ///< the sink stopped it
  open_failed,  ///< the document could not be opened (or opened again)
  /// the text could not be read on to its end; what came before was
  /// scanned first, so a sink that stopped there never sees this
  read_failed,
};

/// Scans the document at `path` for the lines that hold the phrase; a phrase
/// in no line is in none of them (the document is opened all the same). A
/// sink with `every_block` gets all the lines, and the phrase is unused.
ScanEnd scan_document(const char* path, const Phrase& phrase, const LineSink& sink,
                      ScanBuffers* buffers);
/// scan_document for the document whose file is `name` in a held directory.
ScanEnd scan_document_in(const HeldDirectory& directory, const char* name, const Phrase& phrase,
                         const LineSink& sink, ScanBuffers* buffers);

#endif  // HVIEW_LINE_SCANNER_H
