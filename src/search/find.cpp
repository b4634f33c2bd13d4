// The ranked search in words: one pass over the sections' documents on the
// ordered writer's pool, a tally of the question's words a document kept
// small, then the scores, the order, and the best lines read again for
// what is printed.
#include "find.h"

#include <string.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_set>

#include "description.h"
#include "display_width.h"
#include "document.h"
#include "document_batches.h"
#include "files.h"
#include "line_scanner.h"
#include "ordered_writer.h"
#include "output.h"
#include "question.h"
#include "section_documents.h"
#include "terminal.h"
#include "word_rank.h"

namespace {

const size_t kShownOnTerminal = 10;  // the best documents a terminal shows
const size_t kMostInPrintBatch = 64;
const size_t kPrintedAtOnce = 64 << 10;  // the output gathered before it is written

// A document that holds a word, as small as it can be: a large tree may
// have a hundred thousand of them.
// 56 bytes: a document of more than 4 GiB is weighed as one of 4 GiB. Its
// section is a full number, since a section path may name more sections
// than 16 bits count.
struct Found {
  const char* text;      // its entry text, its file's name behind it
  size_t key;            // its description key's hash, 0 for none
  uint32_t order;        // its place in the listing's order
  uint32_t length;
  WordSet name, description, lead;
  uint32_t counts_at;    // where its counts begin in its worker's
  uint32_t lines_at;     // where its lines begin in its worker's
  int32_t section;
  uint16_t line_count;
};

// Where a worker holds the text of a found line: `length` bytes at `at` of
// its texts (chunk at / kTextChunk, from at % kTextChunk), or kNotHeld for
// a line read again for the output.
struct HeldText {
  uint32_t at;
  uint16_t length;
};
const uint16_t kNotHeld = UINT16_MAX;
// Texts are held in chunks that no text crosses, so that each is one copy.
const size_t kTextChunk = 64 << 10;
static_assert(kLongestKeptText < kNotHeld, "a held length is not kNotHeld");

// What one thread of the pass keeps. Deques, which grow without copying
// and without holding twice the room they need.
struct Worker {
  std::deque<Found> found;
  std::deque<uint32_t> counts;
  std::deque<LineWords> lines;
  std::deque<HeldText> held;  // one for each of `lines`
  std::vector<std::unique_ptr<char[]>> texts;
  size_t documents = 0;
  unsigned long long length = 0;
  size_t texts_used = kTextChunk;  // of the last of `texts`: none yet
  ScanBuffers buffers;
  WordTally tally;
  std::string description;
};

struct Find {
  const SectionList* sections;
  const FindRequest* request;
  const ListingStyle* style;
  Question question;
  bool err_tty = false;
  std::vector<Worker> workers;
  std::vector<std::shared_ptr<void>> names;  // what holds the found texts
};

std::string path_of(const Find& f, const Found& found) {
  SectionDocument document{const_cast<char*>(found.text)};
  return std::string(f.sections->dirs[found.section - 1]) + path_separator +
         document_file(document);
}

void report(const Find& f, const std::string& path, const char* message, BatchOutput* out) {
  out->errors += output_text(path.data(), path.size(), f.err_tty);
  out->errors += std::string(" : ") + message + "\n";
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
  switch (scan_document(doc.path.c_str(), Phrase(), sink, &w->buffers)) {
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
  if (!described) read_description(doc.path.c_str(), &description);
  Found found;
  found.order = static_cast<uint32_t>(batch_doc.order);
  found.text = doc.text;
  found.length = static_cast<uint32_t>(std::min<unsigned long long>(tally.length, UINT32_MAX));
  found.name = name;
  found.description = words_in_line(f->question, description.data(), description.size());
  found.lead = tally.lead_words;
  // Kept as a hash: the keys of a hundred thousand documents would take
  // more room than the rest of their records, and two keys that differ
  // share a 64-bit hash too seldom to matter to an order.
  std::string key = description_key(description.data(), description.size());
  found.key = key.empty() ? 0 : std::hash<std::string>()(key) | 1;
  found.counts_at = static_cast<uint32_t>(w->counts.size());
  found.lines_at = static_cast<uint32_t>(w->lines.size());
  found.line_count = static_cast<uint16_t>(std::min<size_t>(tally.lines.size(), UINT16_MAX));
  found.section = static_cast<int32_t>(batch_doc.section);
  w->counts.insert(w->counts.end(), tally.counts.begin(), tally.counts.end());
  w->lines.insert(w->lines.end(), tally.lines.begin(), tally.lines.begin() + found.line_count);
  for (size_t k = 0; k < found.line_count; k++) {
    const KeptText* kept = kept_text(tally, tally.lines[k].line);
    HeldText held{0, kNotHeld};
    if (kept) {
      if (w->texts_used + kept->length > kTextChunk) {
        w->texts.emplace_back(new char[kTextChunk]);
        w->texts_used = 0;
      }
      size_t at = (w->texts.size() - 1) * kTextChunk + w->texts_used;
      if (at + kept->length <= UINT32_MAX) {
        held = {static_cast<uint32_t>(at), static_cast<uint16_t>(kept->length)};
        memcpy(w->texts.back().get() + w->texts_used, tally.texts.data() + kept->at, kept->length);
        w->texts_used += kept->length;
      }
    }
    w->held.push_back(held);
  }
  w->found.push_back(found);
}

// A found document with what the scoring made of it.
struct Ranked {
  const Found* found;
  double score;
  uint32_t line;
  uint16_t worker;  // whose records hold it
};

// The words of a found document, copied together for the scoring.
struct Holdings {
  std::vector<uint32_t> counts;
  std::vector<LineWords> lines;
  DocumentWords words;
};

void holdings_of(const Find& f, const Ranked& r, size_t word_count, Holdings* h) {
  const Found& found = *r.found;
  const Worker& w = f.workers[r.worker];
  h->counts.assign(w.counts.begin() + found.counts_at,
                   w.counts.begin() + found.counts_at + word_count);
  h->lines.assign(w.lines.begin() + found.lines_at,
                  w.lines.begin() + found.lines_at + found.line_count);
  h->words.counts = h->counts.data();
  h->words.name = found.name;
  h->words.description = found.description;
  h->words.lead = found.lead;
  h->words.length = found.length;
  h->words.lines = h->lines.data();
  h->words.line_count = h->lines.size();
}

// The documents whose description says what one ranked above says go
// after the rest, each part in its order.
void sink_repeats(std::vector<Ranked>* ranked) {
  std::unordered_set<size_t> keys;
  std::vector<Ranked> repeats;
  size_t kept = 0;
  for (const Ranked& r : *ranked) {
    size_t key = r.found->key;
    if (key && !keys.insert(key).second)
      repeats.push_back(r);
    else
      (*ranked)[kept++] = r;
  }
  std::copy(repeats.begin(), repeats.end(), ranked->begin() + static_cast<long>(kept));
}

struct Ranking {
  std::vector<Ranked> ranked;
  std::vector<double> weights;
};

// The pass over every document, then the weights, the scores and the order.
Ranking rank(Find* f) {
  const FindRequest& request = *f->request;
  Ranking result;
  f->question = make_question(request.words);
  f->err_tty = stderr_is_terminal();
  if (f->question.words.empty()) return result;
  DocumentWalk walk;
  walk.sections = f->sections;
  walk.section = request.section;
  walk.pattern = request.pattern;
  walk.suffix_length = f->style->suffix_length;
  walk.bare = request.names_only;
  walk.threads = pool_threads();
  walk.kept_names = &f->names;
  f->workers.resize(walk.threads);
  flush_output();  // the verbose reports come first
  walk_documents_in_batches(walk, [&](const BatchDocument& doc, size_t worker, BatchOutput* out) {
    tally_document(f, doc, &f->workers[worker], out);
  });

  size_t words = f->question.words.size(), documents = 0;
  unsigned long long length = 0;
  std::vector<size_t> holding(words, 0);
  Holdings h;
  size_t found_count = 0;
  for (const Worker& w : f->workers) found_count += w.found.size();
  result.ranked.reserve(found_count);
  for (size_t worker = 0; worker < f->workers.size(); worker++) {
    const Worker& w = f->workers[worker];
    documents += w.documents;
    length += w.length;
    for (const Found& found : w.found) {
      result.ranked.push_back({&found, 0, 0, static_cast<uint16_t>(worker)});
      holdings_of(*f, result.ranked.back(), words, &h);
      for (size_t word = 0; word < words; word++) holding[word] += holds_word(h.words, word);
    }
  }
  for (size_t word = 0; word < words; word++)
    result.weights.push_back(word_weight(documents, holding[word]));
  double average = documents ? static_cast<double>(length) / static_cast<double>(documents) : 1;
  for (Ranked& r : result.ranked) {
    holdings_of(*f, r, words, &h);
    DocumentScore s = score_document(h.words, result.weights, average);
    r.score = s.score;
    r.line = s.line;
  }
  std::sort(result.ranked.begin(), result.ranked.end(), [](const Ranked& a, const Ranked& b) {
    return a.score != b.score ? a.score > b.score : a.found->order < b.found->order;
  });
  sink_repeats(&result.ranked);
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

// The text of a document's best line as the pass held it, into `text`
// unless null; false when it did not (a long line, or a document described
// by no line).
bool held_line(const Find& f, const Ranked& r, std::string* text) {
  const Found& found = *r.found;
  const Worker& w = f.workers[r.worker];
  for (size_t k = 0; r.line && k < found.line_count; k++) {
    if (w.lines[found.lines_at + k].line != r.line) continue;
    const HeldText& held = w.held[found.lines_at + k];
    if (held.length == kNotHeld) return false;
    if (text) text->assign(w.texts[held.at / kTextChunk].get() + held.at % kTextChunk, held.length);
    return true;
  }
  return false;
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
std::string best_line_text(const Find& f, const Ranked& r, const std::string& path,
                           ScanBuffers* buffers, BatchOutput* out) {
  std::string text;
  if (held_line(f, r, &text)) return text;
  if (r.line == 0) {
    if (const char* error = read_description(path.c_str(), &text)) report(f, path, error, out);
  } else if (!read_line(path.c_str(), r.line, buffers, &text)) {
    report(f, path, "file read error", out);
  }
  return text;
}

// "score 9.12: compress 3, gzip 1 (name, description)": why a document
// stands where it does.
std::string why_line(const Find& f, const Ranked& r) {
  Holdings h;
  holdings_of(f, r, f.question.words.size(), &h);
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
  size_t shown_count = std::min(kShownOnTerminal, ranking.ranked.size());
  size_t width = style.width > 0 ? static_cast<size_t>(style.width) : 0;
  for (size_t i = 0; i < shown_count; i++) {
    const Ranked& r = ranking.ranked[i];
    std::string path = path_of(f, *r.found);
    BatchOutput errors{nullptr, 0, std::string(), std::string()};
    std::string head = std::to_string(i + 1) + ". " + shown(f, r.found->text, strlen(r.found->text)) +
                       "  " + shown(f, path);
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
    if (r.line > 0) {
      std::string text;
      if (held_line(f, r, &text) || read_line(path.c_str(), r.line, &buffers, &text)) {
        std::string number = "    " + std::to_string(r.line) + ": ";
        size_t room = width > number.size() ? width - number.size() : (width ? 1 : 0);
        // The document's own line keeps its tabs, as the search shows it.
        xputs((number + highlighted(f, text, room, '\t', number.size())).c_str());
        xputs("\n");
      } else {
        report(f, path, "file read error", &errors);
      }
    }
    if (f.request->verbose) xputs(("    " + why_line(f, r) + "\n").c_str());
    if (!errors.errors.empty()) put_error(errors.errors.c_str());
  }
  if (ranking.ranked.size() > shown_count)
    xputs(more_line(f, ranking.ranked.size() - shown_count).c_str());
  flush_output();
}

// "PATH:LINE:TEXT", and the score's line under -v.
void append_ranked_line(const Find& f, const Ranked& r, const std::string& path,
                        const std::string& text, std::string* out) {
  char number[16];
  snprintf(number, sizeof number, ":%u:", r.line ? r.line : 1);
  *out += path;
  *out += number;
  *out += text;
  *out += '\n';
  if (f.request->verbose) *out += "\t" + why_line(f, r) + "\n";
}

// Off a terminal: every document, best first, one line each.
void print_all(const Find& f, const Ranking& ranking) {
  const std::vector<Ranked>& ranked = ranking.ranked;
  if (f.request->names_only) {
    for (const Ranked& r : ranked) {
      xputs(r.found->text);
      xputs("\t");
      xputs(path_of(f, *r.found).c_str());
      xputs("\n");
      if (f.request->verbose) xputs(("\t" + why_line(f, r) + "\n").c_str());
    }
    flush_output();
    return;
  }
  // Where the pass held nearly every best line, they are printed in turn:
  // the pool would only hold its window of output ahead of the writer.
  size_t unheld = 0;
  for (const Ranked& r : ranked) unheld += !held_line(f, r, nullptr);
  if (unheld < kMostInPrintBatch) {
    ScanBuffers buffers;
    std::string lines, text;
    for (const Ranked& r : ranked) {
      if (held_line(f, r, &text)) {
        append_ranked_line(f, r, path_of(f, *r.found), text, &lines);
      } else {
        BatchOutput errors{nullptr, 0, std::string(), std::string()};
        std::string path = path_of(f, *r.found);
        append_ranked_line(f, r, path, best_line_text(f, r, path, &buffers, &errors), &lines);
        xwrite(lines.data(), lines.size());
        lines.clear();
        if (!errors.errors.empty()) put_error(errors.errors);
      }
      if (lines.size() >= kPrintedAtOnce) {
        xwrite(lines.data(), lines.size());
        lines.clear();
      }
    }
    xwrite(lines.data(), lines.size());
    flush_output();
    return;
  }
  // Otherwise the best lines are read again on the pool, the output in rank
  // order.
  size_t threads = pool_threads();
  std::vector<ScanBuffers> buffers(threads);
  size_t batches = (ranked.size() + kMostInPrintBatch - 1) / kMostInPrintBatch;
  run_in_order(batches, threads, [&](size_t batch, size_t worker, BatchOutput* out) {
    size_t first = batch * kMostInPrintBatch;
    size_t last = std::min(ranked.size(), first + kMostInPrintBatch);
    for (size_t i = first; i < last; i++) {
      const Ranked& r = ranked[i];
      std::string path = path_of(f, *r.found);
      std::string line;
      append_ranked_line(f, r, path, best_line_text(f, r, path, &buffers[worker], out), &line);
      batch_write(out, line);
    }
  });
}

}  // namespace

bool find_sections(const SectionList& sections, const FindRequest& request,
                   const ListingStyle& style) {
  Find f{&sections, &request, &style, Question(), false, {}, {}};
  Ranking ranking = rank(&f);
  if (ranking.ranked.empty()) return false;
  if (style.terminal && !request.names_only)
    show_best(f, ranking);
  else
    print_all(f, ranking);
  return true;
}

std::vector<FoundDocument> found_documents(const SectionList& sections,
                                           const FindRequest& request, const ListingStyle& style) {
  Find f{&sections, &request, &style, Question(), false, {}, {}};
  Ranking ranking = rank(&f);
  std::vector<FoundDocument> found;
  for (const Ranked& r : ranking.ranked)
    found.push_back({path_of(f, *r.found), r.line ? static_cast<long>(r.line) : 1});
  return found;
}
