// The words of a question and where a text holds them. A text is read as
// roff's markup leaves its words: a font, size or special character escape
// glued to a word does not hide it (`\fBdu\fR` holds "du"), the name of a
// request (`.SH`) and a comment (from `\"` on) hold none.
#include "question.h"

#include <string.h>

#include <algorithm>

// Where the compiler targets SSE2 (every x86-64), the scan tells its bytes
// apart 16 at a time.
#if defined(__SSE2__)
#define HVIEW_SSE2 1
#include <emmintrin.h>
#endif

namespace {

// How far a match in a part of a long line may be looked back at: the
// longest escape that ends just before a word, `\f(XY`, and some.
const size_t kContext = 8;

bool is_word_byte(unsigned char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
unsigned char folded_byte(unsigned char c) {
  return static_cast<unsigned char>(c | (static_cast<unsigned char>(c - 'A') < 26 ? 0x20 : 0));
}
bool one_of(const char* set, char c) { return c != '\0' && strchr(set, c) != nullptr; }

// Whether the word at raw[at] is the argument of the escape just before it
// (`\(em`, `\*x`, `\[...]`, `\s-1`): no word of the text.
bool in_escape_argument(const char* raw, size_t at) {
  char before = raw[at - 1];
  char two = at >= 2 ? raw[at - 2] : '\0';
  bool escape_three = at >= 3 && raw[at - 3] == '\\';
  switch (before) {
    case '(':
      return two == '\\' || (escape_three && one_of("f*ns", two));
    case '[':
      return two == '\\' || (escape_three && one_of("f*", two));
    case '*':
      return two == '\\';
    case '+':
    case '-':
      return escape_three && two == 's' && is_digit(raw[at]);
    default:
      return false;
  }
}

// Whether raw[0, at) ends in an escape that may be glued to a word:
// `\fX`, `\*X`, `\nX`, `\f(XY`, `\*(XY`, `\n(XY`, `\s(NN`, `\(XY`, `\s+N`.
bool ends_in_escape(const char* raw, size_t at) {
  if (at >= 3 && raw[at - 3] == '\\' && one_of("f*n", raw[at - 2])) return true;
  if (at >= 5 && raw[at - 5] == '\\' && one_of("f*ns", raw[at - 4]) && raw[at - 3] == '(')
    return true;
  if (at >= 4 && raw[at - 4] == '\\' && raw[at - 3] == '(') return true;
  size_t digits = at;
  while (digits > 0 && is_digit(raw[digits - 1])) digits--;
  if (digits == at) return false;
  if (digits > 0 && (raw[digits - 1] == '+' || raw[digits - 1] == '-')) digits--;
  return digits >= 2 && raw[digits - 1] == 's' && raw[digits - 2] == '\\';
}

// Where the comment of a line begins (its `\"`), or `length`.
size_t comment_start(const char* raw, size_t length) {
  for (const char* p = raw; p < raw + length;) {
    p = static_cast<const char*>(memchr(p, '\\', static_cast<size_t>(raw + length - p)));
    if (!p || p + 1 >= raw + length) break;
    if (p[1] == '"') return static_cast<size_t>(p - raw);
    p += 2;  // an escaped backslash starts no comment
  }
  return length;
}

// Where the name of a request or macro begins on a control line (`.SH`,
// `'br`), or `length` on any other line.
size_t request_name_start(const char* raw, size_t length) {
  if (length == 0 || (raw[0] != '.' && raw[0] != '\'')) return length;
  size_t at = 1;
  while (at < length && (raw[at] == ' ' || raw[at] == '\t')) at++;
  return at;
}

// Whether a word of the text begins at raw[at]. The escapes are looked at
// only where one may stand: after a byte that an escape's argument follows
// (`(`, `[`, `*`, `+`, `-`), or behind a digit or a backslash three to five
// bytes back.
inline bool word_begins(const char* raw, size_t at) {
  if (at == 0) return true;
  char before = raw[at - 1];
  if (!is_word_byte(static_cast<unsigned char>(before)))
    return !one_of("([*+-", before) || !in_escape_argument(raw, at);
  bool escape_back = (at >= 3 && raw[at - 3] == '\\') || (at >= 4 && raw[at - 4] == '\\') ||
                     (at >= 5 && raw[at - 5] == '\\');
  return (escape_back || is_digit(before)) && ends_in_escape(raw, at);
}

WordSet word_bit(size_t word) { return static_cast<WordSet>(1) << word; }

// Counts a line's matches, matches[first, last) with offsets from the
// block's start, the line being raw[start, end) of the block and its
// comment beginning at `from_comment` (`end` for none); `open` when the
// line began in an earlier part, whose words and comment the tally holds.
// Returns the line's words.
WordSet count_line(const char* raw, size_t start, size_t end, size_t from_comment, bool open,
                   const std::vector<WordMatch>& matches, size_t first, size_t last,
                   WordTally* tally, bool* comment) {
  size_t request = open ? end : start + request_name_start(raw + start, end - start);
  bool commented = open && tally->open_comment;
  WordSet words = open ? tally->open_words : 0;
  for (size_t i = first; i < last; i++) {
    size_t at = matches[i].offset;
    if (commented || at >= from_comment || at == request) continue;
    tally->counts[matches[i].word]++;
    words |= word_bit(matches[i].word);
  }
  *comment = commented || from_comment < end;
  return words;
}

// The beginnings the scan's sieve looks for: each word's first `size`
// bytes or all it has, none that begins with another kept.
std::vector<std::string> beginnings(const Question& q, size_t size) {
  std::vector<std::string> all, kept;
  for (const QuestionWord& w : q.words) all.push_back(w.phrase.folded.substr(0, size));
  std::sort(all.begin(), all.end());  // a beginning sorts after those it begins with
  for (const std::string& b : all)
    if (std::none_of(kept.begin(), kept.end(),
                     [&](const std::string& k) { return b.compare(0, k.size(), k) == 0; }))
      kept.push_back(b);
  return kept;
}

void make_sieve(Question* q) {
  q->sieve = beginnings(*q, 3);
  if (q->sieve.size() > kMostSieved) q->sieve = beginnings(*q, 1);
  if (q->sieve.size() > kMostSieved) q->sieve.clear();
}

}  // namespace

Question make_question(const char* text) {
  Question q;
  std::vector<std::string> seen;
  for (const char* p = text; *p && seen.size() < kMostQuestionWords;) {
    if (!is_word_byte(static_cast<unsigned char>(*p))) {
      p++;
      continue;
    }
    const char* start = p;
    while (is_word_byte(static_cast<unsigned char>(*p))) p++;
    std::string word(start, static_cast<size_t>(p - start));
    fold_copy(&word[0], word.data(), word.size());
    if (std::find(seen.begin(), seen.end(), word) != seen.end()) continue;
    seen.push_back(word);
    QuestionWord w;
    w.phrase = make_phrase(word.c_str());
    w.whole = word.size() < 3;
    q.longest = std::max(q.longest, word.size());
    q.starting[static_cast<unsigned char>(word[0])] |= word_bit(q.words.size());
    q.words.push_back(std::move(w));
  }
  make_sieve(&q);
  return q;
}

bool word_begins_at(const char* raw, size_t at) { return word_begins(raw, at); }

namespace {

// What the scan for the question's words sees in up to 64 bytes of text,
// bit i of each mask for byte i: the places where a word of the
// question may begin (none missed, a few more at most), and the line ends.
struct ByteMasks {
  uint64_t places = 0;
  uint64_t line_end = 0;
};

const size_t kMaskBytes = 64;

unsigned bit_count(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
  return static_cast<unsigned>((x * 0x0101010101010101u) >> 56);
}

// The bits from `low` up to `high`, of the 64 there are.
uint64_t bits_between(size_t low, size_t high) {
  if (low >= high || low >= 64) return 0;
  uint64_t below_high = high >= 64 ? ~uint64_t(0) : (uint64_t(1) << high) - 1;
  return below_high & ~((uint64_t(1) << low) - 1);
}

// The masks of `count` bytes (up to 64) from text[base], a byte at a time:
// a place is a byte that a word of the question begins with.
ByteMasks masks_by_byte(const Question& question, const unsigned char* text, size_t base,
                        size_t count) {
  ByteMasks m;
  for (size_t i = 0; i < count; i++) {
    unsigned char c = text[base + i];
    uint64_t bit = uint64_t(1) << i;
    if (question.starting[folded_byte(c)]) m.places |= bit;
    if (c == '\n') m.line_end |= bit;
  }
  return m;
}

#if HVIEW_SSE2
// Of the 64 bytes from text[base], those where a word of the text may
// begin, given where the letters and digits, the digits and the backslashes
// stand among them: where no letter or digit stands before, or behind an
// escape (a digit of `\s-1` before, or a backslash three to five bytes
// back: `\fB`, `\(em`, `\f(CW`). word_begins decides.
uint64_t word_start_places(const unsigned char* text, size_t base, uint64_t word, uint64_t digit,
                           uint64_t backslash) {
  uint64_t after_word = word << 1, after_digit = digit << 1;
  uint64_t after_escape = backslash << 3 | backslash << 4 | backslash << 5;
  if (base > 0) {
    after_word |= is_word_byte(text[base - 1]);
    after_digit |= is_digit(static_cast<char>(text[base - 1]));
    for (size_t back = 1; back <= 5 && back <= base; back++)
      if (text[base - back] == '\\') after_escape |= ((uint64_t(1) << 3) - 1) << (5 - back) >> 2;
  }
  return word & (~after_word | after_digit | after_escape);
}

// The sieve's beginnings as vectors of each of their bytes, made once a
// text.
struct VectorSieve {
  __m128i bytes[kMostSieved][3];
  size_t sizes[kMostSieved];
  size_t count = 0;
};

void make_vector_sieve(const Question& question, VectorSieve* sieve) {
  sieve->count = question.sieve.size();
  for (size_t i = 0; i < sieve->count; i++) {
    sieve->sizes[i] = question.sieve[i].size();
    for (size_t b = 0; b < sieve->sizes[i]; b++)
      sieve->bytes[i][b] = _mm_set1_epi8(question.sieve[i][b]);
  }
}

uint64_t bits_of(const __m128i (&v)[4]) {
  uint64_t bits = 0;
  for (int k = 0; k < 4; k++)
    bits |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(v[k]))) << (16 * k);
  return bits;
}

// The bytes from `low` to `low + span`, as unsigned bytes.
__m128i in_range(__m128i v, char low, char span) {
  __m128i from_low = _mm_sub_epi8(v, _mm_set1_epi8(low));
  return _mm_cmpeq_epi8(_mm_min_epu8(from_low, _mm_set1_epi8(span)), from_low);
}

// A vector's bytes with 0x20 set: a letter in lower case, and no other
// byte made a letter (a digit's byte is also that of a control, which a
// place may be: it is only a place).
__m128i lowered(__m128i v) { return _mm_or_si128(v, _mm_set1_epi8(0x20)); }

// The masks of the 64 bytes from text[base], 16 at a time, the 66 there
// readable. A place is where a beginning of the sieve stands in either
// case, its second and third bytes looked at too; without a sieve, every
// word's start.
ByteMasks whole_masks(const VectorSieve& sieve, const unsigned char* text, size_t base) {
  const unsigned char* at = text + base;
  __m128i v[4], line_end[4], found[4];
  for (int k = 0; k < 4; k++) {
    v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
    line_end[k] = _mm_cmpeq_epi8(v[k], _mm_set1_epi8('\n'));
    found[k] = _mm_setzero_si128();
  }
  ByteMasks m;
  m.line_end = bits_of(line_end);
  if (sieve.count == 0) {
    __m128i word[4], digit[4], backslash[4];
    for (int k = 0; k < 4; k++) {
      digit[k] = in_range(v[k], '0', 9);
      word[k] = _mm_or_si128(digit[k], in_range(lowered(v[k]), 'a', 25));
      backslash[k] = _mm_cmpeq_epi8(v[k], _mm_set1_epi8('\\'));
    }
    m.places = word_start_places(text, base, bits_of(word), bits_of(digit), bits_of(backslash));
    return m;
  }
  __m128i first[4], second[4], third[4];
  for (int k = 0; k < 4; k++) {
    first[k] = lowered(v[k]);
    second[k] = lowered(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k + 1)));
    third[k] = lowered(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k + 2)));
  }
  for (size_t i = 0; i < sieve.count; i++) {
    const __m128i* bytes = sieve.bytes[i];
    size_t size = sieve.sizes[i];
    for (int k = 0; k < 4; k++) {
      __m128i same = _mm_cmpeq_epi8(first[k], bytes[0]);
      if (size > 1) same = _mm_and_si128(same, _mm_cmpeq_epi8(second[k], bytes[1]));
      if (size > 2) same = _mm_and_si128(same, _mm_cmpeq_epi8(third[k], bytes[2]));
      found[k] = _mm_or_si128(found[k], same);
    }
  }
  m.places = bits_of(found);
  return m;
}
#endif

// One text as the scan takes it: a short one a byte at a time; a longer
// one 16 bytes at a time where the compiler targets SSE2.
struct TextScan {
  const Question* question;
  const unsigned char* text;
  size_t length;
#if HVIEW_SSE2
  bool vectors;
  VectorSieve sieve;
#endif
};

void start_text_scan(const Question& question, const char* raw, size_t length, TextScan* scan) {
  scan->question = &question;
  scan->text = reinterpret_cast<const unsigned char*>(raw);
  scan->length = length;
#if HVIEW_SSE2
  scan->vectors = length > kMaskBytes;
  if (scan->vectors) make_vector_sieve(question, &scan->sieve);
#endif
}

// The masks of the bytes from `base` on, up to 64 of them.
ByteMasks masks_at(const TextScan& scan, size_t base) {
  size_t rest = scan.length - base;
#if HVIEW_SSE2
  if (scan.vectors) {
    const size_t wanted = kMaskBytes + 2;
    if (rest >= wanted) return whole_masks(scan.sieve, scan.text, base);
    // The text's last bytes, with bytes behind them that are no word's, and
    // the bytes before them that a word start looks back at.
    const size_t back = 5;
    unsigned char last[back + wanted] = {};
    size_t before = std::min(back, base);
    memcpy(last + back - before, scan.text + base - before, before + rest);
    return whole_masks(scan.sieve, last, back);
  }
#endif
  return masks_by_byte(*scan.question, scan.text, base, std::min(kMaskBytes, rest));
}

// Whether the question's word `w` begins at text[at] (a word's start).
bool word_at(const QuestionWord& w, const unsigned char* text, size_t length, size_t at) {
  size_t size = w.phrase.folded.size();
  if (length - at < size) return false;
  const char* word = w.phrase.folded.data();
  for (size_t i = 0; i < size; i++)
    if (folded_byte(text[at + i]) != static_cast<unsigned char>(word[i])) return false;
  return !w.whole || at + size == length || !is_word_byte(text[at + size]);
}

// The scan of `raw` for the question's words (as find_word_starts has it),
// each match handed to `found(offset, word, line_start, line)`, and the end
// of each line that holds one to `ended(offset)` after its matches: the
// line end's offset, or `length` for a last line without one. The ends are
// the scan's own line-end bits, so no match looks for its line's end again.
template <typename Found, typename Ended>
size_t scan_words(const Question& question, const char* raw, size_t length, size_t from,
                  size_t until, const Found& found, const Ended& ended) {
  until = std::min(until, length);
  TextScan scan;
  start_text_scan(question, raw, length, &scan);
  size_t lines = 0, line_start = 0;
  bool awaiting = false;  // a line that holds a match has not ended yet
  for (size_t base = 0; base < length; base += kMaskBytes) {
    ByteMasks m = masks_at(scan, base);
    // The line ends from the last match on, in this part.
    uint64_t ends_after = m.line_end;
    uint64_t places =
        m.places & bits_between(from > base ? from - base : 0, until > base ? until - base : 0);
    for (; places; places &= places - 1) {
      unsigned bit = static_cast<unsigned>(__builtin_ctzll(places));
      size_t at = base + bit;
      WordSet words = question.starting[folded_byte(scan.text[at])];
      if (!words || !word_begins(raw, at)) continue;
      size_t start = SIZE_MAX, line = 0;  // reckoned at the first match here
      for (; words; words &= words - 1) {
        size_t word = static_cast<size_t>(__builtin_ctz(words));
        if (!word_at(question.words[word], scan.text, length, at)) continue;
        if (start == SIZE_MAX) {
          uint64_t ends_before = m.line_end & ((uint64_t(1) << bit) - 1);
          start = ends_before ? base + 64 - static_cast<size_t>(__builtin_clzll(ends_before))
                              : line_start;
          line = lines + bit_count(ends_before);
          uint64_t between = ends_after & ends_before;
          if (awaiting && between) ended(base + static_cast<size_t>(__builtin_ctzll(between)));
          awaiting = true;
          ends_after = m.line_end & ~ends_before;
        }
        found(at, word, start, line);
      }
    }
    if (awaiting && ends_after) {
      ended(base + static_cast<size_t>(__builtin_ctzll(ends_after)));
      awaiting = false;
    }
    lines += bit_count(m.line_end);
    if (m.line_end) line_start = base + 64 - static_cast<size_t>(__builtin_clzll(m.line_end));
  }
  if (awaiting) ended(length);
  return lines;
}

}  // namespace

size_t find_word_starts(const Question& question, const char* raw, size_t length, size_t from,
                        size_t until, std::vector<WordMatch>* matches) {
  matches->clear();
  size_t without_end = 0;  // the first match whose line's end is not yet known
  return scan_words(
      question, raw, length, from, until,
      [matches](size_t at, size_t word, size_t start, size_t line) {
        matches->push_back({at, word, start, line, 0});
      },
      [matches, &without_end](size_t end) {
        for (; without_end < matches->size(); without_end++)
          (*matches)[without_end].line_end = end;
      });
}

void drop_markup_matches(const char* raw, size_t length, std::vector<WordMatch>* matches) {
  size_t comment = comment_start(raw, length);
  size_t request = request_name_start(raw, length);
  matches->erase(std::remove_if(matches->begin(), matches->end(),
                                [&](const WordMatch& m) {
                                  return m.offset >= comment || m.offset == request;
                                }),
                 matches->end());
}

namespace {

WordSet words_of(const Question& question, const char* text, size_t length, bool as_line) {
  size_t comment = as_line ? comment_start(text, length) : length;
  size_t request = as_line ? request_name_start(text, length) : length;
  WordSet words = 0;
  scan_words(
      question, text, length, 0, length,
      [&](size_t at, size_t word, size_t, size_t) {
        if (at < comment && at != request) words |= word_bit(word);
      },
      [](size_t) {});
  return words;
}

}  // namespace

WordSet words_in_name(const Question& question, const char* text, size_t length) {
  return words_of(question, text, length, false);
}

WordSet words_in_line(const Question& question, const char* text, size_t length) {
  return words_of(question, text, length, true);
}

namespace {

bool is_blank_line(const char* p, const char* end) {
  for (; p < end; p++)
    if (!strchr(" \t\r\v\f", *p) || *p == '\0') return false;
  return true;
}

// The bytes after a control line's `.` or `'` and its blanks, or null for
// a text line.
const char* control_name(const char* p, const char* end) {
  if (p == end || (*p != '.' && *p != '\'')) return nullptr;
  for (p++; p < end && (*p == ' ' || *p == '\t');) p++;
  return p;
}

// A request that begins a paragraph (or a heading): `.PP`, `.TP`, `.SH`,
// `.sp`, mdoc's `.Pp`, ...
bool is_paragraph_request(const char* p, const char* end) {
  const char* name = control_name(p, end);
  if (!name) return false;
  const char* stop = name;
  while (stop < end && (is_word_byte(static_cast<unsigned char>(*stop)) || *stop == '_')) stop++;
  static const char* const kParagraphs[] = {"PP", "P",  "LP", "IP", "TP", "HP", "SH",
                                            "SS", "Sh", "Ss", "Pp", "Lp", "sp"};
  size_t size = static_cast<size_t>(stop - name);
  for (const char* request : kParagraphs)
    if (strlen(request) == size && memcmp(request, name, size) == 0) return true;
  return false;
}

bool is_comment_line(const char* p, const char* end) {
  const char* name = control_name(p, end);
  return name && end - name >= 2 && name[0] == '\\' && name[1] == '"';
}

// `.SH DESCRIPTION`, `.Sh "DESCRIPTION"`, as written.
bool is_description_heading(const char* p, const char* end) {
  if (end - p < 4 || p[0] != '.') return false;
  for (p++; p < end && (*p == ' ' || *p == '\t');) p++;
  if (end - p < 3 || p[0] != 'S' || (p[1] != 'H' && p[1] != 'h') || (p[2] != ' ' && p[2] != '\t'))
    return false;
  for (p += 2; p < end && (*p == ' ' || *p == '\t');) p++;
  if (p < end && *p == '"') p++;
  static const char kWord[] = "DESCRIPTION";
  if (static_cast<size_t>(end - p) < sizeof kWord - 1 || memcmp(p, kWord, sizeof kWord - 1) != 0)
    return false;
  p += sizeof kWord - 1;
  if (p < end && *p == '"') p++;
  for (; p < end && (*p == ' ' || *p == '\t');) p++;
  return p == end;
}

// Where the heading's line begins in raw[0, end), whose first byte begins
// a line; null when it holds none.
const char* heading_line(const char* raw, const char* end) {
  static const char kWord[] = "DESCRIPTION";
  for (const char* p = raw; p < end;) {
    // A capital D is rare in running text (and memmem is not everywhere).
    const char* at = static_cast<const char*>(memchr(p, 'D', static_cast<size_t>(end - p)));
    if (!at) return nullptr;
    p = at + 1;
    if (static_cast<size_t>(end - at) < sizeof kWord - 1 || memcmp(at, kWord, sizeof kWord - 1))
      continue;
    const char* start = at;
    while (start > raw && start[-1] != '\n') start--;
    const char* nl = static_cast<const char*>(memchr(at, '\n', static_cast<size_t>(end - at)));
    if (is_description_heading(start, nl ? nl : end)) return start;
  }
  return nullptr;
}

}  // namespace

void follow_lead(const char* raw, size_t length, bool starts_line, uint32_t line,
                 LeadParagraph* lead) {
  const char* end = raw + length;
  const char* p = raw;
  if (!starts_line) {  // the rest of a line judged by its start
    const char* nl = static_cast<const char*>(memchr(p, '\n', length));
    if (!nl) return;
    p = nl + 1;
    line++;
  }
  if (lead->seen == LeadParagraph::heading) {
    const char* heading = heading_line(p, end);
    if (!heading) return;
    line += static_cast<uint32_t>(std::count(p, heading, '\n'));
    lead->seen = LeadParagraph::start;
    const char* nl =
        static_cast<const char*>(memchr(heading, '\n', static_cast<size_t>(end - heading)));
    if (!nl) return;
    p = nl + 1;
    line++;
  }
  for (; p < end && lead->seen != LeadParagraph::done; line++) {
    const char* nl = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = nl ? nl : end;
    bool blank = is_blank_line(p, stop), paragraph = is_paragraph_request(p, stop);
    if (lead->seen == LeadParagraph::start) {
      if (!blank && !paragraph && !is_comment_line(p, stop)) {
        lead->seen = LeadParagraph::inside;
        lead->first = line;
      }
    } else if (blank || paragraph) {
      lead->seen = LeadParagraph::done;
      lead->end = line;
    }
    if (!nl) break;
    p = nl + 1;
  }
}

void start_tally(const Question& question, WordTally* tally) {
  tally->counts.assign(question.words.size(), 0);
  tally->lines.clear();
  tally->texts.clear();
  tally->kept_texts.clear();
  tally->length = 0;
  tally->lead = LeadParagraph();
  tally->lead_words = 0;
  tally->line = 1;
  tally->open_words = 0;
  tally->open_comment = false;
  tally->handed_again = 0;
}

const KeptText* kept_text(const WordTally& tally, uint32_t line) {
  for (const KeptText& kept : tally.kept_texts)
    if (kept.line == line) return &kept;
  return nullptr;
}

bool keep_line_words(std::vector<LineWords>* lines, WordSet words, uint32_t line) {
  if (words == 0) return false;
  for (const LineWords& kept : *lines)
    if ((kept.words & words) == words) return false;
  lines->erase(std::remove_if(lines->begin(), lines->end(),
                              [words](const LineWords& kept) {
                                return (kept.words & words) == kept.words;
                              }),
               lines->end());
  lines->push_back({words, line});
  return true;
}

void tally_block(const Question& question, LineHit* block, WordTally* tally) {
  const char* raw = block->text;
  size_t length = block->length;
  // A part of a long line leaves its last bytes to come again at the front
  // of the next: a match is counted in the part where it begins before the
  // bytes left, after the bytes that are only looked back at.
  size_t kept = question.longest + 2 * kContext;
  size_t from = block->starts_line ? 0 : std::min(kContext, length);
  size_t until = block->more ? length - std::min(length, kept) + kContext : length;
  tally->length += length - std::min(length, tally->handed_again);
  tally->handed_again = block->more ? kept : 0;
  if (block->more) block->kept = kept;

  if (tally->lead.seen != LeadParagraph::done)
    follow_lead(raw, length, block->starts_line,
                static_cast<uint32_t>(std::min<long long>(tally->line, UINT32_MAX)), &tally->lead);
  std::vector<WordMatch>& matches = tally->scratch;
  size_t line_ends = find_word_starts(question, raw, length, from, until, &matches);
  uint32_t first_line = static_cast<uint32_t>(std::min<long long>(tally->line, UINT32_MAX));
  // The block's first backslash from a line on, found again only past it:
  // a comment begins at one, and most lines hold none.
  size_t backslash = 0;
  bool backslash_found = false;
  size_t i = 0;
  bool open = !block->starts_line;
  while (i < matches.size() || open) {
    size_t start = open ? 0 : matches[i].line_start;
    uint32_t line_number = first_line + static_cast<uint32_t>(open ? 0 : matches[i].line);
    // The rest of a long line is looked for; a line with a match knows its end.
    size_t end = length;
    if (open) {
      const char* first_end = static_cast<const char*>(memchr(raw, '\n', length));
      if (first_end) end = static_cast<size_t>(first_end - raw);
    } else {
      end = matches[i].line_end;
    }
    bool nl = end < length;
    size_t last = i;
    while (last < matches.size() && matches[last].offset < end) last++;
    if (!backslash_found || backslash < start) {
      const char* p = static_cast<const char*>(memchr(raw + start, '\\', length - start));
      backslash = p ? static_cast<size_t>(p - raw) : length;
      backslash_found = true;
    }
    size_t from_comment =
        backslash < end ? backslash + comment_start(raw + backslash, end - backslash) : end;
    bool comment = false;
    WordSet words =
        count_line(raw, start, end, from_comment, open, matches, i, last, tally, &comment);
    if (in_lead(tally->lead, line_number)) tally->lead_words |= words;
    if (nl || !block->more) {
      // The text of a line kept is kept with it when the line is whole
      // here and short: the best line is one of these.
      if (keep_line_words(&tally->lines, words, line_number) && !open &&
          end - start <= kLongestKeptText) {
        tally->kept_texts.push_back({line_number, static_cast<uint32_t>(tally->texts.size()),
                                     static_cast<uint32_t>(end - start)});
        tally->texts.append(raw + start, end - start);
      }
      tally->open_words = 0;
      tally->open_comment = false;
    } else {
      tally->open_words = words;
      tally->open_comment = comment;
    }
    open = false;
    i = last;
  }
  tally->line = first_line + static_cast<uint32_t>(line_ends);
}

bool tally_holds_any(const WordTally& tally) {
  for (uint32_t count : tally.counts)
    if (count) return true;
  return false;
}
