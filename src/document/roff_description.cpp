// The NAME section of a manual page's roff source, read as the line that
// man's own index shows: requests passed over, the text lines joined, the
// escapes that such lines use turned into the text they print.
#include "roff_description.h"

#include <string.h>

#include <vector>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

bool is_control(char c) { return c == '.' || c == '\''; }

bool equal_folded(const std::string& a, const char* b) {
  size_t n = strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; i++)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

// The special characters a NAME line uses, as plain text; any other prints
// nothing here.
const char* glyph_text(const char* name, size_t length) {
  static const struct {
    const char* name;
    const char* text;
  } glyphs[] = {
      {"em", "-"}, {"en", "-"},   {"hy", "-"},   {"mi", "-"},    {"aq", "'"},  {"oq", "'"},
      {"cq", "'"}, {"fm", "'"},   {"lq", "\""},  {"rq", "\""},   {"dq", "\""}, {"ga", "`"},
      {"rs", "\\"}, {"ti", "~"},  {"ha", "^"},   {"sl", "/"},    {"ul", "_"},  {"bu", "*"},
      {"co", "(C)"}, {"rg", "(R)"}, {"tm", "(TM)"}, {"pl", "+"},  {"eq", "="},  {"mu", "x"},
  };
  for (const auto& g : glyphs)
    if (strlen(g.name) == length && memcmp(g.name, name, length) == 0) return g.text;
  return "";
}

// The strings that man's packages and pod2man define for such lines.
const char* string_text(const char* name, size_t length) {
  static const struct {
    const char* name;
    const char* text;
  } strings[] = {
      {"Aq", "'"}, {"lq", "\""}, {"rq", "\""}, {"L\"", "\""}, {"R\"", "\""},
      {"R", "(R)"}, {"Tm", "(TM)"}, {"--", "-"},
  };
  for (const auto& s : strings)
    if (strlen(s.name) == length && memcmp(s.name, name, length) == 0) return s.text;
  return "";
}

// An escape's name after `p`: `(xx`, `[name]` or one byte. Sets the name
// and returns where the escape ends.
const char* escape_name(const char* p, const char* end, const char** name, size_t* length) {
  if (p < end && *p == '(') {
    *name = p + 1;
    *length = static_cast<size_t>(end - p - 1 < 2 ? end - p - 1 : 2);
    return *name + *length;
  }
  if (p < end && *p == '[') {
    const char* close = static_cast<const char*>(memchr(p, ']', static_cast<size_t>(end - p)));
    *name = p + 1;
    *length = static_cast<size_t>((close ? close : end) - *name);
    return close ? close + 1 : end;
  }
  *name = p;
  *length = p < end ? 1 : 0;
  return p + *length;
}

// Past an argument between delimiters: `'0.5m'` of `\h'0.5m'`.
const char* past_delimited(const char* p, const char* end) {
  if (p >= end) return end;
  const char* close = static_cast<const char*>(memchr(p + 1, *p, static_cast<size_t>(end - p - 1)));
  return close ? close + 1 : end;
}

// Past a size change's argument: `\s-2`, `\s0`, `\s12`, `\s(12`, `\s[12]`.
const char* past_size(const char* p, const char* end) {
  if (p < end && (*p == '+' || *p == '-')) p++;
  if (p < end && (*p == '(' || *p == '[')) {
    const char* name;
    size_t length;
    return escape_name(p, end, &name, &length);
  }
  if (p < end && *p == '\'') return past_delimited(p, end);
  if (p < end && *p >= '0' && *p <= '9') {
    bool two = *p >= '1' && *p <= '3';
    p++;
    if (two && p < end && *p >= '0' && *p <= '9') p++;
  }
  return p;
}

// Appends the text that a line's bytes print. Returns true when the line
// ends in `\c` or `\`, which join the next line to it without a blank.
bool append_text(const char* p, const char* end, std::string* out) {
  while (p < end) {
    const char* backslash = static_cast<const char*>(memchr(p, '\\', static_cast<size_t>(end - p)));
    if (!backslash) {
      out->append(p, static_cast<size_t>(end - p));
      return false;
    }
    out->append(p, static_cast<size_t>(backslash - p));
    p = backslash + 1;
    if (p == end) return true;
    const char* name;
    size_t length;
    char c = *p++;
    switch (c) {
      case '"':
      case '#':  // a comment: the rest of the line
        return false;
      case 'c':
        if (p == end) return true;
        break;
      case '-': out->push_back('-'); break;
      case 'e': case 'E': case '\\': out->push_back('\\'); break;
      case ' ': case '~': case '0': case 't': out->push_back(' '); break;
      case '&': case '%': case '|': case '^': case '/': case ',': case ':': case ')':
      case '{': case '}': case 'a': case 'd': case 'u': case 'p': case 'r':
        break;
      case '(': case '[':
        p = escape_name(p - 1, end, &name, &length);
        out->append(glyph_text(name, length));
        break;
      case 'C': {  // \C'name'
        const char* after = past_delimited(p, end);
        if (after - p >= 2) out->append(glyph_text(p + 1, static_cast<size_t>(after - p - 2)));
        p = after;
        break;
      }
      case '*':
        p = escape_name(p, end, &name, &length);
        out->append(string_text(name, length));
        break;
      case 'f': case 'n': case 'g': case 'k': case 'F': case 'm': case 'M': case 'V': case 'Y':
      case '$':
        if (c == 'n' && p < end && (*p == '+' || *p == '-')) p++;
        p = escape_name(p, end, &name, &length);
        break;
      case 's':
        p = past_size(p, end);
        break;
      case 'h': case 'v': case 'w': case 'N': case 'o': case 'b': case 'l': case 'L':
      case 'x': case 'D': case 'X': case 'Z': case 'A': case 'B': case 'R': case 'S': case 'H':
        p = past_delimited(p, end);
        break;
      default:  // `\.`, `\'`, `\``: the byte itself
        out->push_back(c);
        break;
    }
  }
  return false;
}

// A request's arguments: words split at blanks, a quoted one kept whole
// (`""` in it a quote), each turned into the text it prints.
std::vector<std::string> request_arguments(const char* p, const char* end) {
  std::vector<std::string> args;
  while (p < end) {
    while (p < end && is_blank(*p)) p++;
    if (p == end) break;
    std::string raw;
    if (*p == '"') {
      for (p++; p < end; p++) {
        if (*p == '"' && p + 1 < end && p[1] == '"') {
          raw.push_back('"');
          p++;
        } else if (*p == '"') {
          p++;
          break;
        } else {
          raw.push_back(*p);
        }
      }
    } else {
      const char* start = p;
      while (p < end && !is_blank(*p)) p++;
      raw.assign(start, p);
    }
    if (raw.compare(0, 2, "\\\"") == 0) break;  // a comment
    std::string text;
    append_text(raw.data(), raw.data() + raw.size(), &text);
    args.push_back(text);
  }
  return args;
}

bool is_one_of(const std::string& name, const char* const* names) {
  for (; *names; names++)
    if (name == *names) return true;
  return false;
}

const char* const kHeadings[] = {"SH", "SS", "Sh", "Ss", nullptr};
// Once the NAME text has begun, a paragraph break ends it: what follows in
// some pages is a synopsis or a list of contents.
const char* const kBreaks[] = {"PP", "LP", "P", "IP", "TP", "HP", "sp", nullptr};
const char* const kFonts[] = {"B", "I", "SM", "SB", nullptr};
const char* const kAlternating[] = {"BR", "BI", "IB", "IR", "RB", "RI", nullptr};
// Requests whose body, up to a line "..", is a definition, not text.
const char* const kDefinitions[] = {"de", "de1", "dei", "am", "am1", "ami", "ig", nullptr};

// Where the scan of a document's lines stands.
struct NameScan {
  bool in_name = false;
  bool mdoc = false;
  bool ended = false;
  bool in_definition = false;
  bool continued = false;  // the previous request line went on with a `\`
  int braces = 0;          // depth of the `\{ ... \}` blocks passed over
  bool join = false;       // the previous text line ended in `\c`
  std::string text;        // man: the section's text; mdoc: the .Nd text
  std::string names;       // mdoc: the .Nm names, comma-joined
};

void add_text(NameScan* s, const std::string& text, bool join) {
  if (!s->text.empty() && !s->join) s->text.push_back(' ');
  s->text += text;
  s->join = join;
}

int brace_change(const char* p, const char* end) {
  int change = 0;
  for (; p + 1 < end; p++) {
    if (*p != '\\') continue;
    if (p[1] == '{') change++;
    if (p[1] == '}') change--;
    p++;
  }
  return change;
}

bool ends_in_backslash(const char* p, const char* end) {
  size_t count = 0;
  while (end > p && (end[-1] == '\r')) end--;
  while (end > p && end[-1] == '\\') end--, count++;
  return count % 2 == 1;
}

// The line ".." that ends a definition.
bool ends_definition(const char* p, const char* end) {
  if (p == end || !is_control(*p)) return false;
  for (p++; p < end && is_blank(*p);) p++;
  if (p == end || *p != '.') return false;
  for (p++; p < end && is_blank(*p);) p++;
  return p == end;
}

void scan_request(NameScan* s, const char* p, const char* end) {
  const char* line = p;
  p++;
  while (p < end && is_blank(*p)) p++;
  const char* start = p;
  while (p < end && !is_blank(*p)) p++;
  std::string name(start, p);
  s->continued = ends_in_backslash(line, end);
  s->braces += brace_change(line, end);
  if (name.compare(0, 2, "\\\"") == 0) return;
  if (is_one_of(name, kDefinitions)) {
    s->in_definition = true;
    return;
  }
  if (!s->in_name) {
    if (name == "SH" || name == "Sh") {
      std::vector<std::string> args = request_arguments(p, end);
      s->in_name = args.size() == 1 && equal_folded(args[0], "NAME");
      s->mdoc = name == "Sh";
    }
    return;
  }
  if (is_one_of(name, kHeadings) || (!s->mdoc && !s->text.empty() && is_one_of(name, kBreaks))) {
    s->ended = true;
    return;
  }
  bool fonts = is_one_of(name, kFonts), alternating = is_one_of(name, kAlternating);
  if (s->mdoc && name == "Nm") {
    for (const std::string& arg : request_arguments(p, end)) {
      if (arg.find_first_not_of(",;:.()[]") == std::string::npos) continue;
      if (!s->names.empty()) s->names += ", ";
      s->names += arg;
    }
  } else if ((s->mdoc && name == "Nd") || (!s->mdoc && (fonts || alternating))) {
    std::string text;
    for (const std::string& arg : request_arguments(p, end)) {
      if (!text.empty() && !alternating) text.push_back(' ');
      text += arg;
    }
    add_text(s, text, false);
  }
}

void scan_line(NameScan* s, const char* p, const char* end) {
  if (s->in_definition) {
    s->in_definition = !ends_definition(p, end);
    return;
  }
  if (s->continued || s->braces > 0) {
    s->continued = ends_in_backslash(p, end);
    s->braces += brace_change(p, end);
    if (s->braces < 0) s->braces = 0;
    return;
  }
  if (p < end && is_control(*p)) {
    scan_request(s, p, end);
    if (s->braces < 0) s->braces = 0;
    return;
  }
  if (!s->in_name || s->mdoc) return;
  std::string text;
  bool join = append_text(p, end, &text);
  if (text.find_first_not_of(" \t\r\f\v") == std::string::npos) {
    s->join = s->join || join;
    return;
  }
  add_text(s, text, join);
}

// Blanks, each run one, none at either end.
std::string squeezed(const std::string& text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (is_blank(c)) {
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(c);
  }
  return out;
}

RoffScan finish(const NameScan& s, std::string* description) {
  if (!s.in_name) return RoffScan::none;
  std::string text = squeezed(s.text);
  if (s.mdoc) {
    std::string names = squeezed(s.names);
    text = names.empty() ? text : text.empty() ? names : names + " - " + text;
  }
  if (text.empty()) return RoffScan::none;
  *description = text;
  return RoffScan::found;
}

}  // namespace

bool is_roff_text(const char* text, size_t length) {
  const char* p = text;
  const char* end = text + length;
  for (;;) {
    while (p < end && is_blank(*p)) p++;
    if (p == end || *p != '\n') break;
    p++;
  }
  if (p == end) return false;
  if (p != text && !(p[-1] == '\n')) return false;  // the first line begins with blanks
  if (*p == '\\') return end - p >= 2 && p[1] == '"';
  if (!is_control(*p)) return false;
  // A request's name follows, or nothing: "..." or ". . ." is prose.
  const char* q = p + 1;
  while (q < end && (*q == ' ' || *q == '\t')) q++;
  if (q == end || *q == '\n' || *q == '\r' || *q == '\\') return true;
  unsigned char c = static_cast<unsigned char>(*q);
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

RoffScan roff_description(const char* text, size_t length, bool whole, std::string* description) {
  NameScan s;
  const char* p = text;
  const char* end = text + length;
  while (p < end && !s.ended) {
    const char* nl = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!nl && !whole) return RoffScan::more;
    const char* stop = nl ? nl : end;
    scan_line(&s, p, stop);
    p = nl ? nl + 1 : end;
  }
  if (!s.ended && !whole) return RoffScan::more;
  return finish(s, description);
}
