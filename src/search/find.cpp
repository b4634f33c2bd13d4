// The ranked search in words: one pass over the sections' documents on the
// ordered writer's pool, a tally of the question's words a document kept
// small, then the scores, the order, and the best lines read again for
// what is printed.
#include "find.h"

#include <string.h>

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "description.h"
#include "display_width.h"
#include "document.h"
#include "document_batches.h"
#include "document_names.h"
#include "files.h"
#include "line_scanner.h"
#include "ordered_writer.h"
#include "output.h"
#include "question.h"
#include "section_documents.h"
#include "spill.h"
#include "terminal.h"
#include "word_rank.h"

namespace {

const size_t kShownOnTerminal = 10;  // the best documents a terminal shows
const size_t kMostInPrintBatch = 64;
const size_t kPrintedAtOnce = 64 << 10;  // the output gathered before it is written

// A document that holds a word, as the pass writes it to the spill: this
// head, then its counts (a uint32_t a word), its lines (LineWords), the
// length of each line's held text (uint16_t, kNotHeld for none), its file's
// name, and the held texts. A tree of a hundred thousand documents that all
// hold a word keeps only their scores in memory; a document of more than 4
// GiB is weighed as one of 4 GiB.
struct FoundHead {
  uint64_t key;          // its description key's hash, 0 for none
  uint32_t order;        // its place in the listing's order
  int32_t section;       // a full number: a section path may name more than 16 bits count
  uint32_t length;
  WordSet name, description, lead;
  uint16_t line_count;
  uint16_t file_length;  // of its file's name
  uint16_t text_length;  // of its entry text: the file name's start, lower-cased
};
const uint16_t kNotHeld = UINT16_MAX;
static_assert(kLongestKeptText < kNotHeld, "a held length is not kNotHeld");

// A found document read back from its record.
struct Holdings {
  FoundHead head;
  std::vector<uint32_t> counts;
  std::vector<LineWords> lines;
  std::vector<uint16_t> held;  // one for each of `lines`
  const char* file;            // its file's name, in the record
  const char* texts;           // the held texts, in the record
  DocumentWords words;
};

template <typename T>
const char* take_array(const char* p, size_t count, std::vector<T>* out) {
  out->resize(count);
  if (count) memcpy(out->data(), p, count * sizeof(T));
  return p + count * sizeof(T);
}

// `record` (as the pass wrote it, for a question of `word_count` words) into `h`,
// which points into it.
void decode(const char* record, size_t word_count, Holdings* h) {
  memcpy(&h->head, record, sizeof h->head);
  const char* p = record + sizeof h->head;
  p = take_array(p, word_count, &h->counts);
  p = take_array(p, h->head.line_count, &h->lines);
  p = take_array(p, h->head.line_count, &h->held);
  h->file = p;
  h->texts = p + h->head.file_length;
  h->words.counts = h->counts.data();
  h->words.name = h->head.name;
  h->words.description = h->head.description;
  h->words.lead = h->head.lead;
  h->words.length = h->head.length;
  h->words.lines = h->lines.data();
  h->words.line_count = h->lines.size();
}

// The text of line `line` as the pass held it, into `text` unless null;
// false when it did not (a long line, or line 0: none).
bool held_line(const Holdings& h, uint32_t line, std::string* text) {
  size_t at = 0;
  for (size_t k = 0; line && k < h.lines.size(); k++) {
    if (h.lines[k].line != line) {
      if (h.held[k] != kNotHeld) at += h.held[k];
      continue;
    }
    if (h.held[k] == kNotHeld) return false;
    if (text) text->assign(h.texts + at, h.held[k]);
    return true;
  }
  return false;
}

// What one thread of the pass keeps: its totals, and the record it writes.
struct Worker {
  SpillWriter writer;
  size_t found = 0;
  size_t documents = 0;
  unsigned long long length = 0;
  std::vector<size_t> holding;  // the documents that hold each word
  ScanBuffers buffers;
  WordTally tally;
  std::string description;
  std::string record;
};

struct Find {
  const SectionList* sections;
  const FindRequest* request;
  const ListingStyle* style;
  Question question;
  bool err_tty = false;
  std::vector<Worker> workers;
  Spill spill;  // the found documents' records
};

std::string path_of(const Find& f, const Holdings& h) {
  return std::string(f.sections->dirs[h.head.section - 1]) + path_separator +
         std::string(h.file, h.head.file_length);
}

std::string text_of(const Holdings& h) {
  std::string text(h.head.text_length, '\0');
  lower_copy(&text[0], h.file, text.size());
  return text;
}

void report(const Find& f, const char* path, const char* message, BatchOutput* out) {
  out->errors += output_text(path, f.err_tty);
  out->errors += std::string(" : ") + message + "\n";
}

template <typename T>
void append_bytes(std::string* record, const T* items, size_t count) {
  record->append(reinterpret_cast<const char*>(items), count * sizeof(T));
}

// The record of a found document whose pass left `tally`.
void spill_found(Find* f, const BatchDocument& batch_doc, FoundHead head, Worker* w) {
  const ListedDocument& doc = *batch_doc.document;
  const WordTally& tally = w->tally;
  const char* file = doc.path + doc.file_at;
  size_t file_length = strlen(file);
  head.order = static_cast<uint32_t>(batch_doc.order);
  head.section = static_cast<int32_t>(batch_doc.section);
  head.line_count = static_cast<uint16_t>(std::min<size_t>(tally.lines.size(), UINT16_MAX));
  head.file_length = static_cast<uint16_t>(std::min<size_t>(file_length, UINT16_MAX));
  head.text_length = static_cast<uint16_t>(std::min<size_t>(strlen(doc.text), head.file_length));
  std::string& record = w->record;
  record.clear();
  append_bytes(&record, &head, 1);
  append_bytes(&record, tally.counts.data(), tally.counts.size());
  append_bytes(&record, tally.lines.data(), head.line_count);
  std::vector<const KeptText*> kept(head.line_count);
  for (size_t k = 0; k < head.line_count; k++) {
    kept[k] = kept_text(tally, tally.lines[k].line);
    uint16_t length = kept[k] ? static_cast<uint16_t>(kept[k]->length) : kNotHeld;
    append_bytes(&record, &length, 1);
  }
  record.append(file, head.file_length);
  for (const KeptText* text : kept)
    if (text) record.append(tally.texts, text->at, text->length);
  spill_record(&f->spill, &w->writer, record.data(), record.size());
  w->found++;
}

// The pass over one document: its words counted, and a record kept when it
// holds any. A binary document is passed by, by the rule the scanner and
// the descriptions follow.
void tally_document(Find* f, const BatchDocument& batch_doc, Worker* w, BatchOutput* out) {
  const ListedDocument& doc = *batch_doc.document;
  WordTally& tally = w->tally;
  start_tally(f->question, &tally);
  bool first = true, binary = false, described = false;
  LineSink sink;
  sink.every_block = [&](LineHit* block) {
    if (first) {
      first = false;
      if (text_is_binary(block->text, block->length)) {
        binary = true;
        return false;
      }
      // Described from the bytes at hand, so that the document is opened
      // once; the description is taken whether or not it is needed, which
      // costs less than keeping the bytes.
      described = describe_beginning(block->text, block->length, &w->description);
    }
    tally_block(f->question, block, &tally);
    return true;
  };
  // Opened by its name in the section's held directory, as the search
  // opens it: no walk of the whole path for each document.
  switch (scan_document_in(*batch_doc.directory, doc.path + doc.file_at, Phrase(), sink,
                           &w->buffers)) {
    case ScanEnd::open_failed:
      report(*f, doc.path, "file open error", out);
      return;
    case ScanEnd::read_failed:
      report(*f, doc.path, "file read error", out);
      break;
    case ScanEnd::done:
    case ScanEnd::stopped:
      break;
  }
  if (binary) return;
  w->documents++;
  w->length += tally.length;
  WordSet name = words_in_name(f->question, doc.text, strlen(doc.text));
  if (!tally_holds_any(tally) && !name) return;
  // The description is part of the text, so a document whose text holds
  // none of the words has no description that holds one.
  std::string& description = w->description;
  if (!described) read_description(doc.path, &description);
  FoundHead head = {};
  head.length = static_cast<uint32_t>(std::min<unsigned long long>(tally.length, UINT32_MAX));
  head.name = name;
  head.description = words_in_line(f->question, description.data(), description.size());
  head.lead = tally.lead_words;
  // Kept as a hash: two keys that differ share a 64-bit hash too seldom to
  // matter to an order.
  std::string key = description_key(description.data(), description.size());
  head.key = key.empty() ? 0 : std::hash<std::string>()(key) | 1;
  DocumentWords words;
  words.counts = tally.counts.data();
  words.name = head.name;
  words.description = head.description;
  for (size_t word = 0; word < w->holding.size(); word++)
    w->holding[word] += holds_word(words, word);
  spill_found(f, batch_doc, head, w);
}

// A found document with its score, in the 16 bytes that a large tree's
// hundred thousand of them take each: its record stands at `at` * 4 of the
// spill.
struct Ranked {
  double score;
  uint32_t order;
  uint32_t at;
};
const size_t kRecordBound = 4;  // where the spill places its records

unsigned long long record_at(const Ranked& r) {
  return static_cast<unsigned long long>(r.at) * kRecordBound;
}

// A found document's description key, for those that have one.
struct Keyed {
  uint32_t order;
  uint64_t key;
};

// The documents whose description says what one ranked above says go
// after the rest, each part in its order.
void sink_repeats(std::vector<Keyed>* keyed, std::vector<Ranked>* ranked) {
  if (keyed->empty()) return;
  std::sort(keyed->begin(), keyed->end(),
            [](const Keyed& a, const Keyed& b) { return a.order < b.order; });
  std::unordered_set<uint64_t> keys;
  std::vector<Ranked> repeats;
  size_t kept = 0;
  for (const Ranked& r : *ranked) {
    auto k = std::lower_bound(keyed->begin(), keyed->end(), r.order,
                              [](const Keyed& a, uint32_t order) { return a.order < order; });
    if (k != keyed->end() && k->order == r.order && !keys.insert(k->key).second)
      repeats.push_back(r);
    else
      (*ranked)[kept++] = r;
  }
  std::copy(repeats.begin(), repeats.end(), ranked->begin() + static_cast<long>(kept));
}

struct Ranking {
  std::vector<Ranked> ranked;
  std::vector<double> weights;
  double average = 1;
  size_t unheld = 0;  // the best lines that the pass did not hold
};

// A ranked document read back, with its best line.
struct Loaded {
  std::string record;
  Holdings h;
  uint32_t line = 0;  // 0: no line of its text holds a word
};

void load(const Find& f, const Ranking& ranking, const Ranked& r, Loaded* loaded) {
  read_spilled(f.spill, record_at(r), &loaded->record);
  decode(loaded->record.data(), f.question.words.size(), &loaded->h);
  loaded->line = score_document(loaded->h.words, ranking.weights, ranking.average).line;
}

// The pass over every document, then the weights, the scores and the order.
Ranking rank(Find* f) {
  const FindRequest& request = *f->request;
  Ranking result;
  f->question = make_question(request.words);
  f->err_tty = stderr_is_terminal();
  if (f->question.words.empty()) return result;
  size_t words = f->question.words.size();
  DocumentWalk walk;
  walk.sections = f->sections;
  walk.section = request.section;
  walk.pattern = request.pattern;
  walk.suffix_length = f->style->suffix_length;
  walk.bare = request.names_only;
  walk.threads = file_threads();
  f->workers.resize(walk.threads);
  for (Worker& w : f->workers) w.holding.assign(words, 0);
  open_spill(&f->spill);
  flush_output();  // the verbose reports come first
  walk_documents_in_batches(walk, [&](const BatchDocument& doc, size_t worker, BatchOutput* out) {
    tally_document(f, doc, &f->workers[worker], out);
  });

  size_t documents = 0, found = 0;
  unsigned long long length = 0;
  std::vector<size_t> holding(words, 0);
  for (Worker& w : f->workers) {
    spill_flush(&f->spill, &w.writer);
    documents += w.documents;
    length += w.length;
    found += w.found;
    for (size_t word = 0; word < words; word++) holding[word] += w.holding[word];
  }
  f->workers.clear();
  for (size_t word = 0; word < words; word++)
    result.weights.push_back(word_weight(documents, holding[word]));
  result.average = documents ? static_cast<double>(length) / static_cast<double>(documents) : 1;
  if (f->spill.end / kRecordBound > UINT32_MAX) fatal("-f", "too many documents found");
  result.ranked.reserve(found);
  std::vector<Keyed> keyed;
  SpillReader reader;
  const char* record;
  size_t size;
  unsigned long long at;
  Holdings h;
  while (next_spilled(f->spill, &reader, &record, &size, &at)) {
    decode(record, words, &h);
    DocumentScore s = score_document(h.words, result.weights, result.average);
    result.ranked.push_back({s.score, h.head.order, static_cast<uint32_t>(at / kRecordBound)});
    if (!held_line(h, s.line, nullptr)) result.unheld++;
    if (h.head.key) keyed.push_back({h.head.order, h.head.key});
  }
  std::sort(result.ranked.begin(), result.ranked.end(), [](const Ranked& a, const Ranked& b) {
    return a.score != b.score ? a.score > b.score : a.order < b.order;
  });
  sink_repeats(&keyed, &result.ranked);
  return result;
}

// The text of line `number` of the document at `path`, held up to the
// longest line the scanner holds whole.
bool read_line(const char* path, uint32_t number, ScanBuffers* buffers, std::string* text) {
  text->clear();
  long long line = 1;
  bool done = false;
  LineSink sink;
  sink.every_block = [&](LineHit* block) {
    const char* p = block->text;
    const char* end = p + block->length;
    // The part of a long line after the first comes whole: nothing is
    // handed again.
    if (!block->starts_line && line == number) {
      const char* nl = static_cast<const char*>(memchr(p, '\n', block->length));
      size_t room = kLongestHeldLine - std::min(kLongestHeldLine, text->size());
      text->append(p, std::min(room, static_cast<size_t>((nl ? nl : end) - p)));
      if (nl || !block->more) return !(done = true);
      return true;
    }
    while (p < end && line < number) {
      const char* nl = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
      if (!nl) return true;  // a part of a long line before the one asked for
      line++;
      p = nl + 1;
    }
    if (line != number || p >= end) return true;
    const char* nl = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
    text->assign(p, static_cast<size_t>((nl ? nl : end) - p));
    if (nl || !block->more) return !(done = true);
    return true;
  };
  ScanEnd end = scan_document(path, Phrase(), sink, buffers);
  return done || end == ScanEnd::done;
}

// A text as it may go to standard output: on a terminal each control a
// "?", and a tab as `tab`.
std::string shown(const Find& f, const char* text, size_t length, char tab = '?') {
  return f.style->terminal ? terminal_safe_for(text, length, f.style->utf8, '?', tab)
                           : std::string(text, length);
}
std::string shown(const Find& f, const std::string& text, char tab = '?') {
  return shown(f, text.data(), text.size(), tab);
}

// How many of the `length` bytes at `text` fit in `columns` columns when
// the text starts at column `start` of a terminal whose tabs stop every
// eight columns: a tab fills the columns up to its stop.
size_t fit_with_tabs(const char* text, size_t length, size_t start, size_t columns, bool utf8) {
  const size_t tab_stop = 8;
  size_t pos = 0, used = 0;
  while (pos < length) {
    const char* tab = static_cast<const char*>(memchr(text + pos, '\t', length - pos));
    size_t part = tab ? static_cast<size_t>(tab - (text + pos)) : length - pos;
    size_t part_used = 0;
    size_t fit = fit_columns(text + pos, part, columns - used, utf8, &part_used);
    used += part_used;
    pos += fit;
    if (fit < part || !tab) return pos;
    size_t stop = ((start + used) / tab_stop + 1) * tab_stop - start;
    if (stop > columns) return pos;
    used = stop;
    pos++;
  }
  return pos;
}

// The best line of a document for the output, or its description when no
// line of its text holds a word.
std::string best_line_text(const Find& f, const Loaded& d, const std::string& path,
                           ScanBuffers* buffers, BatchOutput* out) {
  std::string text;
  if (held_line(d.h, d.line, &text)) return text;
  if (d.line == 0) {
    if (const char* error = read_description(path.c_str(), &text)) report(f, path.c_str(), error, out);
  } else if (!read_line(path.c_str(), d.line, buffers, &text)) {
    report(f, path.c_str(), "file read error", out);
  }
  return text;
}

// "score 9.12: compress 3, gzip 1 (name, description)": why a document
// stands where it does.
std::string why_line(const Find& f, const Ranked& r, const Holdings& h) {
  char score[32];
  snprintf(score, sizeof score, "%.3f", r.score);
  std::string line = std::string("score ") + score + ":";
  bool first = true;
  for (size_t word = 0; word < f.question.words.size(); word++) {
    if (!holds_word(h.words, word)) continue;
    WordSet bit = static_cast<WordSet>(1) << word;
    line += first ? " " : ", ";
    first = false;
    line += f.question.words[word].phrase.folded + " " + std::to_string(h.counts[word]);
    if (h.words.name & bit) line += (h.words.description & bit) ? " (name, description)" : " (name)";
    else if (h.words.description & bit) line += " (description)";
  }
  return line;
}

// The line with the question's words highlighted, its tabs shown as `tab`,
// cut to `columns` (0: not cut); a kept tab is counted to its stop from
// column `start`.
std::string highlighted(const Find& f, const std::string& raw, size_t columns, char tab = '?',
                        size_t start = 0) {
  std::string safe = shown(f, raw, tab);
  size_t keep = safe.size();
  if (columns && tab == '\t')
    keep = fit_with_tabs(safe.data(), safe.size(), start, columns, f.style->utf8);
  else if (columns)
    keep = fit_columns(safe.data(), safe.size(), columns, f.style->utf8);
  if (!f.style->colour) return safe.substr(0, keep);
  std::vector<WordMatch> matches;
  find_word_starts(f.question, raw.data(), raw.size(), 0, raw.size(), &matches);
  drop_markup_matches(raw.data(), raw.size(), &matches);
  std::string line;
  size_t pos = 0;
  for (const WordMatch& m : matches) {
    if (m.offset < pos || m.offset >= keep) continue;
    size_t end = std::min(keep, m.offset + f.question.words[m.word].phrase.folded.size());
    line.append(safe, pos, m.offset - pos);
    line += kMatchHighlight;
    line.append(safe, m.offset, end - m.offset);
    line += kHighlightEnd;
    pos = end;
  }
  line.append(safe, pos, keep - pos);
  return line;
}

// 1234567 as "1,234,567".
std::string grouped(size_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); i++) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// A word for the shell, in single quotes where it needs them.
std::string shell_quoted(const char* text) {
  std::string s = text;
  if (!s.empty() && s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                        "0123456789_-.,/+=:@%") == std::string::npos)
    return s;
  std::string quoted = "'";
  for (char c : s) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// How to see every document a terminal's view left out.
std::string more_line(const Find& f, size_t more) {
  const FindRequest& request = *f.request;
  std::string command = prog_name ? prog_name : "hview";
  if (request.section > 0) command += " " + std::to_string(request.section);
  command += std::string(request.verbose ? " -vf " : " -f ") + shell_quoted(request.words);
  if (request.name) command += " " + shell_quoted(request.name);
  return "... " + grouped(more) + " more: " + terminal_safe(command.c_str()) + " | less\n";
}

// The terminal's view: the best ten, each with its path, its description
// and its best line, then how many more there are.
void show_best(const Find& f, const Ranking& ranking) {
  const ListingStyle& style = *f.style;
  ScanBuffers buffers;
  Loaded d;
  size_t shown_count = std::min(kShownOnTerminal, ranking.ranked.size());
  size_t width = style.width > 0 ? static_cast<size_t>(style.width) : 0;
  for (size_t i = 0; i < shown_count; i++) {
    const Ranked& r = ranking.ranked[i];
    load(f, ranking, r, &d);
    std::string path = path_of(f, d.h);
    BatchOutput errors{nullptr, 0, std::string(), std::string()};
    std::string head = std::to_string(i + 1) + ". " + shown(f, text_of(d.h)) + "  " + shown(f, path);
    xputs(highlighted(f, head, width).c_str());
    xputs("\n");
    std::string description;
    read_description(path.c_str(), &description);
    if (!description.empty()) {
      std::string indented = "    " + description;
      // A blank for a tab, as the descriptions listing shows it.
      xputs(highlighted(f, indented, width, ' ').c_str());
      xputs("\n");
    }
    if (d.line > 0) {
      std::string text;
      if (held_line(d.h, d.line, &text) || read_line(path.c_str(), d.line, &buffers, &text)) {
        std::string number = "    " + std::to_string(d.line) + ": ";
        size_t room = width > number.size() ? width - number.size() : (width ? 1 : 0);
        // The document's own line keeps its tabs, as the search shows it.
        xputs((number + highlighted(f, text, room, '\t', number.size())).c_str());
        xputs("\n");
      } else {
        report(f, path.c_str(), "file read error", &errors);
      }
    }
    if (f.request->verbose) xputs(("    " + why_line(f, r, d.h) + "\n").c_str());
    if (!errors.errors.empty()) put_error(errors.errors.c_str());
  }
  if (ranking.ranked.size() > shown_count)
    xputs(more_line(f, ranking.ranked.size() - shown_count).c_str());
  flush_output();
}

// "PATH:LINE:TEXT", and the score's line under -v.
void append_ranked_line(const Find& f, const Ranked& r, const Loaded& d, const std::string& path,
                        const std::string& text, std::string* out) {
  char number[16];
  snprintf(number, sizeof number, ":%u:", d.line ? d.line : 1);
  *out += path;
  *out += number;
  *out += text;
  *out += '\n';
  if (f.request->verbose) *out += "\t" + why_line(f, r, d.h) + "\n";
}

// Off a terminal: every document, best first, one line each.
void print_all(const Find& f, const Ranking& ranking) {
  const std::vector<Ranked>& ranked = ranking.ranked;
  Loaded d;
  if (f.request->names_only) {
    std::string lines;
    for (const Ranked& r : ranked) {
      load(f, ranking, r, &d);
      lines += text_of(d.h) + "\t" + path_of(f, d.h) + "\n";
      if (f.request->verbose) lines += "\t" + why_line(f, r, d.h) + "\n";
      if (lines.size() >= kPrintedAtOnce) {
        xwrite(lines.data(), lines.size());
        lines.clear();
      }
    }
    xwrite(lines.data(), lines.size());
    flush_output();
    return;
  }
  // Where the pass held nearly every best line, they are printed in turn:
  // the pool would only hold its window of output ahead of the writer.
  if (ranking.unheld < kMostInPrintBatch) {
    ScanBuffers buffers;
    std::string lines;
    for (const Ranked& r : ranked) {
      load(f, ranking, r, &d);
      BatchOutput errors{nullptr, 0, std::string(), std::string()};
      std::string path = path_of(f, d.h);
      bool held = held_line(d.h, d.line, nullptr);
      append_ranked_line(f, r, d, path, best_line_text(f, d, path, &buffers, &errors), &lines);
      if (!held || lines.size() >= kPrintedAtOnce) {
        xwrite(lines.data(), lines.size());
        lines.clear();
      }
      if (!errors.errors.empty()) put_error(errors.errors);
    }
    xwrite(lines.data(), lines.size());
    flush_output();
    return;
  }
  // Otherwise the best lines are read again on the pool, the output in rank
  // order.
  size_t threads = file_threads();
  std::vector<ScanBuffers> buffers(threads);
  std::vector<Loaded> loaded(threads);
  size_t batches = (ranked.size() + kMostInPrintBatch - 1) / kMostInPrintBatch;
  run_in_order(batches, threads, [&](size_t batch, size_t worker, BatchOutput* out) {
    size_t first = batch * kMostInPrintBatch;
    size_t last = std::min(ranked.size(), first + kMostInPrintBatch);
    Loaded& mine = loaded[worker];
    for (size_t i = first; i < last; i++) {
      const Ranked& r = ranked[i];
      load(f, ranking, r, &mine);
      std::string path = path_of(f, mine.h);
      std::string line;
      append_ranked_line(f, r, mine, path, best_line_text(f, mine, path, &buffers[worker], out),
                         &line);
      batch_write(out, line);
    }
  });
}

}  // namespace

bool find_sections(const SectionList& sections, const FindRequest& request,
                   const ListingStyle& style) {
  Find f{&sections, &request, &style, Question(), false, {}, {}};
  Ranking ranking = rank(&f);
  if (!ranking.ranked.empty()) {
    if (style.terminal && !request.names_only)
      show_best(f, ranking);
    else
      print_all(f, ranking);
  }
  close_spill(&f.spill);
  return !ranking.ranked.empty();
}

std::vector<FoundDocument> found_documents(const SectionList& sections,
                                           const FindRequest& request, const ListingStyle& style) {
  Find f{&sections, &request, &style, Question(), false, {}, {}};
  Ranking ranking = rank(&f);
  std::vector<FoundDocument> found;
  Loaded d;
  for (const Ranked& r : ranking.ranked) {
    load(f, ranking, r, &d);
    found.push_back({path_of(f, d.h), d.line ? static_cast<long>(d.line) : 1});
  }
  close_spill(&f.spill);
  return found;
}
