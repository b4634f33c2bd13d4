// Records in a scratch file: each a 4-byte size and its bytes, on a 4-byte
// bound, in blocks that one writer fills; a size of 0 ends a block's records.
#include "spill.h"

#include <string.h>

#include <algorithm>
#include <cstdint>

#include "files.h"
#include "output.h"
#include "temporary_file.h"

namespace {

const size_t kHeader = sizeof(uint32_t);
const size_t kReadAhead = 64 << 10;  // what a walk through the records reads at once
const size_t kFirstLook = 256;       // what is read of a record at first: most are smaller

size_t rounded(size_t size, size_t to) { return (size + to - 1) / to * to; }

// Places a run of whole blocks: in the file, or held where it cannot go there.
void place(Spill* spill, std::string* run) {
  unsigned long long at;
  {
    std::lock_guard<std::mutex> lock(spill->mutex);
    at = spill->end;
    spill->end += run->size();
  }
  if (spill->fd >= 0 && write_at(spill->fd, run->data(), run->size(), at) == 0) return;
  std::lock_guard<std::mutex> lock(spill->mutex);
  spill->held[at] = std::move(*run);
}

// `size` bytes at `at`, from the file or the blocks held.
void read_placed(const Spill& spill, unsigned long long at, char* out, size_t size) {
  while (size > 0) {
    auto next = spill.held.upper_bound(at);
    if (next != spill.held.begin()) {
      auto held = std::prev(next);
      unsigned long long held_end = held->first + held->second.size();
      if (at < held_end) {
        size_t n = static_cast<size_t>(std::min<unsigned long long>(size, held_end - at));
        memcpy(out, held->second.data() + (at - held->first), n);
        at += n, out += n, size -= n;
        continue;
      }
    }
    unsigned long long file_end = next == spill.held.end() ? spill.end : next->first;
    size_t n = static_cast<size_t>(std::min<unsigned long long>(size, file_end - at));
    if (n == 0 || spill.fd < 0 || read_at(spill.fd, out, n, at) != static_cast<long>(n))
      fatal("scratch file", "read error");
    at += n, out += n, size -= n;
  }
}

uint32_t size_at(const char* bytes) {
  uint32_t size;
  memcpy(&size, bytes, kHeader);
  return size;
}

}  // namespace

void open_spill(Spill* spill) { spill->fd = open_scratch_file(); }

void close_spill(Spill* spill) {
  if (spill->fd >= 0) close_fd(spill->fd);
  spill->fd = -1;
  spill->held.clear();
  spill->end = 0;
}

void spill_record(Spill* spill, SpillWriter* writer, const char* record, size_t size) {
  std::string& block = writer->block;
  size_t needed = rounded(kHeader + size, kHeader);
  if (!block.empty() && block.size() + needed > kSpillBlock) spill_flush(spill, writer);
  uint32_t header = static_cast<uint32_t>(size);
  block.append(reinterpret_cast<const char*>(&header), kHeader);
  block.append(record, size);
  block.resize(rounded(block.size(), kHeader), '\0');
}

void spill_flush(Spill* spill, SpillWriter* writer) {
  std::string& block = writer->block;
  if (block.empty()) return;
  block.resize(rounded(block.size(), kSpillBlock), '\0');
  place(spill, &block);
  block.clear();
}

bool next_spilled(const Spill& spill, SpillReader* reader, const char** record, size_t* size,
                  unsigned long long* at) {
  // Whether `n` bytes from `from` are in the window; read there when not.
  auto have = [&](unsigned long long from, size_t n) {
    if (from >= reader->window_at && from + n <= reader->window_at + reader->window.size())
      return;
    size_t length = static_cast<size_t>(
        std::min<unsigned long long>(std::max(n, kReadAhead), spill.end - from));
    reader->window.resize(length);
    read_placed(spill, from, &reader->window[0], length);
    reader->window_at = from;
  };
  while (reader->at < spill.end) {
    have(reader->at, kHeader);
    uint32_t length = size_at(reader->window.data() + (reader->at - reader->window_at));
    if (length == 0) {  // the rest of the block is empty
      reader->at = (reader->at / kSpillBlock + 1) * kSpillBlock;
      continue;
    }
    have(reader->at, kHeader + length);
    *record = reader->window.data() + (reader->at - reader->window_at) + kHeader;
    *size = length;
    *at = reader->at;
    reader->at += rounded(kHeader + length, kHeader);
    return true;
  }
  return false;
}

void read_spilled(const Spill& spill, unsigned long long at, std::string* record) {
  size_t look = static_cast<size_t>(std::min<unsigned long long>(kFirstLook, spill.end - at));
  record->resize(look);
  read_placed(spill, at, &(*record)[0], look);
  size_t length = size_at(record->data());
  if (kHeader + length > look) {
    record->resize(kHeader + length);
    read_placed(spill, at + look, &(*record)[look], kHeader + length - look);
  }
  record->erase(0, kHeader);
  record->resize(length);
}
