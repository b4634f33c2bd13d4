// The section path as the listing shows it: which sections, in which order.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

// Headers only: every section shows with its count in verbose mode.
std::string headers(const std::string& out) {
  // Each search starts at the line break before a header, which at + 1 skips, while the length end
  // - at keeps the header's own line break. The next search resumes on that closing break, not
  // after it, because it may also be the one that opens the next header.
  std::string h;
  size_t at = 0;
  while ((at = out.find("\n[SECTION", at)) != std::string::npos) {
    size_t end = out.find('\n', at + 1);
    h += out.substr(at + 1, end - at);
    at = end;
  }
  return h;
}

TEST(SectionList, EntriesInOrder) {
  TempDir t;
  t.write("man/man2/X.DOC");
  t.write("man/man1/X.DOC");
  // A plain file matched by a wildcard becomes a section too, with 0 documents.
  t.write("man/README");
  t.mkdir("man/_old");
  t.mkdir("man/.hidden");
  t.write("A/X.DOC");
  // Matches are sorted within their own entry only, by bytes, so README precedes man1. A plain
  // entry stays even when it is missing or repeated, while a wildcard entry without matches adds
  // nothing and takes no number: in "man/X*;B", B is section 1.
  const struct {
    std::string path, headers;
  } cases[] = {
      {"man/*", "[SECTION 1: README (0)]\n[SECTION 2: man1 (1)]\n[SECTION 3: man2 (1)]\n"},
      {"A;man/m*;B",
       "[SECTION 1: A (1)]\n[SECTION 2: man1 (1)]\n[SECTION 3: man2 (1)]\n[SECTION 4: B (0)]\n"},
      {"man/X*;B", "[SECTION 1: B (0)]\n"},
      {"man/_*", "[SECTION 1: _old (0)]\n"},
      {"man/.*;A", "[SECTION 1: A (1)]\n"},  // names beginning with "." never count
      {"man/man1];A", "[SECTION 1: A (1)]\n"},  // "]" alone makes a wildcard entry
      {"A A;A", "[SECTION 1: A (1)]\n[SECTION 2: A (1)]\n[SECTION 3: A (1)]\n"},
      {"nosuch/*;missing", "[SECTION 1: missing (0)]\n"},
      {"man/[m]an[2-9]", "[SECTION 1: man2 (1)]\n"},
      {"man/MAN?", "[SECTION 1: man1 (1)]\n[SECTION 2: man2 (1)]\n"},
      {t.path + "/man/*1", "[SECTION 1: man1 (1)]\n"},
  };
  for_each_case(cases, [](const auto& c) { return c.path; }, [&](const auto& c) {
    Result out = run_in(t, c.path, {"-v"});
    EXPECT_EQ(headers(out.out), c.headers);
    EXPECT_EQ(out.status, 0);
  });
}

TEST(SectionList, MatcherThroughDirectoryNames) {
  // Rows of the matcher's table whose name can be a directory entry and
  // whose pattern can be the last part of a section path entry.
  const struct {
    const char* pattern;
    const char* name;
    bool taken;
  } cases[] = {
      {"a?c", "AXC", true},      {"ab?", "ab", false},
      {"*c", "ABC", true},       {"*.doc", "FOO.DOC", true}, {"a*c", "ABCD", false},
      {"[A-C]", "b", true},      {"[^a-c]", "D", true},     {"[^a-c]", "B", false},
      {"[]a]", "]", false},      {"[^]a]", "XA]", true},    {"[a-c-e]", "D", true},
      {"[c-a]", "B", false},     {"[-a]", "-", true},       {"[a-]", "-", false},
      {"[Z-a]", "_", false},     {"[+-]x", "+X", true},     {"[+-]x", "5X", false},
      {"*", "_FOO", false},      {"_*", "_FOO", true},      {"[_]*", "_FOO", false},
      {"*_*", "A_B", true},      {"\x83?", "\x83\x41", true},
      {"\x83[A]", "\x83\x61", true},  // a second byte folds like a letter
  };
  for_each_case(cases,
                [&](const auto& c) {
                  // The subtraction gives the row number only while c is the array's own element,
                  // not a copy.
                  return "row " + std::to_string(&c - cases) + ": " + c.pattern + " " + c.name;
                },
                [&](const auto& c) {
                  // The cast matters where char is signed, since bytes from 0x80 up would
                  // otherwise be negative. The return leaves out this row alone.
                  if (static_cast<unsigned char>(c.name[0]) >= 0x80 &&
                      windows_skips(c.pattern, kAnsiCodePage))
                    return;
                  // A new directory for each row leaves the wildcard just one entry to match.
                  TempDir t;
                  t.mkdir(std::string("d/") + c.name);
                  // The plain entry "fallback" is listed whether or not it exists, so a pattern
                  // that misses still gives a valid path with a header to compare.
                  std::string first =
                      headers(run_in(t, std::string("d/") + c.pattern + ";fallback", {"-v"}).out);
                  // After a match the fallback follows as section 2, so only the first header
                  // tells the outcome.
                  first = first.substr(0, first.find('\n'));
                  EXPECT_EQ(first, c.taken ? std::string("[SECTION 1: ") + c.name + " (0)]"
                                           : std::string("[SECTION 1: fallback (0)]"));
                });
}

TEST(SectionList, WildcardEntryWithoutHitsAloneIsWrongFormat) {
  TempDir t;
  Result out = run_in(t, "nosuch/*", {"-l"});
  EXPECT_NE(out.out.find("\nenv HLPPATH : wrong format\n"), std::string::npos);
  EXPECT_EQ(out.status, 1);
}

}  // namespace
