// A question in words, and how a document's text answers it: the words of
// the question, where the text holds each (case-blind, as a word or the
// start of one, roff's markup seen through), counted over one pass of the
// line scanner into a small tally a document.
#ifndef HVIEW_QUESTION_H
#define HVIEW_QUESTION_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "line_scanner.h"
#include "phrase.h"

/// The most words a question holds; the words after these are left out.
constexpr size_t kMostQuestionWords = 32;

/// One word of a question: a run of ASCII letters and digits, folded.
struct QuestionWord {
  Phrase phrase;
  /// A word of one or two bytes matches only a whole word of the text;
  /// a longer one also the start of a longer word.
  bool whole = false;
};

/// A set of the question's words: bit i for word i.
using WordSet = uint32_t;

struct Question {
  std::vector<QuestionWord> words;  ///< in the order given, each once
  size_t longest = 0;               ///< the longest word's length
  /// The words that begin with each folded byte: what the scan of a text
  /// looks for where its words begin.
  std::array<WordSet, 256> starting{};
  /// The scan's sieve before that table: the words' beginnings of up to
  /// three bytes, none that begins with another; past kMostSieved of them
  /// the words' first bytes, past that none, and every word start passes.
  std::vector<std::string> sieve;
};

/// The most beginnings the scan's sieve compares: each costs a compare or
/// three of every 16 bytes of text.
constexpr size_t kMostSieved = 12;

/// The question's words: the runs of letters and digits of `text`, folded,
/// each once, at most kMostQuestionWords of them.
Question make_question(const char* text);

/// Whether a word of the text `raw` begins at raw[at] as roff's markup
/// leaves its words: after a byte that is no letter or digit (not as the
/// argument of an escape such as `\(em`), or glued behind a font, size or
/// string escape (`\fBdu`). Looks back at the bytes before, none before raw.
bool word_begins_at(const char* raw, size_t at);

/// Where a text holds a word of the question, and the line it is in.
struct WordMatch {
  size_t offset;
  size_t word;
  size_t line_start;  ///< where the match's line begins in the text
  size_t line;        ///< how many line ends come before it in the text
  size_t line_end;    ///< where its line ends: its line end's offset, or the text's length
};

/// The places in `raw`, a text of whole lines or one line as it stands,
/// where a word of the question begins a word of the text (letters in
/// either case), in the order of the text, of equal places the words in
/// the question's order; the lines' roff requests and comments are not left
/// out here. A match begins at `from` or after and before `until`; the
/// bytes before `from` are looked back at, none before the text. One pass
/// over the text for all the words; returns how many line ends it holds.
size_t find_word_starts(const Question& question, const char* raw, size_t length, size_t from,
                        size_t until, std::vector<WordMatch>* matches);

/// The matches of one line `raw` of `length` bytes that count: those not in
/// a roff request's name nor in a comment. `matches` are the line's own, by
/// find_word_starts on the line.
void drop_markup_matches(const char* raw, size_t length, std::vector<WordMatch>* matches);

/// The words of the question that a short text holds (a name: no roff rule;
/// a description: as a line of the text).
WordSet words_in_name(const Question& question, const char* text, size_t length);
WordSet words_in_line(const Question& question, const char* text, size_t length);

/// A line's number and the words it holds.
struct LineWords {
  WordSet words;
  uint32_t line;
};

/// Where a manual page's lead paragraph stands: the first paragraph under
/// its `.SH DESCRIPTION` heading (`.Sh` too), the blank lines, comments and
/// paragraph requests after the heading passed over, up to the next blank
/// line or paragraph request. Lines [first, end): none until it is found,
/// `end` the largest line number while it goes on.
struct LeadParagraph {
  enum Seen : uint8_t { heading, start, inside, done } seen = heading;
  uint32_t first = UINT32_MAX, end = UINT32_MAX;
};

/// Follows the lead paragraph through one block of whole lines (`raw`,
/// `length` bytes; its first line an earlier block's rest unless
/// `starts_line`), whose first line is line `line`.
void follow_lead(const char* raw, size_t length, bool starts_line, uint32_t line,
                 LeadParagraph* lead);

/// Whether line `line` is in the lead paragraph as far as it is known.
inline bool in_lead(const LeadParagraph& lead, uint32_t line) {
  return line >= lead.first && line < lead.end;
}

/// The longest line whose text a tally holds.
constexpr size_t kLongestKeptText = 256;

/// Where a tally holds the text of a line it kept: `length` bytes at `at` of
/// its `texts`.
struct KeptText {
  uint32_t line;
  uint32_t at;
  uint32_t length;
};

/// What one pass over a document finds, as its blocks come.
struct WordTally {
  std::vector<uint32_t> counts;  ///< the matches of each word
  /// The lines that may hold the most of the words however the words are
  /// weighed: each set of words held by a line, with the first line that
  /// holds it, none of them held within another.
  std::vector<LineWords> lines;
  /// The texts of the lines kept in `lines` (some gone from there since)
  /// that came whole in one block, up to kLongestKeptText bytes, so that the
  /// best line is shown without reading the document again.
  std::string texts;
  std::vector<KeptText> kept_texts;
  unsigned long long length = 0;  ///< the text's bytes
  LeadParagraph lead;
  WordSet lead_words = 0;  ///< the words the lead paragraph holds
  long long line = 1;             ///< the number of the line the next block begins with
  // A line that comes in parts: the words and comment found so far, and the
  // bytes the last part left to hand in again.
  WordSet open_words = 0;
  bool open_comment = false;
  size_t handed_again = 0;
  std::vector<WordMatch> scratch;
};

/// A tally ready for a document.
void start_tally(const Question& question, WordTally* tally);

/// Counts the question's words in a block that the line scanner hands on to
/// an `every_block` sink; for a part of a long line it sets the block's
/// `kept`.
void tally_block(const Question& question, LineHit* block, WordTally* tally);

/// Whether the tally holds any word.
bool tally_holds_any(const WordTally& tally);

/// The text the tally holds of line `line` (one of its `lines`), or null.
const KeptText* kept_text(const WordTally& tally, uint32_t line);

/// Adds `words`, held by line `line`, to the lines kept: a set held within
/// one kept goes, and so do the kept ones held within it. Returns whether
/// the line was kept.
bool keep_line_words(std::vector<LineWords>* lines, WordSet words, uint32_t line);

#endif  // HVIEW_QUESTION_H
