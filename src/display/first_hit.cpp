// Finding the first line that holds a phrase: a document's text read block
// by block through the document unit, folded, and scanned with the search's
// matcher, the phrase's length less one byte carried over each block's end.
#include "first_hit.h"

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document.h"
#include "ordered_writer.h"
#include "output.h"
#include "section_documents.h"
#include "terminal.h"

namespace {

const size_t kBlock = 64 << 10;

long count_newlines(const char* p, size_t length) {
  return static_cast<long>(std::count(p, p + length, '\n'));
}

}  // namespace

long first_hit_line(const char* path, const Phrase& phrase, const char** error) {
  Document doc;
  if (!open_document(&doc, path)) {
    *error = "file open error";
    return -1;
  }
  size_t size = phrase.folded.size();
  // A phrase is looked for within a line, as the search looks for it.
  bool any_line = size > 0 && phrase.folded.find('\n') == std::string::npos;
  size_t keep = size > 0 ? size - 1 : 0;
  std::vector<char> text(keep + kBlock);
  size_t held = 0;
  long line = 1;
  long result = 0;
  while (any_line) {
    long n = read_document(&doc, text.data() + held, kBlock);
    if (n < 0) {
      *error = "file read error";
      result = -1;
      break;
    }
    if (n == 0) break;
    fold_copy(text.data() + held, text.data() + held, static_cast<size_t>(n));
    held += static_cast<size_t>(n);
    size_t at = find_phrase(phrase, text.data(), held);
    if (at < held) {
      result = line + count_newlines(text.data(), at);
      break;
    }
    // The last bytes may begin a hit that the next block completes.
    size_t dropped = held - std::min(held, keep);
    line += count_newlines(text.data(), dropped);
    memmove(text.data(), text.data() + dropped, held - dropped);
    held -= dropped;
  }
  close_document(&doc);
  return result;
}

long start_line(const char* path, const StartAt& start, bool* found) {
  *found = false;
  if (!start.phrase) return start.line;
  const char* error = nullptr;
  long line = first_hit_line(path, make_phrase(start.phrase), &error);
  if (line > 0) {
    *found = true;
    return line;
  }
  if (line == 0 && stderr_is_terminal())
    put_error("+/" + terminal_safe(start.phrase) + " : not found in " + terminal_safe(path) +
              "\n");
  return 1;
}

std::vector<DocumentHit> documents_holding(const SectionList& sections, int section,
                                           const char* pattern, const char* phrase,
                                           const ListingStyle& style) {
  std::vector<ListedDocument> documents =
      listed_documents(sections, section, pattern, style.suffix_length, false);
  Phrase folded = make_phrase(phrase);
  bool err_tty = stderr_is_terminal();
  size_t count = documents.size();
  std::vector<long> lines(count, 0);
  flush_output();  // the verbose reports come first
  // Each item writes its own document's line and nothing else, so the
  // threads share no element; a message goes out in the listing's order.
  run_items_in_order(count, 32, [&](size_t i, BatchOutput* out) {
    const char* error = nullptr;
    lines[i] = first_hit_line(documents[i].path.c_str(), folded, &error);
    if (lines[i] < 0)
      out->errors += output_text(documents[i].path.c_str(), err_tty) + " : " + error + "\n";
  });
  std::vector<DocumentHit> hits;
  for (size_t i = 0; i < count; i++)
    if (lines[i] > 0) hits.push_back({std::move(documents[i].path), lines[i]});
  return hits;
}
