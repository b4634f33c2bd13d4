// Records that a pass over a large tree finds and need not hold in memory:
// written by several threads at once into a scratch file of the run's own,
// read back in turn once the pass is over, or one by one where they stand,
// as sort(1) keeps what it cannot hold. Where no scratch file can be had, or
// a write to it fails, the records are held in memory instead, at the same
// places: the reader sees no difference.
#ifndef HVIEW_SPILL_H
#define HVIEW_SPILL_H

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/// Records are written in blocks of this many bytes (a record larger than
/// one takes a run of them), and placed on 8-byte bounds.
constexpr size_t kSpillBlock = 32 << 10;

/// Where the records go: open_spill before any is written, close_spill
/// after the last is read.
struct Spill {
  int fd = -1;
  std::mutex mutex;  // over `end` and `held`
  unsigned long long end = 0;  ///< the bytes placed so far
  /// The blocks not in the file, by where they stand.
  std::map<unsigned long long, std::string> held;
};
void open_spill(Spill* spill);
void close_spill(Spill* spill);

/// What one thread writes: its records gather here until a block is full.
struct SpillWriter {
  std::string block;
};

/// Adds a record of `size` bytes (more than 0), to be read back whole.
void spill_record(Spill* spill, SpillWriter* writer, const char* record, size_t size);
/// Places what the writer still gathers; it may be used again.
void spill_flush(Spill* spill, SpillWriter* writer);

/// A walk through every record placed, in the order they stand.
struct SpillReader {
  unsigned long long at = 0;  ///< where the next record stands
  std::string window;         // bytes from window_at on
  unsigned long long window_at = 0;
};
/// The next record: its bytes, its size and where it stands (for
/// read_spilled); false after the last.
bool next_spilled(const Spill& spill, SpillReader* reader, const char** record, size_t* size,
                  unsigned long long* at);

/// The record that stands at `at`, into `record`.
void read_spilled(const Spill& spill, unsigned long long at, std::string* record);

#endif  // HVIEW_SPILL_H
