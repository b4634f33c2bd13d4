// The question's words, where a text holds them, the tally of one pass of
// the line scanner, and the scoring.
#include <ctype.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "line_scanner.h"
#include "question.h"
#include "word_rank.h"

namespace {

// Returns the folded phrases in the order the question keeps them; that order fixes the word
// indexes and set bits that the tests below rely on.
std::vector<std::string> words_of(const Question& q) {
  std::vector<std::string> words;
  for (const QuestionWord& w : q.words) words.push_back(w.phrase.folded);
  return words;
}

TEST(Question, WordsAreRunsOfLettersAndDigitsFoldedEachOnce) {
  // The slash splits pub/sub into two words. The second "a" and the lower-case "topic" fold to
  // words already kept, so they add nothing, and the first places decide the order.
  EXPECT_EQ(words_of(make_question("Publish to a pub/sub TOPIC, a topic")),
            (std::vector<std::string>{"publish", "to", "a", "pub", "sub", "topic"}));
  EXPECT_EQ(words_of(make_question("unpack .tar.gz C++")),
            (std::vector<std::string>{"unpack", "tar", "gz", "c"}));
  EXPECT_TRUE(make_question(" -- ++ ").words.empty());
  std::string many;
  // The numbers make the 40 words distinct; repeats would be folded into one and never reach the
  // cap.
  for (int i = 0; i < 40; i++) many += "w" + std::to_string(i) + " ";
  EXPECT_EQ(make_question(many.c_str()).words.size(), kMostQuestionWords);
  Question q = make_question("ls compress");
  // "ls" must match as a whole word, while "compress" may also match as the start of a longer one.
  // The longest word is "compress" with its 8 bytes.
  EXPECT_TRUE(q.words[0].whole);
  EXPECT_FALSE(q.words[1].whole);
  EXPECT_EQ(q.longest, 8u);
}

TEST(Question, WhereALineHoldsAWord) {
  const struct {
    const char* question;
    const char* line;
    // Bit i stands for word i of the question. For "ls du", the line "ls -l; lsblk; du" gives 1
    // for ls plus 2 for du, so 3. For "sh name", ".SH NAME" gives only 2, because SH there is the
    // request's name and not text. A doubled backslash is an escaped one, so the quote after it
    // opens no comment and "secret" still counts.
    WordSet words;
  } cases[] = {
      {"compress", "compressed and Compression", 1},
      {"compress", "decompress", 0},
      {"ls du", "ls -l; lsblk; du", 3},
      {"ls", "lsblk", 0},
      {"du", "\\fBdu\\fR estimates", 1},
      {"du", "\\s-1DU\\s0 and \\f(CWdu", 1},
      {"usage", "\\fIusage\\fP", 1},
      {"em", "a\\(em b", 0},
      {"sh name", ".SH NAME", 2},
      {"name", ".B name", 1},
      {"secret", "text \\\" a secret", 0},
      {"secret", ".\\\" secret", 0},
      {"secret", "a \\\\\" secret", 1},
      {"x", "x", 1},
  };
  for_each_case(cases, [](const auto& c) { return std::string(c.question) + " in " + c.line; },
                [](const auto& c) {
                  Question q = make_question(c.question);
                  EXPECT_EQ(words_in_line(q, c.line, strlen(c.line)), c.words);
                });
  // A name is no roff line: its first word after a dot counts.
  Question q = make_question("hidden");
  EXPECT_EQ(words_in_name(q, ".hidden", 7), 1u);
}

// The matcher a word at a time, as it was before the one pass for all
// words: each word's every place that begins a word of the text, then all
// in the text's order, with their lines counted from the text's start.
struct Expected {
  std::vector<WordMatch> matches;
  // Counts the newlines of the whole text, even when the matches come from only a part of it.
  size_t line_ends = 0;
};
Expected matches_word_by_word(const Question& q, const std::string& raw, size_t from,
                              size_t until) {
  std::string folded(raw.size(), '\0');
  // The folded copy has the same size as the raw text, so an offset found in one is valid in the
  // other.
  fold_copy(&folded[0], raw.data(), raw.size());
  Expected e;
  // Callers may pass SIZE_MAX for "to the end"; the loop below needs a bound within the text.
  until = std::min(until, raw.size());
  for (size_t word = 0; word < q.words.size(); word++) {
    const QuestionWord& w = q.words[word];
    size_t size = w.phrase.folded.size();
    for (size_t pos = from; pos < until;) {
      // find_phrase counts from the pointer it gets, so pos is added back. It may read on to the
      // end of the text and not just to until: a word that begins before until and runs past it
      // still belongs to this range.
      size_t at = pos + find_phrase(w.phrase, folded.data() + pos, raw.size() - pos);
      if (at >= until) break;
      // Steps on by one byte, not by the word's size, and does so before the checks, so that a
      // rejected place cannot be found again without end.
      pos = at + 1;
      if (!word_begins_at(raw.data(), at)) continue;
      // A whole word is dropped when a letter or digit follows, as for "ls" in "lsblk"; the end of
      // the text counts as a word's end. The cast is needed because isalnum is undefined for
      // negative char values, which bytes such as 0xc3 can be.
      if (w.whole && at + size < raw.size() && isalnum(static_cast<unsigned char>(raw[at + size])))
        continue;
      // Line bounds are byte offsets and the line number counts from 0. In "\n\n\nthe\n" the word
      // is at 3, so the line starts at 3, is number 3 and ends at 6, the offset of its newline.
      // Without a newline before or after, the text's own start or end is the bound.
      size_t start = raw.rfind('\n', at);
      start = start == std::string::npos ? 0 : start + 1;
      size_t line = static_cast<size_t>(std::count(raw.begin(), raw.begin() + at, '\n'));
      size_t end = std::min(raw.find('\n', at), raw.size());
      e.matches.push_back({at, word, start, line, end});
    }
  }
  // Two words can begin at the same place, as "the" and "then" do in "then"; the word's index
  // breaks the tie, so the order is fixed and can be compared.
  std::sort(e.matches.begin(), e.matches.end(), [](const WordMatch& a, const WordMatch& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.word < b.word;
  });
  e.line_ends = static_cast<size_t>(std::count(raw.begin(), raw.end(), '\n'));
  return e;
}

// Writes each match as offset:word@line_start/line-line_end, so that one string comparison covers
// all five fields and a failure shows them readably. "the" as word 0 in "\n\n\nthe\n" becomes
// "3:0@3/3-6 ".
std::string shown_matches(const std::vector<WordMatch>& matches) {
  std::string s;
  for (const WordMatch& m : matches)
    s += std::to_string(m.offset) + ":" + std::to_string(m.word) + "@" +
         std::to_string(m.line_start) + "/" + std::to_string(m.line) + "-" +
         std::to_string(m.line_end) + " ";
  return s;
}

// Runs both matchers over the same range and compares matches and newline counts. The default
// until lies beyond any text here, so find_word_starts has to stop at the text's size by itself.
void expect_as_word_by_word(const Question& q, const std::string& raw, size_t from = 0,
                            size_t until = SIZE_MAX) {
  std::vector<WordMatch> matches;
  size_t line_ends = find_word_starts(q, raw.data(), raw.size(), from, until, &matches);
  Expected e = matches_word_by_word(q, raw, from, until);
  EXPECT_EQ(shown_matches(matches), shown_matches(e.matches)) << raw;
  EXPECT_EQ(line_ends, e.line_ends) << raw;
}

// Questions with words that are prefixes of each other, of one and two
// bytes (whole words only), with digits; one of more beginnings than the
// scan's sieve compares, and one of more first bytes too.
const char* const kTrickyQuestions[] = {
    "the then t thence a lattice quantum du s1 fb 12 em",
    "tha the thi tho thu thy tea ten teu tex tez ta lattice",
    "a b c d e f g h i j k l m n o p q r s 0 1 2 3",
};

TEST(Question, TheOnePassFindsWhatEachWordAloneFinds) {
  // The literal with \x80 is split before "du" because d is a hex digit and would be read as part
  // of the escape. The list also holds an empty text and texts without a last newline.
  const char* const lines[] = {
      "The then THEN thence, t-t t the\n",
      "\\fBthe\\fR \\fIThen\\fP \\f(CWdu\\fP \\f(BIlattice \\*(thquantum \\*xa",
      "\\s-1DU\\s0 \\s-123the \\s+12the \\s12then \\s(12du \\n(xxa \\nxthe \\(emthe \\[em]the",
      "\\(the \\*the \\[the] \\s-the \\s+12 the+t a1 12 123 s1s1 fb\\fb",
      ".SH THE NAME\n.\\\" the comment\n'br the\na \\\" then",
      "caf\xc3\xa9 the \xe2\x80\x94the \xffthe \x80" "du",
      "\\\\fBthe \\\\(emthe \\\\s-1the \\\\\\fBthe",
      "the",
      "",
      "\n\n\nthe\n",
  };
  for (const char* question : kTrickyQuestions) {
    Question q = make_question(question);
    for (const char* line : lines) expect_as_word_by_word(q, line);
  }
}

TEST(Question, TheOnePassAtEachPlaceAroundItsStepsOf64Bytes) {
  // Each fragment at each offset across the first and second step's ends,
  // behind bytes of each kind that it looks back at.
  const char* const fragments[] = {"\\fBthe", "\\(emdu", "\\f(CWthen", "\\s-12a", "\\s12then",
                                   "\\s+123then", "\\s1234du", "(0 1-2 12 3",
                                   "\\fBTHE", "LaTtIcE", "\x11\x12 12",
                                   "the\nthen", "\\*(xyquantum", "lattice", "\\[em]the"};
  const char pads[] = {' ', 'x', '\\', '9', '\n', '('};
  for (const char* question : kTrickyQuestions) {
    Question q = make_question(question);
    for (const char* fragment : fragments)
      for (char pad : pads)
        for (size_t at = 50; at < 140; at++) {
          // The pad byte directly before the fragment can change its meaning: a backslash before
          // "\fBthe" turns the font escape into an escaped backslash followed by plain letters.
          // The closing " the" checks that the scan is in step again afterwards.
          std::string raw = std::string(at, pad) + fragment + " the";
          expect_as_word_by_word(q, raw);
          expect_as_word_by_word(q, raw, at - 3, at + 4);  // the bounds of a long line's part
        }
  }
}

TEST(Question, TheOnePassOnTextsOfTheTrickyBytes) {
  // Texts drawn from the bytes that roff's rules and the steps turn on,
  // the same each run.
  const char alphabet[] = "the THE n12s\\\\\\f(*[+-] \n\xc3\x11";
  uint32_t state = 12345;
  Question q = make_question(kTrickyQuestions[0]);
  for (int text = 0; text < 3000; text++) {
    std::string raw;
    // Lengths run from 0 to 299, ten texts of each.
    size_t length = text % 300;
    for (size_t i = 0; i < length; i++) {
      // Unsigned arithmetic wraps at 32 bits by definition, which keeps the sequence the same on
      // any platform. The next line takes the high bits, since the low bits of such a generator
      // repeat quickly, and leaves out the literal's closing zero byte.
      state = state * 1103515245 + 12345;
      raw += alphabet[(state >> 16) % (sizeof alphabet - 1)];
    }
    expect_as_word_by_word(q, raw);
  }
}

TEST(Question, LinesKeptAreTheFirstOfEachSetNotHeldWithinAnother) {
  std::vector<LineWords> lines;
  keep_line_words(&lines, 1, 3);
  keep_line_words(&lines, 1, 5);  // the same words later: the first stays
  keep_line_words(&lines, 2, 6);
  keep_line_words(&lines, 3, 9);  // holds both: they go
  // Set 2 lies within the kept set 3, so this line is dropped.
  keep_line_words(&lines, 2, 10);
  // Bit 4 is not in set 3 and set 3 is not within 4, so both stay, in the order they came.
  keep_line_words(&lines, 4, 12);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].words, 3u);
  EXPECT_EQ(lines[0].line, 9u);
  EXPECT_EQ(lines[1].words, 4u);
  EXPECT_EQ(lines[1].line, 12u);
}

// A document's tally through the scanner, as the ranked search takes it.
WordTally tally_of(const std::string& path, const Question& q) {
  WordTally tally;
  // Has to come before the scan, as the callback adds each block to this tally.
  start_tally(q, &tally);
  LineSink sink;
  sink.every_block = [&](LineHit* block) {
    tally_block(q, block, &tally);
    return true;
  };
  ScanBuffers buffers;
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return a
  // tally.
  EXPECT_EQ(scan_document(path.c_str(), Phrase(), sink, &buffers), ScanEnd::done);
  return tally;
}

TEST(Question, ATallyCountsAcrossTheBuffersEdgesAndLongLines) {
  TempDir t;
  Question q = make_question("zebra lion");
  const struct {
    const char* what;
    std::string text;
    uint32_t zebras, line;
  } cases[] = {
      {"a short text", "a lion\nzebra here\nand a zebra lion\n", 2, 3},
      {"comments on some lines, escapes on others",
       "zebra \\\" zebra\nzebra\n.\\\" zebra\nzebra \\fBlion\\fR \\\" zebra lion\n", 3, 4},
      {"across the first block's end",
       std::string(65533, 'x') + "\n" + "a zebra\n" + std::string(10, 'y') + "\nzebra lion", 2, 4},
      {"a line longer than held",
       "zebra\n" + std::string((1 << 20) + 9, 'y') + " zebra zebra lion " +
           std::string(3 << 20, 'z') + " lion\nlast zebra",
       4, 2},
      {"a comment begun in an earlier part of a long line",
       "lion\n" + std::string((1 << 20) + 100, 'y') + " \\\" " + std::string(2 << 20, 'z') +
           " zebra\n",
       0, 1},
  };
  for_each_case(cases, [](const auto& c) { return c.what; }, [&](const auto& c) {
    std::string path = t.write("doc.DOC", c.text);
    WordTally tally = tally_of(path, q);
    EXPECT_EQ(tally.counts[0], c.zebras);
    // The length takes in the bytes of comments and markup too, and bytes that a long line's parts
    // show twice count once.
    EXPECT_EQ(tally.length, c.text.size());
    // Must stop the case here, since back() on an empty vector is undefined.
    ASSERT_FALSE(tally.lines.empty());
    EXPECT_EQ(tally.lines.back().line, c.line);
  });
}

TEST(Question, AWordAtEachPlaceAroundTheEdgeOfALongLinesParts) {
  // The parts of a long line are a held line's length each, the first from
  // the line's start; each leaves its last bytes to come again.
  TempDir t;
  Question q = make_question("zebra");
  size_t edges[] = {1 << 20, 2 << 20};
  for (size_t edge : edges)
    for (size_t at = edge - 30; at < edge + 8; at++) {
      SCOPED_TRACE("zebra at " + std::to_string(at));
      // The at - 1 filler bytes and one space put the z at offset at exactly. The long tail keeps
      // the line running well past the edge.
      std::string text = std::string(at - 1, 'y') + " zebra " + std::string(2 << 20, 'z') + "\n";
      WordTally tally = tally_of(t.write("doc.DOC", text), q);
      // Exactly one: 0 would mean the word was lost at the cut, 2 that it was counted again when
      // the part's last bytes came back.
      EXPECT_EQ(tally.counts[0], 1u);
      EXPECT_EQ(tally.length, text.size());
    }
}

TEST(Question, TheLeadParagraphIsTheFirstUnderTheDescriptionHeading) {
  TempDir t;
  Question q = make_question("zebra lion");
  const struct {
    const char* what;
    std::string text;
    // Bit 1 is zebra and bit 2 is lion. In the first case the .PP, the comment and the blank line
    // ahead of the text do not end the paragraph, .B zebra is part of it, and the next .PP closes
    // it before lion, which leaves 1.
    WordSet lead;
  } cases[] = {
      {"the first paragraph's lines, markup and all",
       ".TH X 1\n.SH NAME\nx \\- a lion\n.SH DESCRIPTION\n.PP\n.\\\" note\n\n"
       "Shows a\n.B zebra\n.PP\nand a lion\n",
       1},
      {"a blank line ends it", ".SH \"DESCRIPTION\"  \nfirst line\n \t\nzebra lion\n", 0},
      {"a later paragraph request ends it", ".Sh DESCRIPTION\nzebra\n.TP\nlion\n", 1},
      {"up to the text's end", ".SH DESCRIPTION\nthe lion\nand zebra", 3},
      {"a request with a longer name does not", ".SH DESCRIPTION\nlion\n.PD 0\nzebra\n", 3},
      {"no heading, no lead", ".SH SYNOPSIS\nzebra lion\n", 0},
      {"a heading in other words is none", ".SH DESCRIPTION OF IT\nzebra\n", 0},
      {"the heading past the first block",
       std::string(70000, '\n') + ".SH DESCRIPTION\nlion\n", 2},
  };
  for_each_case(cases, [](const auto& c) { return c.what; }, [&](const auto& c) {
    WordTally tally = tally_of(t.write("doc.DOC", c.text), q);
    EXPECT_EQ(tally.lead_words, c.lead);
  });
}

TEST(WordRank, TheDescriptionKeyIsWhatFollowsTheFirstDash) {
  const struct {
    const char* description;
    // The dash needs blanks around it, so "a-b" is passed over and later dashes stay in the key.
    // The key is folded, its runs of blanks become one space, and blanks at the end go.
    const char* key;
  } cases[] = {
      {"gcloud beta cp - Copy  Files\tto a VM ", "copy files to a vm"},
      {"a-b - c - d", "c - d"},
      {"no dash here", ""},
      {"nothing after - ", ""},
      {"x-y-z", ""},
  };
  for_each_case(cases, [](const auto& c) { return c.description; }, [](const auto& c) {
    EXPECT_EQ(description_key(c.description, strlen(c.description)), c.key);
  });
}

TEST(WordRank, ARareWordOnceOutweighsACommonOneOften) {
  std::vector<double> weights = {word_weight(100, 90), word_weight(100, 2)};
  // Even a word found in 90 of 100 documents must weigh more than nothing, or a match on it could
  // not raise a score.
  EXPECT_GT(weights[0], 0);
  EXPECT_GT(weights[1], weights[0]);
  uint32_t common[] = {20, 0}, rare[] = {0, 1};
  // The braces give counts, name set, description set, length, lines and line count. Equal lengths
  // and no lines leave only counts and weights to decide: 20 hits of the common word against one
  // of the rare.
  DocumentWords a{common, 0, 0, 3000, nullptr, 0}, b{rare, 0, 0, 3000, nullptr, 0};
  EXPECT_GT(score_document(b, weights, 3000).score, score_document(a, weights, 3000).score);
}

TEST(WordRank, TheNameTheDescriptionAndTheBestLineWeigh) {
  std::vector<double> weights = {word_weight(10, 3), word_weight(10, 3)};
  uint32_t counts[] = {1, 1};
  LineWords lines[] = {{1, 4}, {2, 7}, {3, 9}};
  // The line count of 2 hides the third entry, the only one with both words; both_lines shows it
  // by raising the count to 3. The copies share the counts and lines arrays, which must outlive
  // them.
  DocumentWords plain{counts, 0, 0, 100, lines, 2};
  DocumentWords named = plain, described = plain, both_lines = plain;
  DocumentWords lead = plain;
  named.name = 1;
  described.description = 1;
  lead.lead = 1;
  EXPECT_GT(score_document(lead, weights, 100).score, score_document(plain, weights, 100).score);
  // With the next checks this fixes the order for a single word: nothing, lead, name, description.
  EXPECT_LT(score_document(lead, weights, 100).score, score_document(named, weights, 100).score);
  both_lines.line_count = 3;
  double base = score_document(plain, weights, 100).score;
  EXPECT_GT(score_document(named, weights, 100).score, base);
  EXPECT_GT(score_document(described, weights, 100).score,
            score_document(named, weights, 100).score);
  EXPECT_EQ(score_document(plain, weights, 100).line, 4u);  // equal weights: the first
  DocumentScore best = score_document(both_lines, weights, 100);
  EXPECT_EQ(best.line, 9u);
  EXPECT_GT(best.score, base);
  // A longer text with the same counts scores lower.
  DocumentWords longer = plain;
  longer.length = 1000;
  EXPECT_LT(score_document(longer, weights, 100).score, base);
}

TEST(WordRank, TheTextAndTheFieldsSaturateApart) {
  // A description hit does not use up what the text's count can add: the
  // two parts sum, while the fields among themselves still saturate.
  std::vector<double> weights = {word_weight(10, 3)};
  // A count of 0 takes the text's part out of the score, so the fields can be measured alone.
  uint32_t often[] = {12}, none[] = {0};
  DocumentWords both{often, 0, 1, 100, nullptr, 0};
  DocumentWords text_only{often, 0, 0, 100, nullptr, 0};
  DocumentWords described{none, 0, 1, 100, nullptr, 0};
  DocumentWords named{none, 1, 0, 100, nullptr, 0};
  DocumentWords named_described{none, 1, 1, 100, nullptr, 0};
  double text = score_document(text_only, weights, 100).score;
  double description = score_document(described, weights, 100).score;
  // Compared within a tolerance because the sum of two rounded doubles need not equal the combined
  // score bit for bit.
  EXPECT_NEAR(score_document(both, weights, 100).score, text + description, 1e-9);
  // Name and description together must score less than the sum of their separate scores; equality
  // here would mean that the fields no longer saturate as one.
  EXPECT_LT(score_document(named_described, weights, 100).score,
            description + score_document(named, weights, 100).score);
}

}  // namespace
