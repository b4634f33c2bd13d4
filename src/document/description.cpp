// A document's description: a manual page's NAME line, or else the first
// line of its text that holds a letter or digit, read no further than it
// needs.
#include "description.h"

#include <string.h>

#include <algorithm>
#include <string>

#include "document.h"
#include "roff_description.h"

namespace {

// A description is read first as far as the binary verdict needs, where a
// manual page's NAME section nearly always ends, then in small steps, since
// a compressed page is decoded only as far as it is read.
const size_t kReadStep = 2 << 10;
// A reader that wants only some descriptions reads this much first: a
// manual page's NAME section nearly always ends within it.
const size_t kFirstStep = 512;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// A letter or digit. A byte above 0x7F counts too: it belongs to a
// character of some script, which hview reads as bytes.
bool is_meaningful(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') || u >= 0x80;
}

// A description held to its bound may end inside a UTF-8 character; that
// character goes.
void drop_cut_character(std::string* text) {
  size_t n = text->size(), start = n;
  while (start > 0 && n - start < 3 && (static_cast<unsigned char>((*text)[start - 1]) & 0xC0) == 0x80)
    start--;
  if (start == 0) return;
  unsigned char lead = static_cast<unsigned char>((*text)[start - 1]);
  size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (lead >= 0xC0 && n - (start - 1) < need) text->resize(start - 1);
}

void trim_trailing_blanks(std::string* text) {
  size_t end = text->size();
  while (end > 0 && is_blank((*text)[end - 1])) end--;
  text->resize(end);
}

// The beginning of a document's text, held from its start for the roff
// unit, which is given the whole of it each time it asks for more.
struct Beginning {
  char text[kRoffDescriptionBound];
  size_t length = 0;
  bool at_end = false;
  bool failed = false;
};

// Reads on until `want` bytes are held (at most the buffer) or the text ends.
void read_on(Document* doc, Beginning* b, size_t want) {
  want = std::min(want, sizeof b->text);
  if (want <= b->length) return;
  size_t n = read_document_fully(doc, b->text + b->length, want - b->length, &b->failed);
  b->at_end = b->at_end || b->length + n < want || b->failed;
  b->length += n;
}

// A description held to its bound, without blanks at its end.
void bound_description(std::string* text) {
  if (text->size() >= kDescriptionBytes) {
    text->resize(kDescriptionBytes);
    drop_cut_character(text);
  }
  trim_trailing_blanks(text);
}

// A manual page's NAME line, read on in steps until the roff unit has its
// answer or the roff bound is reached. False when the page has none.
bool roff_name_line(Document* doc, Beginning* b, std::string* description) {
  for (;;) {
    bool whole = b->at_end || b->length == sizeof b->text;
    RoffScan scan = roff_description(b->text, b->length, whole, description);
    if (scan != RoffScan::more) {
      bound_description(description);
      return scan == RoffScan::found;
    }
    read_on(doc, b, b->length + kReadStep);
    if (b->failed) return false;
  }
}

// Where the first line holding a letter or digit stands, as the text goes by.
struct FirstLine {
  std::string line;  // the line's bytes from its first that is not blank
  bool meaningful = false;
  bool done = false;
};

// Takes the next bytes of the text. The bound counts from the line's first
// byte that is not blank, since the blanks before it are taken off anyway.
void feed_first_line(FirstLine* f, const char* p, const char* end) {
  while (p < end && !f->done) {
    const char* nl = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = nl ? nl : end;
    if (f->line.empty())
      while (p < stop && is_blank(*p)) p++;
    if (!f->meaningful) f->meaningful = std::any_of(p, stop, is_meaningful);
    size_t room = kDescriptionBytes - f->line.size();
    f->line.append(p, std::min(room, static_cast<size_t>(stop - p)));
    if (f->meaningful && (nl || f->line.size() >= kDescriptionBytes)) {
      f->done = true;
    } else if (nl) {
      f->line.clear();
      p = nl + 1;
    } else {
      p = end;
    }
  }
}

// The first line of the text that holds a letter or digit: from what is
// held, then block by block.
void first_line(Document* doc, Beginning* b, std::string* description) {
  FirstLine f;
  feed_first_line(&f, b->text, b->text + b->length);
  while (!f.done && !b->at_end) {
    b->length = 0;
    read_on(doc, b, sizeof b->text);
    feed_first_line(&f, b->text, b->text + b->length);
  }
  if (!f.meaningful || b->failed) return;
  bound_description(&f.line);
  *description = std::move(f.line);
}

}  // namespace

namespace {

// The description of a document just opened, read on from the bytes `b`
// already holds, or why it could not be read.
const char* describe_opened(Document* doc, Beginning* b, std::string* description) {
  description->clear();
  read_on(doc, b, kBinaryWindow);
  if (!b->failed && !text_is_binary(b->text, b->length)) {
    bool named = is_roff_text(b->text, b->length) && roff_name_line(doc, b, description);
    if (!named && !b->failed) first_line(doc, b, description);
  }
  close_document(doc);
  if (!b->failed) return nullptr;
  description->clear();
  return "file read error";
}

// Whether the first `length` bytes of a text give is_roff_text's answer
// over the binary window: they are the window or all of the text, or they
// hold the first line that is not blank to its end, past which it looks at
// nothing.
bool roff_answer_held(const char* text, size_t length, bool at_end) {
  if (at_end || length >= kBinaryWindow) return true;
  const char* end = text + length;
  const char* p = text;
  while (p < end && (is_blank(*p) || *p == '\n')) p++;
  return p < end && memchr(p, '\n', static_cast<size_t>(end - p)) != nullptr;
}

// The description that the first `length` bytes of a text settle, read as
// though the text were not binary (`at_end`: they are all of it), as
// read_description would read it; false when they do not settle it.
bool settled_description(const char* text, size_t length, bool at_end, std::string* description) {
  description->clear();
  if (!roff_answer_held(text, length, at_end)) return false;
  // The roff unit's answer is final once it has its bound, or the whole
  // text, or when it is not "more".
  size_t held = std::min(length, kRoffDescriptionBound);
  if (is_roff_text(text, std::min(length, kBinaryWindow))) {
    RoffScan scan = roff_description(text, held, at_end || held == kRoffDescriptionBound,
                                     description);
    if (scan == RoffScan::more) return false;
    if (scan == RoffScan::found) {
      bound_description(description);
      return true;
    }
    description->clear();
  }
  FirstLine f;
  feed_first_line(&f, text, text + length);
  if (!f.done && !at_end) return false;
  if (!f.meaningful) return true;
  bound_description(&f.line);
  *description = std::move(f.line);
  return true;
}

}  // namespace

const char* read_description(const char* path, std::string* description) {
  Document doc;
  Beginning b;
  if (!open_document(&doc, path)) return "file open error";
  return describe_opened(&doc, &b, description);
}

const char* read_wanted_description(const HeldDirectory& directory, const char* name,
                                    const DescriptionWanted& wanted, std::string* description,
                                    bool* is_wanted) {
  description->clear();
  *is_wanted = false;
  Document doc;
  Beginning b;
  if (!open_document_in(&doc, directory, name)) {
    *is_wanted = wanted(*description);
    return "file open error";
  }
  read_on(&doc, &b, kFirstStep);
  if (!b.failed && !text_is_binary(b.text, b.length) &&
      settled_description(b.text, b.length, b.at_end, description) && !wanted(*description)) {
    close_document(&doc);
    description->clear();
    return nullptr;
  }
  const char* error = describe_opened(&doc, &b, description);
  *is_wanted = wanted(*description);
  return error;
}

bool describe_beginning(const char* text, size_t length, std::string* description) {
  description->clear();
  if (text_is_binary(text, length)) return true;
  return settled_description(text, length, false, description);
}
