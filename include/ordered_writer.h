// Work done in batches on a pool of threads, its output written in batch
// order whichever thread ends first, so that the bytes never depend on the
// number of threads.
#ifndef HVIEW_ORDERED_WRITER_H
#define HVIEW_ORDERED_WRITER_H

#include <cstddef>
#include <functional>
#include <string>

struct OrderedWriter;

/// One batch's output, held until the batches before it are out.
struct BatchOutput {
  OrderedWriter* writer;
  size_t index;
  std::string text;    ///< for standard output
  std::string errors;  ///< for standard error, after the batch's text
};

/// Appends to the batch's text. Once much is held it is written as soon as
/// the batch's turn comes, so that a batch with much output streams rather
/// than growing without bound.
void batch_write(BatchOutput* out, const char* data, size_t size);
void batch_write(BatchOutput* out, const std::string& text);

/// Runs `work` for batches 0 to `batches` - 1 on up to `threads` threads
/// (each with its own `worker` number below `threads`), handing out batches
/// no further than a window ahead of the one being written, and writes each
/// batch's output through the output unit in batch order.
void run_in_order(size_t batches, size_t threads,
                  const std::function<void(size_t batch, size_t worker, BatchOutput* out)>& work);

/// The threads a run of the pool takes: one a processor, at most 16.
size_t pool_threads();

/// The threads for work that opens a file an item: pool_threads(), but no
/// more than the kernel's lock on the process's table of open files serves
/// before the threads mostly wait for it.
size_t file_threads();

/// run_in_order on file_threads() threads over `count` items (each opens a
/// file: a document to read), `one` run for each, in batches small enough
/// that every thread gets several but of at most `most` items, so that a
/// cheap item does not pass the turn on more often than it works.
void run_items_in_order(size_t count, size_t most,
                        const std::function<void(size_t item, BatchOutput* out)>& one);

/// As run_in_order, for batches that become known as the run goes. A thread
/// that finds few batches waiting calls `more`, which makes more known: it
/// sets `*known` to the count of batches known so far (batches 0 to
/// `*known` - 1, numbered in output order) and returns whether it found any
/// to add; once a call has found none, no thread calls it again. The other
/// threads go on meanwhile with the batches known. A few threads (always the
/// same few) may be in `more` at once, so it must be safe to call so.
void run_in_order_as_known(size_t threads, const std::function<bool(size_t* known)>& more,
                           const std::function<void(size_t batch, size_t worker, BatchOutput* out)>& work);

/// Makes batches known to the pool as they are found: the count known so far.
using PublishBatches = std::function<void(size_t known)>;

/// As run_in_order, for batches that one thread finds one after another
/// while the others work: `find` runs once, on one of the threads, and hands
/// `publish` the count of batches known so far (batches 0 to that count - 1,
/// numbered in output order) whenever it has found more; once it returns,
/// none are added, and its thread works on the batches too.
void run_in_order_as_found(size_t threads, const std::function<void(const PublishBatches&)>& find,
                           const std::function<void(size_t batch, size_t worker, BatchOutput* out)>& work);

#endif  // HVIEW_ORDERED_WRITER_H
