// The walk through several documents: the pager for each in turn, one key
// between them. The last runs in place of hview, as a single document does.
#include "document_walk.h"

#include <string>
#include <vector>

#include "output.h"
#include "pager.h"
#include "terminal.h"

namespace {

enum class Answer { view, skip, quit };

// The prompt before a document: `left` counts it and those after it; the
// line is shown when a phrase found it (positive).
std::string walk_prompt(const std::string& path, long line, size_t left) {
  std::string prompt = "Next: " + terminal_safe(path.c_str());
  if (line > 0) prompt += " at line " + std::to_string(line);
  prompt += "; " + std::to_string(left) + (left == 1 ? " document" : " documents") +
            " left. View? [Enter/y: view, n: skip, q: quit] ";
  return prompt;
}

// One key, read as the verbose pause reads it; any other key rings the bell
// and is passed over.
Answer ask(const std::string& prompt) {
  xputs(prompt.c_str());
  flush_output();
  for (;;) {
    int key = wait_key();
    Answer answer;
    if (key == kKeyAfterStop) {
      // Continued after a stop: the shell has written over the prompt.
      xputs(prompt.c_str());
      flush_output();
      continue;
    }
    if (key == '\n' || key == '\r' || key == 'y' || key == 'Y')
      answer = Answer::view;
    else if (key == 'n' || key == 'N')
      answer = Answer::skip;
    else if (key == 'q' || key == 'Q' || key < 0)
      answer = Answer::quit;
    else {
      xputs("\a");  // a key that means nothing here
      flush_output();
      continue;
    }
    xputs("\n");
    flush_output();
    return answer;
  }
}

}  // namespace

void walk_documents(const std::vector<WalkStop>& stops, const StartAt& start, const char* pager,
                    bool verbose) {
  int status = 0;
  std::string search = start.phrase || start.words.empty() ? less_search(start.phrase)
                                                           : less_search_any(start.words);
  for (size_t i = 0; i < stops.size(); i++) {
    const WalkStop& stop = stops[i];
    bool found = stop.line > 0 && start.phrase;
    long line = stop.line;
    // The line of a "+/TEXT" is found when its document comes, so that the
    // message of a phrase not found comes with that document's prompt.
    if (line == 0) line = start_line(stop.path.c_str(), start, &found);
    if (i > 0) {
      Answer answer = ask(walk_prompt(stop.path, found ? line : 0, stops.size() - i));
      if (answer == Answer::quit) finish();
      if (answer == Answer::skip) continue;
    }
    // A document that cannot be shown now (gone, no file, too long) is
    // reported and passed by; the run then fails unless a later pager's
    // status stands.
    PagerFile file;
    std::string who;
    if (const char* error = ready_pager_file(stop.path.c_str(), &file, &who)) {
      put_error(output_text(who.c_str(), stderr_is_terminal()) + " : " + error + "\n");
      status = 1;
      continue;
    }
    if (i + 1 == stops.size()) run_pager(pager, file, line, search, verbose);
    status = show_in_pager(pager, file, line, search, verbose);
  }
  finish_with(status);
}
