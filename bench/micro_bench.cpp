// Micro-benchmarks: the matcher, and the sort and column layout of a large
// section.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "arena.h"
#include "document_names.h"
#include "listing.h"
#include "output.h"
#include "section_documents.h"
#include "wildmatch.h"

namespace {

void BM_WildmatchPlain(benchmark::State& state) {
  // DoNotOptimize makes each result count as used, so the compiler can't drop the call being
  // timed.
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
  // No name made only of a's can satisfy this last "*b", so the matcher has to fail after trying
  // the stars; Arg(4) gives "*a*a*a*a*b".
  pattern += "*b";
  std::string name(255, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(wildmatch(pattern.c_str(), name.c_str()));
}
BENCHMARK(BM_WildmatchManyStars)->Arg(4)->Arg(16)->Arg(64);

// Sorting 100,000 entries and laying them out, with the output discarded.
void BM_SortAndColumns(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::vector<std::string> files;
  // 7919 shares no factor with 100000, so each number comes up once, in scattered order: 0, 7919,
  // 15838. The int product would overflow for n above about 271,000.
  for (int i = 0; i < n; i++) files.push_back("DOCUMENT" + std::to_string((i * 7919) % n) + ".DOC");
  int saved = dup(1);
  dup2(open("/dev/null", O_WRONLY), 1);
  ListingStyle style;
  style.suffix_length = 4;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<SectionDocument> documents;
    for (const std::string& f : files) {
      size_t kept = f.size() - style.suffix_length;
      // One block holds the entry text and then the full name, each with its terminator:
      // "DOCUMENT7919.DOC" takes 12 + 1 + 16 + 1 = 30 bytes, its name starting at offset 13.
      char* text = static_cast<char*>(arena_alloc(kept + 1 + f.size() + 1));
      memcpy(lower_copy(text, f.c_str(), kept) + kept + 1, f.c_str(), f.size() + 1);
      documents.push_back({text});
    }
    state.ResumeTiming();
    list_entries(&documents, style);
    // Flushed on each pass, so that no listing is left buffered when descriptor 1 is restored.
    flush_output();
  }
  dup2(saved, 1);
}
BENCHMARK(BM_SortAndColumns)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
