// Micro-benchmarks: the matcher, and the sort and column layout of a large
// section.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "driver.h"
#include "listing.h"
#include "sections.h"

namespace {

void BM_WildmatchPlain(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(wildmatch("readme.doc", "README.DOC"));
}
BENCHMARK(BM_WildmatchPlain);

void BM_WildmatchStarred(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(wildmatch("*a*.d?c", "SOMEWHAT_LONGER_NAME.DOC"));
}
BENCHMARK(BM_WildmatchStarred);

void BM_WildmatchSet(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(wildmatch("[^_.]*[0-9][a-c-e]x", "MAN3DX"));
}
BENCHMARK(BM_WildmatchSet);

// The case that takes exponential time without remembered failures.
void BM_WildmatchManyStars(benchmark::State& state) {
  std::string pattern;
  for (int i = 0; i < state.range(0); i++) pattern += "*a";
  pattern += "*b";
  std::string name(255, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(wildmatch(pattern.c_str(), name.c_str()));
}
BENCHMARK(BM_WildmatchManyStars)->Arg(4)->Arg(16)->Arg(64);

// Sorting 100,000 entries and laying them out, with the output discarded.
void BM_SortAndColumns(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::vector<std::string> files;
  for (int i = 0; i < n; i++) files.push_back("DOCUMENT" + std::to_string((i * 7919) % n) + ".DOC");
  int saved = dup(1);
  dup2(open("/dev/null", O_WRONLY), 1);
  open_xprintf();
  suffix_len = 4;
  index_format = "%c%-*s";
  index_last_format = "%c%s\n";
  for (auto _ : state) {
    state.PauseTiming();
    NameNode head = {nullptr, nullptr};
    NameNode* last = &head;
    for (const std::string& f : files) last = add_name(last, f.c_str());
    state.ResumeTiming();
    char** texts = sort_names(head.next, n);
    print_columns(texts, column_layout(texts, n, 0));
    xflush();
    free(texts);
  }
  dup2(saved, 1);
}
BENCHMARK(BM_SortAndColumns)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
