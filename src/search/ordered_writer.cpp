// Batches on a pool of threads, their output written in order.
#include "ordered_writer.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "output.h"

// The batches known and handed out, the output of those that ended before
// their turn, and whose turn it is. Threads meet here once a batch rather
// than once a document.
struct OrderedWriter {
  std::mutex mutex;
  std::condition_variable turn;   // `next` moved on
  std::condition_variable known;  // more batches known, or all of them
  size_t next = 0;                // the batch whose output goes out now
  int waiting = 0;                // threads waiting for `next` to move
  int idle = 0;                   // threads waiting for batches to be known
  size_t handed_out = 0;
  size_t known_batches = 0;
  bool all_known = false;
  bool finding = false;  // a thread is finding more batches
  // Batches handed out ahead of the one being written; the output held for
  // batch i is in slot i % window, which no other batch handed out shares.
  size_t window = 1;
  std::vector<std::string> out, err;
  std::vector<char> finished;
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
    size_t slot = o->index % w.window;
    w.out[slot] = std::move(o->text);
    w.err[slot] = std::move(o->errors);
    w.finished[slot] = 1;
    return;
  }
  std::string out = std::move(o->text), err = std::move(o->errors);
  for (;;) {
    lock.unlock();
    write_batch(out, err);
    lock.lock();
    w.next++;
    if (w.waiting > 0) w.turn.notify_all();
    size_t slot = w.next % w.window;
    if (!w.finished[slot]) return;
    w.finished[slot] = 0;
    out = std::move(w.out[slot]);
    err = std::move(w.err[slot]);
    w.out[slot] = std::string();
    w.err[slot] = std::string();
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

void run_in_order_as_known(size_t threads, const std::function<bool(size_t* known)>& more,
                           const std::function<void(size_t batch, size_t worker, BatchOutput* out)>& work) {
  OrderedWriter w;
  threads = std::max<size_t>(threads, 1);
  w.window = 4 * threads;
  w.out.resize(w.window);
  w.err.resize(w.window);
  w.finished.resize(w.window);
  // Fewer batches waiting than this, and a thread goes to find more: the
  // others go on meanwhile with what is waiting.
  const size_t low = 2 * threads;
  auto worker = [&](size_t number) {
    std::unique_lock<std::mutex> lock(w.mutex);
    for (;;) {
      if (!w.all_known && !w.finding && w.known_batches - w.handed_out < low) {
        w.finding = true;
        size_t known = w.known_batches;
        lock.unlock();
        bool more_to_come = more(&known);
        lock.lock();
        w.known_batches = known;
        w.all_known = !more_to_come;
        w.finding = false;
        if (w.idle > 0) w.known.notify_all();
        continue;
      }
      if (w.handed_out < w.known_batches) {
        size_t index = w.handed_out++;
        // No further than a window ahead of the output, so that finished
        // output waiting for its turn stays bounded.
        if (index >= w.window) wait_for(w, lock, index - w.window + 1);
        lock.unlock();
        BatchOutput out{&w, index, {}, {}};
        work(index, number, &out);
        finish_batch(&out);
        lock.lock();
        continue;
      }
      if (w.all_known) return;
      w.idle++;
      w.known.wait(lock);
      w.idle--;
    }
  };
  if (threads == 1) {
    worker(0);
    return;
  }
  std::vector<std::thread> pool;
  for (size_t i = 0; i < threads; i++) pool.emplace_back(worker, i);
  for (std::thread& t : pool) t.join();
}

void run_in_order(size_t batches, size_t threads,
                  const std::function<void(size_t batch, size_t worker, BatchOutput* out)>& work) {
  threads = std::max<size_t>(1, std::min(threads, batches));
  run_in_order_as_known(
      threads,
      [batches](size_t* known) {
        *known = batches;
        return false;
      },
      work);
}
