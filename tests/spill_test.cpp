// The spill: records written by several threads at once, read back in turn
// and by where they stand, from a scratch file or held in memory.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "spill.h"

namespace {

// Record `i` of thread `thread`: its own bytes, of sizes from one byte to
// past a block, some filling a block to its last byte with their size.
std::string record_of(int thread, int i) {
  size_t sizes[] = {1, 3, 100, kSpillBlock - 4, kSpillBlock + 5000, 57};
  std::string record(sizes[i % 6], static_cast<char>('a' + i % 26));
  record[0] = static_cast<char>(thread);
  return record + std::to_string(i);
}

TEST(Spill, EveryRecordBackWholeInTurnAndByPlace) {
  for (bool file : {true, false}) {
    SCOPED_TRACE(file ? "in a scratch file" : "held in memory");
    Spill spill;
    if (file) open_spill(&spill);
    ASSERT_EQ(spill.fd >= 0, file);
    const int kThreads = 4, kRecords = 60;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; thread++)
      threads.emplace_back([&spill, thread] {
        SpillWriter writer;
        for (int i = 0; i < kRecords; i++) {
          std::string record = record_of(thread, i);
          spill_record(&spill, &writer, record.data(), record.size());
        }
        spill_flush(&spill, &writer);
      });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(spill.held.empty(), file);

    std::set<std::string> expected, seen;
    for (int thread = 0; thread < kThreads; thread++)
      for (int i = 0; i < kRecords; i++) expected.insert(record_of(thread, i));
    std::vector<std::pair<unsigned long long, std::string>> placed;
    SpillReader reader;
    const char* record;
    size_t size;
    unsigned long long at;
    while (next_spilled(spill, &reader, &record, &size, &at)) {
      placed.push_back({at, std::string(record, size)});
      EXPECT_TRUE(seen.insert(placed.back().second).second) << "twice: record at " << at;
    }
    EXPECT_EQ(seen, expected);
    std::string again;
    for (const auto& p : placed) {
      read_spilled(spill, p.first, &again);
      ASSERT_EQ(again, p.second) << "the record at " << p.first;
    }
    close_spill(&spill);
  }
}

}  // namespace
