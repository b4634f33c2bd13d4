// Batches on a pool of threads, their output written in order.
#include "ordered_writer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "output.h"

// The output of the batches that ended before their turn, and whose turn it
// is. Threads meet here once a batch rather than once a document.
struct OrderedWriter {
  std::mutex mutex;
  std::condition_variable turn;  // `next` moved on
  size_t next = 0;               // the batch whose output goes out now
  int waiting = 0;               // threads waiting for `next` to move
  std::vector<std::string> out, err;
  std::vector<char> finished;
  std::atomic<size_t> handed_out{0};
  size_t window = 1;  // batches handed out ahead of the one being written
};

namespace {

const size_t kHeldOutput = 256 << 10;  // output held before it waits its turn

void wait_for(OrderedWriter& w, std::unique_lock<std::mutex>& lock, size_t until) {
  if (w.next >= until) return;
  w.waiting++;
  w.turn.wait(lock, [&] { return w.next >= until; });
  w.waiting--;
}

// Writes a batch's text, then its messages, as it ends: a search shows its
// findings as it goes.
void write_batch(const std::string& out, const std::string& err) {
  xwrite(out.data(), out.size());
  flush_output();
  if (!err.empty()) put_error(err);
}

// Writes what is held once all earlier batches are out.
void spill(BatchOutput* o) {
  OrderedWriter& w = *o->writer;
  {
    std::unique_lock<std::mutex> lock(w.mutex);
    wait_for(w, lock, o->index);
  }
  xwrite(o->text.data(), o->text.size());
  o->text.clear();
}

void finish_batch(BatchOutput* o) {
  OrderedWriter& w = *o->writer;
  std::unique_lock<std::mutex> lock(w.mutex);
  if (w.next != o->index) {
    w.out[o->index] = std::move(o->text);
    w.err[o->index] = std::move(o->errors);
    w.finished[o->index] = 1;
    return;
  }
  std::string out = std::move(o->text), err = std::move(o->errors);
  for (;;) {
    lock.unlock();
    write_batch(out, err);
    lock.lock();
    w.next++;
    if (w.waiting > 0) w.turn.notify_all();
    if (w.next >= w.finished.size() || !w.finished[w.next]) return;
    out = std::move(w.out[w.next]);
    err = std::move(w.err[w.next]);
    w.out[w.next] = std::string();
    w.err[w.next] = std::string();
  }
}

}  // namespace

void batch_write(BatchOutput* out, const char* data, size_t size) {
  out->text.append(data, size);
  if (out->text.size() >= kHeldOutput) spill(out);
}

void batch_write(BatchOutput* out, const std::string& text) {
  batch_write(out, text.data(), text.size());
}

void run_in_order(size_t batches, size_t threads,
                  const std::function<void(size_t batch, size_t worker, BatchOutput* out)>& work) {
  OrderedWriter w;
  w.out.resize(batches);
  w.err.resize(batches);
  w.finished.resize(batches);
  w.window = 4 * std::max<size_t>(threads, 1);
  auto worker = [&](size_t number) {
    for (;;) {
      size_t index = w.handed_out++;
      if (index >= batches) return;
      // No further than a window ahead of the output, so that finished
      // output waiting for its turn stays bounded.
      if (index >= w.window) {
        std::unique_lock<std::mutex> lock(w.mutex);
        wait_for(w, lock, index - w.window + 1);
      }
      BatchOutput out{&w, index, {}, {}};
      work(index, number, &out);
      finish_batch(&out);
    }
  };
  threads = std::min(threads, batches);
  if (threads <= 1) {
    worker(0);
    return;
  }
  std::vector<std::thread> pool;
  for (size_t i = 0; i < threads; i++) pool.emplace_back(worker, i);
  for (std::thread& t : pool) t.join();
}
