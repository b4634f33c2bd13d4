// How well a document answers a question in words: Okapi BM25 over the
// documents' words, the name, the description and the lead paragraph
// weighed together and saturating apart from the text's count (BM25F with
// a saturation per field), and the line that holds the most of the words.
// The rule's parameters are here, in one place.
#ifndef HVIEW_WORD_RANK_H
#define HVIEW_WORD_RANK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "question.h"

/// How soon a word's count in the text saturates.
constexpr double kSaturation = 2.0;  // BM25's k1
/// How soon a word's weighed hits in the name, the description and the
/// lead paragraph saturate, apart from its count in the text: a page whose
/// description holds the word still gains from using it often.
constexpr double kFieldSaturation = 1.0;
/// How much a long text's counts are scaled down: 0 not at all, 1 by its
/// length over the average length.
constexpr double kLengthNormal = 0.3;  // BM25's b
/// What a word in the document's name adds to its count.
constexpr double kNameWeight = 2.0;
/// What a word in the document's description adds to its count.
constexpr double kDescriptionWeight = 5.0;
/// What a word in the first paragraph under a manual page's DESCRIPTION
/// heading adds to its count.
constexpr double kLeadWeight = 1.0;
/// The weight of the best line's sum of the words' weights.
constexpr double kLineWeight = 1.0;

/// What a document holds, as the pass over it found.
struct DocumentWords {
  const uint32_t* counts;  ///< a count a word of the question
  WordSet name = 0;
  WordSet description = 0;
  unsigned long long length = 0;  ///< the text's bytes
  const LineWords* lines = nullptr;
  size_t line_count = 0;
  WordSet lead = 0;  ///< the words of the lead paragraph
};

/// Whether the document holds the word at all: in its text, its name or its
/// description.
bool holds_word(const DocumentWords& document, size_t word);

/// A word's weight from how many of the documents hold it: rare words
/// weigh much, common ones little, never below 0.
double word_weight(size_t documents, size_t holding);

/// A document's score and its best line.
struct DocumentScore {
  double score = 0;
  /// The first line holding the most of the words by their weights; 0 when
  /// no line of the text holds one (only the name or description does).
  uint32_t line = 0;
};

/// Scores a document: `weights` a word of the question, `average_length`
/// the mean length of the documents searched.
DocumentScore score_document(const DocumentWords& document, const std::vector<double>& weights,
                             double average_length);

/// What a description says of its document, for telling documents that
/// say the same apart from the rest: its text after the first " - ", ASCII
/// letters lower-cased, each run of blanks one blank, none at either end;
/// empty when it has no " - " or nothing after it. A document whose key is
/// that of one ranked above it is listed after every document whose key is
/// not, so that near copies (versions, a tool's alpha and beta) leave room
/// in the first places.
std::string description_key(const char* text, size_t length);

#endif  // HVIEW_WORD_RANK_H
