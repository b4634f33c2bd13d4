// parse_args on arbitrary argument vectors, and the section path on arbitrary
// texts. fatal ends a case here instead of the process.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "driver.h"
#include "sections.h"

namespace {

struct Ended {};

void end_case(const char*, const char* message) {
  if (!message || !*message) abort();  // every failure says what it is
  throw Ended();
}

}  // namespace

// The self-install rewrites the program it runs in; here it only ends the case.
void self_install(const char*) { throw Ended(); }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fatal_hook = end_case;
  int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);  // the usage text is not the fuzzer's output
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  static char name[] = "hview.exe";
  strcpy(name, "hview.exe");
  prog_name = name;
  list_mode = verbose_mode = bare_mode = false;
  search_phrase = nullptr;
  line_no = 1;

  if (in.ConsumeBool()) {
    std::string text = in.ConsumeRemainingBytesAsString();
    // Only entries without wildcards: those are the split alone, and never
    // read a directory of the machine the fuzzer runs on.
    for (char& c : text)
      if (strchr("*?[]", c)) c = ';';
    char** sections;
    int n = build_section_list(text.c_str(), &sections);
    for (int i = 0; i < n; i++)
      if (!sections[i][0] || strpbrk(sections[i], "; ")) abort();
    return 0;
  }

  std::vector<std::string> args;
  while (in.remaining_bytes() > 0 && args.size() < 64) args.push_back(in.ConsumeRandomLengthString(32));
  std::vector<char*> argv;
  // The help and the version line end the process with status 0, which
  // would end the fuzzer too: they are left out.
  for (std::string& a : args) {
    if (strcmp(a.c_str(), "--help") == 0 || strcmp(a.c_str(), "--version") == 0) a = "--x";
    if (a[0] == '-')
      for (char& c : a)
        if (c == 'h' || c == 'H') c = 'x';
  }
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  const char* doc = nullptr;
  try {
    int16_t section = parse_args(static_cast<int>(args.size()), argv.data(), &doc);
    if (section < 0) abort();
    if (!list_mode && !doc && !bare_mode && !search_phrase) abort();
    if (search_phrase && !*search_phrase) abort();
    if (line_no <= 0) abort();
  } catch (const Ended&) {
  }
  return 0;
}
