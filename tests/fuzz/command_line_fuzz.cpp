// parse_args on arbitrary argument vectors, and the section path on arbitrary
// texts. fatal ends a case here instead of the process.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "arena.h"
#include "command_line.h"
#include "output.h"
#include "section_list.h"

namespace {

struct Ended {};

void end_case(const char*, const char* message) {
  if (!message || !*message) abort();  // every failure says what it is
  throw Ended();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fatal_hook = end_case;
  int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);  // the usage text is not the fuzzer's output
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // What the last case took from the arena goes back, so that a campaign of
  // millions of cases runs in the memory of one.
  arena_release();
  FuzzedDataProvider in(data, size);
  static char name[] = "hview.exe";
  strcpy(name, "hview.exe");
  prog_name = name;

  if (in.ConsumeBool()) {
    std::string text = in.ConsumeRemainingBytesAsString();
    // Only entries without wildcards: those are the split alone, and never
    // read a directory of the machine the fuzzer runs on.
    for (char& c : text)
      if (strchr("*?[]", c)) c = ';';
    SectionList sections = build_section_list(text.c_str());
    for (int i = 0; i < sections.count; i++)
      if (!sections.dirs[i][0] || strpbrk(sections.dirs[i], "; ")) abort();
    return 0;
  }

  std::vector<std::string> args;
  while (in.remaining_bytes() > 0 && args.size() < 64) args.push_back(in.ConsumeRandomLengthString(32));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  try {
    RunOptions o = parse_args(static_cast<int>(args.size()), argv.data());
    // A job that ends the parsing leaves the rest of the line unread.
    if (o.early != EarlyJob::none) return 0;
    if (o.section < 0) abort();
    // Every run has a job: a listing, a document, or one with an output of
    // its own (-b, -k or -o, -d, -f), as parse_args lets it go without a name.
    if (!o.list && !o.name && !o.bare && !o.phrase && !o.describe && !o.words) abort();
    if ((o.phrase && !*o.phrase) || (o.words && !*o.words)) abort();
    // One job: a phrase and a question never come together.
    if (o.phrase && o.words) abort();
    if (o.line <= 0) abort();
  } catch (const Ended&) {
  }
  return 0;
}
