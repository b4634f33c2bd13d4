/*
 * Checks how a pager template becomes an argument list and how text to find becomes a less option
 * string. Each table row is compared exactly, so a change in quoting, word order or the default
 * place of the path shows up here. Nothing is started: the results are plain strings and word
 * lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pager.h"

namespace {

using Words = std::vector<std::string>;

// A template that never names the path gets it as its last word, while one without words gives an
// empty list, path included. Unknown codes and a trailing percent stay as typed.
TEST(PagerWords, Templates) {
  const char* path = "D:/DOC/INTRO.DOC";
  const struct {
    const char* tmpl;
    const char* line;
    Words words;
  } cases[] = {
      {"more", "1", {"more", path}},
      {"view %f +%l", "1", {"view", path, "+1"}},
      {"view ^L ^F", "1", {"view", "1", path}},
      {"list +%l", "1", {"list", "+1", path}},
      {"ed %f %f", "1", {"ed", path, path}},
      {"show a%%fb", "1", {"show", std::string("a%") + path + "b"}},
      {"show 50%", "1", {"show", "50%", path}},
      {"less +%l %F", "120", {"less", "+120", path}},
      {"  \tless\t\t-R  ", "1", {"less", "-R", path}},
      {"pg %x ^", "1", {"pg", "%x", "^", path}},
      {"less +%l %p %f", "7", {"less", "+7", "S", path}},
      {"less ^P^p", "7", {"less", "SS", path}},
      {"", "1", {}},
      {" \t ", "1", {}},
  };
  // "S" takes the place of a search string, so "^P^p" must give the single word "SS".
  for (const auto& c : cases) EXPECT_EQ(pager_words(c.tmpl, path, c.line, "S"), c.words) << c.tmpl;
}

// Letters become two-case brackets. Backslashes are doubled because less strips one level under
// --use-backslash: four reach the pattern as two, which match one.
TEST(PagerWords, SearchOfThePhraseAsLessTakesIt) {
  const struct {
    const char* phrase;
    std::string search;
  } cases[] = {
      {nullptr, "--use-backslash"},
      {"Hit 2", "--use-backslash +/\x0b[Hh][Ii][Tt] 2"},
      {"a.b*c[d]", "--use-backslash +/\x0b[Aa][.][Bb][*][Cc][[][Dd]]"},
      {"$x\\y^", "--use-backslash +/\x0b[\\$][Xx]\\\\\\\\[Yy]\\\\^"},
      {"-x", "--use-backslash +/\x0b[-][Xx]"},
      {"!x", "--use-backslash +/\x0b[!][Xx]"},
      {"*x", "--use-backslash +/\x0b[*][Xx]"},
      {"@x", "--use-backslash +/\x0b[@][Xx]"},
      {"(a|b)+?{1}", "--use-backslash +/\x0b[(][Aa][|][Bb][)][+][?][{]1[}]"},
      {"\xc3\xa9\t", "--use-backslash +/\x0b\xc3\xa9[[:cntrl:]]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(less_search(c.phrase), c.search) << (c.phrase ? c.phrase : "(none)");
}

// Words are joined as alternatives, each with its own leading word boundary.
TEST(PagerWords, SearchOfAnyOfTheWordsAsLessTakesIt) {
  const struct {
    std::vector<std::string> words;
    std::string search;
  } cases[] = {
      {{}, "--use-backslash"},
      {{"gz"}, "--use-backslash +/\x0b\\\\b[Gg][Zz]"},
      {{"copy", "file2"}, "--use-backslash +/\x0b\\\\b[Cc][Oo][Pp][Yy]|\\\\b[Ff][Ii][Ll][Ee]2"},
  };
  for (const auto& c : cases) EXPECT_EQ(less_search_any(c.words), c.search) << c.words.size();
}

// Blanks split the template, not the path put into it.
TEST(PagerWords, PathWithBlanksStaysOneWord) {
  const char* path = "./help/a +!rm x.DOC";
  EXPECT_EQ(pager_words("less %f", path, "1", "S"), (Words{"less", path}));
  EXPECT_EQ(pager_words("less", path, "1", "S"), (Words{"less", path}));
  EXPECT_EQ(pager_words("view <%f>", path, "1", "S"), (Words{"view", std::string("<") + path + ">"}));
}

}  // namespace
