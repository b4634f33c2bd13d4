// Showing a document through the pager named by the template.
#include "pager.h"

#include <ctype.h>
#include <string.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "files.h"
#include "output.h"
#include "pager_file.h"
#include "programs.h"
#include "util.h"

std::vector<std::string> pager_words(const char* pager_template, const char* path,
                                     const char* line, const char* search) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool path_given = false;
  for (const char* p = pager_template; *p; p++) {
    char c = *p;
    if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
      continue;
    }
    in_word = true;
    if ((c == '%' || c == '^') && (p[1] == 'f' || p[1] == 'F')) {
      // The path stays inside its word whatever it holds, so that a file
      // name with blanks can never turn into further arguments.
      word += path;
      path_given = true;
      p++;
    } else if ((c == '%' || c == '^') && (p[1] == 'l' || p[1] == 'L')) {
      word += line;
      p++;
    } else if ((c == '%' || c == '^') && (p[1] == 'p' || p[1] == 'P')) {
      word += search;
      p++;
    } else {
      word += c;
    }
  }
  if (in_word) words.push_back(word);
  if (!path_given && !words.empty()) words.push_back(path);
  return words;
}

// The phrase as less's pattern matches it: a letter in either case, the
// characters its patterns or its searches take as special in brackets or
// escaped, so that no byte of it is taken for anything but itself.
static std::string less_pattern(const char* phrase) {
  std::string pattern;
  for (const char* p = phrase; *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 'a' && c <= 'z') {
      pattern += '[';
      pattern += static_cast<char>(c - 'a' + 'A');
      pattern += static_cast<char>(c);
      pattern += ']';
    } else if (c >= 'A' && c <= 'Z') {
      pattern += '[';
      pattern += static_cast<char>(c);
      pattern += static_cast<char>(c - 'A' + 'a');
      pattern += ']';
    } else if (c == '^' || c == '\\') {
      // Neither stands alone in brackets.
      pattern += '\\';
      pattern += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      // Typed into less's command line a control would edit it; the class
      // is the nearest that holds none.
      pattern += "[[:cntrl:]]";
    } else if (c < 0x80 && !isalnum(c) && c != ' ' && c != ']') {
      // Brackets also keep a leading "!", "*" or "@" from being read as a
      // search modifier.
      pattern += '[';
      pattern += static_cast<char>(c);
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

// --use-backslash lets a "$" stand in an option string (it would end it)
// and makes a backslash there take the next byte as it stands.
static const char kUseBackslash[] = "--use-backslash";

// The options that highlight what `pattern` matches where the pager stands.
static std::string less_search_for(const std::string& pattern) {
  // ^K: highlight where the pager stands, without moving from the start line.
  std::string search = std::string(kUseBackslash) + " +/\x0b";
  for (char c : pattern) {
    if (c == '\\' || c == '$') search += '\\';
    search += c;
  }
  return search;
}

std::string less_search(const char* phrase) {
  return phrase ? less_search_for(less_pattern(phrase)) : kUseBackslash;
}

std::string less_search_any(const std::vector<std::string>& words) {
  if (words.empty()) return kUseBackslash;
  std::string pattern;
  for (const std::string& word : words) {
    if (!pattern.empty()) pattern += '|';
    // Where a word of the text begins, as the ranked search matches it.
    pattern += "\\b" + less_pattern(word.c_str());
  }
  return less_search_for(pattern);
}

// The pager's words for the file handed to it, shown first under -v, with
// the verbose pause after them.
static std::vector<std::string> pager_command(const char* pager_template,
                                              const std::string& handed, long line,
                                              const std::string& search, bool verbose) {
  // A relative path that begins with "-" or "+" would be read by the pager
  // as an option (view runs a "+" argument as a command).
  std::string given =
      handed[0] == '-' || handed[0] == '+' ? std::string("./") + handed : handed;
  std::vector<std::string> words = pager_words(pager_template, given.c_str(),
                                              std::to_string(line).c_str(),
                                              search.c_str());
  // The pager runs on the terminal: the command is shown as a terminal
  // shows text.
  if (verbose && !words.empty()) {
    xputs("Command to execute : ");
    for (const std::string& word : words) {
      xputs(terminal_safe(word.c_str()).c_str());
      xputs(" ");
    }
    xputs("\n");
    verbose_pause(true);
  }
  flush_output();
  return words;
}

[[noreturn]] static void pager_failed(const char* pager_template, int error) {
  // An empty template names nothing: the message names the program, as one
  // without a subject does.
  const char* who = *pager_template ? pager_template : nullptr;
  if (error == ENOENT || error == ENOTDIR) fatal(who, "pager not found");
  std::string message = std::string("pager could not be started: ") + strerror(error);
  fatal(who, message.c_str());
}

void run_pager(const char* pager_template, const PagerFile& file, long line,
               const std::string& search, bool verbose) {
  std::vector<std::string> words = pager_command(pager_template, file.path, line, search, verbose);
  int error = ENOENT;
  if (file.temp.path.empty()) pager_failed(pager_template, run_in_place(words));
  // A private file is removed after the pager, so hview waits for it.
  int status = run_and_wait(words, &error);
  release_pager_file(file);
  if (status < 0) pager_failed(pager_template, error);
  std::_Exit(status);
}

int show_in_pager(const char* pager_template, const PagerFile& file, long line,
                  const std::string& search, bool verbose) {
  std::vector<std::string> words = pager_command(pager_template, file.path, line, search, verbose);
  int error = ENOENT;
  int status = run_and_wait(words, &error);
  release_pager_file(file);
  if (status < 0) pager_failed(pager_template, error);
  return status;
}
