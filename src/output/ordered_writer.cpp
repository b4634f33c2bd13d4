// Batches on a pool of threads, their output written in order.
#include "ordered_writer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "environment.h"
#include "output.h"

// The batches known and handed out, the output of those that ended before
// their turn, and whose turn it is. Threads meet here once a batch rather
// than once a document.
struct OrderedWriter {
  std::mutex mutex;
  std::condition_variable turn;   // `next` moved on
  std::condition_variable known;  // more batches known, or a thread out of `more`
  size_t next = 0;                // the batch whose output goes out now
  int waiting = 0;                // threads waiting for `next` to move
  int idle = 0;                   // threads waiting for batches to be known
  size_t handed_out = 0;
  size_t known_batches = 0;
  bool exhausted = false;  // `more` found nothing left to make known
  size_t finders = 0;      // threads in `more`
  // Batches handed out ahead of the one being written; the output held for
  // batch i is in slot i % window, which no other batch handed out shares.
  size_t window = 1;
  size_t held = 0;  // bytes of output held in the slots
  std::vector<std::string> out, err;
  std::vector<char> finished;
};

namespace {

const size_t kHeldOutput = 256 << 10;  // output held before it waits its turn
// Output of ended batches held for their turn, beyond which no more batches
// are handed out than one a thread.
const size_t kMostHeld = 4 << 20;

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
    w.held += o->text.size() + o->errors.size();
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
    w.held -= w.out[slot].size() + w.err[slot].size();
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

namespace {

void run_pool(OrderedWriter& w, size_t threads, const std::function<bool(size_t* known)>& more,
              const std::function<void(size_t batch, size_t worker, BatchOutput* out)>& work) {
  // Far enough ahead that a thread held up (by a large document, or by the
  // machine's other work) does not stop the others soon.
  w.window = 64 * threads;
  w.out.resize(w.window);
  w.err.resize(w.window);
  w.finished.resize(w.window);
  // Fewer batches waiting than this, and a thread goes to find more while
  // the others go on with what is waiting; a few may look at once, so that
  // finding keeps up with the rest.
  const size_t low = 8 * threads;
  const size_t most_finders = std::max<size_t>(1, threads / 4);
  auto worker = [&](size_t number) {
    std::unique_lock<std::mutex> lock(w.mutex);
    for (;;) {
      // The finders are always the same few threads: what finding takes
      // stays in their memory rather than in every thread's.
      if (number < most_finders && !w.exhausted && w.finders < most_finders &&
          w.known_batches - w.handed_out < low) {
        w.finders++;
        size_t known = w.known_batches;
        lock.unlock();
        bool found = more(&known);
        lock.lock();
        // Finders end in any order: the count known only grows.
        w.known_batches = std::max(w.known_batches, known);
        if (!found) w.exhausted = true;
        w.finders--;
        if (w.idle > 0) w.known.notify_all();
        continue;
      }
      if (w.handed_out < w.known_batches) {
        size_t index = w.handed_out++;
        // No further than a window ahead of the output, and with much
        // output held no further than a batch a thread, so that finished
        // output waiting for its turn stays bounded.
        auto may_start = [&] {
          return index < w.next + w.window && (w.held <= kMostHeld || index < w.next + threads);
        };
        if (!may_start()) {
          w.waiting++;
          w.turn.wait(lock, may_start);
          w.waiting--;
        }
        lock.unlock();
        BatchOutput out{&w, index, {}, {}};
        work(index, number, &out);
        finish_batch(&out);
        lock.lock();
        continue;
      }
      if (w.exhausted && w.finders == 0) return;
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

}  // namespace

void run_in_order_as_known(size_t threads, const std::function<bool(size_t* known)>& more,
                           const std::function<void(size_t batch, size_t worker, BatchOutput* out)>& work) {
  OrderedWriter w;
  run_pool(w, std::max<size_t>(threads, 1), more, work);
}

void run_in_order_as_found(size_t threads, const std::function<void(const PublishBatches&)>& find,
                           const std::function<void(size_t batch, size_t worker, BatchOutput* out)>& work) {
  OrderedWriter w;
  size_t found = 0;  // the finder's own count
  // One idle thread woken for each batch made known, not all of them: the
  // finder makes its batches one at a time, and waking every idle thread
  // for each costs the finder, whom the rest wait for, a wake-up a thread
  // while all but one find nothing and sleep again.
  PublishBatches publish = [&w, &found](size_t known) {
    found = known;
    std::lock_guard<std::mutex> lock(w.mutex);
    size_t added = known - std::min(known, w.known_batches);
    w.known_batches = std::max(w.known_batches, known);
    if (added >= static_cast<size_t>(w.idle)) {
      w.known.notify_all();
    } else {
      for (size_t i = 0; i < added; i++) w.known.notify_one();
    }
  };
  std::atomic<bool> given{false};
  // The first thread to look for batches finds them all; any other finds
  // none, which stops no thread while the finder goes on.
  run_pool(w, std::max<size_t>(threads, 1),
           [&](size_t* known) {
             if (given.exchange(true)) return false;
             find(publish);
             *known = found;
             return true;
           },
           work);
}

void run_in_order(size_t batches, size_t threads,
                  const std::function<void(size_t batch, size_t worker, BatchOutput* out)>& work) {
  threads = std::max<size_t>(1, std::min(threads, batches));
  std::atomic<bool> given{false};
  run_in_order_as_known(
      threads,
      [batches, &given](size_t* known) {
        if (given.exchange(true)) return false;
        *known = batches;
        return true;
      },
      work);
}

size_t pool_threads() {
  const int kMostThreads = 16;
  return static_cast<size_t>(std::min(processor_count(), kMostThreads));
}

size_t file_threads() {
  // Every open and close of the process takes the kernel's one lock on its
  // table of open files, and beyond this many threads that each open a
  // file, read a little and close it, they spend more time waiting for one
  // another there than they save. On 15 processors, over 100,000 documents:
  // the search 206 ms on 15 threads, 169 on 8; the ranked search 331 and
  // 215; the descriptions of 18,000 manual pages about 40 ms and 32.
  const size_t kMostFileThreads = 8;
  return std::min(pool_threads(), kMostFileThreads);
}

void run_items_in_order(size_t count, size_t most,
                        const std::function<void(size_t item, BatchOutput* out)>& one) {
  size_t threads = file_threads();
  size_t batch_size = std::max<size_t>(1, std::min(most, count / (threads * 8)));
  size_t batches = (count + batch_size - 1) / batch_size;
  run_in_order(batches, threads, [&](size_t batch, size_t, BatchOutput* out) {
    size_t last = std::min(batch * batch_size + batch_size, count);
    for (size_t i = batch * batch_size; i < last; i++) one(i, out);
  });
}
