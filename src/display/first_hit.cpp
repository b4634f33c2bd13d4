// Finding the first line that holds a phrase: the line scanner with a sink
// that stops at the first hit, so that the text is read only as far as it.
#include "first_hit.h"

#include <string>
#include <vector>

#include "line_scanner.h"
#include "ordered_writer.h"
#include "output.h"
#include "section_documents.h"
#include "terminal.h"

long first_hit_line(const char* path, const Phrase& phrase, const char** error) {
  long line = 0;
  LineSink sink;
  sink.reads_text = false;
  sink.matched = [&](LineHit* hit) {
    line = static_cast<long>(hit->number);
    return false;
  };
  ScanBuffers buffers;
  switch (scan_document(path, phrase, sink, &buffers)) {
    case ScanEnd::open_failed:
      *error = "file open error";
      return -1;
    case ScanEnd::read_failed:
      *error = "file read error";
      return -1;
    case ScanEnd::done:
    case ScanEnd::stopped:
      break;
  }
  return line;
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
  FilesTaken taken;
  drop_files_taken(&documents, &taken);  // each file once, at its first place
  Phrase folded = make_phrase(phrase);
  bool err_tty = stderr_is_terminal();
  size_t count = documents.size();
  std::vector<long> lines(count, 0);
  flush_output();  // the verbose reports come first
  // Each item writes its own document's line and nothing else, so the
  // threads share no element; a message goes out in the listing's order.
  run_items_in_order(count, 32, [&](size_t i, BatchOutput* out) {
    const char* error = nullptr;
    lines[i] = first_hit_line(documents[i].path, folded, &error);
    if (lines[i] < 0)
      out->errors += output_text(documents[i].path, err_tty) + " : " + error + "\n";
  });
  std::vector<DocumentHit> hits;
  for (size_t i = 0; i < count; i++)
    if (lines[i] > 0) hits.push_back({documents[i].path, lines[i]});
  return hits;
}
