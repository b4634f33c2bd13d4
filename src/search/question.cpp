// The words of a question and where a text holds them. A text is read as
// roff's markup leaves its words: a font, size or special character escape
// glued to a word does not hide it (`\fBdu\fR` holds "du"), the name of a
// request (`.SH`) and a comment (from `\"` on) hold none.
#include "question.h"

#include <string.h>

#include <algorithm>

namespace {

// How far a match in a part of a long line may be looked back at: the
// longest escape that ends just before a word, `\f(XY`, and some.
const size_t kContext = 8;

bool is_word_byte(unsigned char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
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

// Whether a word of the text begins at raw[at].
bool word_begins(const char* raw, size_t at) {
  if (at == 0) return true;
  if (!is_word_byte(static_cast<unsigned char>(raw[at - 1]))) return !in_escape_argument(raw, at);
  return ends_in_escape(raw, at);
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

WordSet word_bit(size_t word) { return static_cast<WordSet>(1) << word; }

// Counts a line's matches, matches[first, last) with offsets from the
// block's start, the line being raw[start, end) of the block; `open` when
// the line began in an earlier part, whose words and comment the tally
// holds. Returns the line's words.
WordSet count_line(const char* raw, size_t start, size_t end, bool open,
                   const std::vector<WordMatch>& matches, size_t first, size_t last,
                   WordTally* tally, bool* comment) {
  size_t length = end - start;
  size_t from_comment = start + comment_start(raw + start, length);
  size_t request = open ? end : start + request_name_start(raw + start, length);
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
    q.words.push_back(std::move(w));
  }
  return q;
}

void find_word_starts(const Question& question, const char* raw, const char* folded,
                      size_t length, size_t from, size_t until, std::vector<WordMatch>* matches) {
  matches->clear();
  until = std::min(until, length);
  for (size_t word = 0; word < question.words.size(); word++) {
    const QuestionWord& w = question.words[word];
    size_t size = w.phrase.folded.size();
    for (size_t pos = from; pos < until;) {
      size_t at = pos + find_phrase(w.phrase, folded + pos, length - pos);
      if (at >= until) break;
      pos = at + 1;
      if (!word_begins(raw, at)) continue;
      if (w.whole && at + size < length &&
          is_word_byte(static_cast<unsigned char>(folded[at + size])))
        continue;
      matches->push_back({at, word});
    }
  }
  if (question.words.size() > 1)
    std::sort(matches->begin(), matches->end(), [](const WordMatch& a, const WordMatch& b) {
      return a.offset != b.offset ? a.offset < b.offset : a.word < b.word;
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
  std::string folded(length, '\0');
  fold_copy(&folded[0], text, length);
  std::vector<WordMatch> matches;
  find_word_starts(question, text, folded.data(), length, 0, length, &matches);
  if (as_line) drop_markup_matches(text, length, &matches);
  WordSet words = 0;
  for (const WordMatch& m : matches) words |= word_bit(m.word);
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
  find_word_starts(question, raw, block->folded, length, from, until, &matches);
  uint32_t line_number = static_cast<uint32_t>(std::min<long long>(tally->line, UINT32_MAX));
  size_t counted = 0;  // the line ends before here are in line_number
  auto line_at = [&](size_t start) {
    line_number += static_cast<uint32_t>(std::count(raw + counted, raw + start, '\n'));
    counted = start;
  };
  size_t i = 0;
  bool open = !block->starts_line;
  while (i < matches.size() || open) {
    size_t start, end;
    if (open) {
      start = 0;
    } else {
      start = matches[i].offset;
      while (start > 0 && raw[start - 1] != '\n') start--;
    }
    line_at(start);
    size_t probe = open ? 0 : matches[i].offset;
    const char* nl = static_cast<const char*>(memchr(raw + probe, '\n', length - probe));
    end = nl ? static_cast<size_t>(nl - raw) : length;
    size_t last = i;
    while (last < matches.size() && matches[last].offset < end) last++;
    bool comment = false;
    WordSet words = count_line(raw, start, end, open, matches, i, last, tally, &comment);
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
  line_at(length);
  tally->line = line_number;
}

bool tally_holds_any(const WordTally& tally) {
  for (uint32_t count : tally.counts)
    if (count) return true;
  return false;
}
