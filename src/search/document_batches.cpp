// The walk over the sections' documents in batches: sections listed as the
// work goes, each section's batches numbered once those of every section
// before it are, so that they keep the listing's order.
#include "document_batches.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace {

const size_t kMostInBatch = 32;  // documents

// One section's documents, kept while any of its batches is still to run.
struct SectionJobs {
  int number = 0;
  std::vector<ListedDocument> documents;
  std::shared_ptr<void> names;  // what holds the documents' texts
  HeldDirectory directory;      // held while any of its documents is to be done
  size_t first_order = 0;       // the order of its first document
  size_t batches_left = 0;
};

// A run of consecutive documents of one section, worked on by one thread.
struct Batch {
  SectionJobs* section;
  size_t first, count;
};

struct Walk {
  const DocumentWalk* walk;
  // What the sections' directory passes have found so far. Several threads
  // may list sections at once. Reached under the lock.
  std::mutex mutex;
  int next_section = 0, last_section = 0;
  int next_numbered = 0;  // the section whose batches are numbered next
  size_t documents_numbered = 0;
  std::map<int, std::unique_ptr<SectionJobs>> listed_early;
  std::deque<std::unique_ptr<SectionJobs>> listed;
  std::deque<Batch> batches;
  FilesTaken taken;  // the files of the sections numbered so far
};

// Lists the next section not yet taken and numbers the batches of every
// section listed whose turn has come; false when no section was left.
bool list_next_section(Walk* w, size_t* known) {
  const DocumentWalk& walk = *w->walk;
  int number;
  {
    std::lock_guard<std::mutex> lock(w->mutex);
    *known = w->batches.size();
    if (w->next_section > w->last_section) return false;
    number = w->next_section++;
  }
  std::unique_ptr<SectionJobs> section(new SectionJobs);
  ListedSection listed =
      listed_section(*walk.sections, number, walk.pattern, walk.suffix_length, walk.bare);
  section->number = number;
  section->documents = std::move(listed.documents);
  section->names = std::move(listed.names);
  if (!section->documents.empty()) hold_directory(&section->directory, listed.directory);
  std::lock_guard<std::mutex> lock(w->mutex);
  w->listed_early[number] = std::move(section);
  for (auto next = w->listed_early.begin();
       next != w->listed_early.end() && next->first == w->next_numbered;
       next = w->listed_early.erase(next)) {
    SectionJobs* jobs = next->second.get();
    // In the sections' order, so that a file met again stays where it came first.
    drop_files_taken(&jobs->documents, &w->taken);
    size_t count = jobs->documents.size();
    jobs->first_order = w->documents_numbered;
    w->documents_numbered += count;
    // Batches small enough that every thread gets several of a section.
    size_t size = std::max<size_t>(1, std::min(kMostInBatch, count / (walk.threads * 4)));
    jobs->batches_left = (count + size - 1) / size;
    if (count == 0) release_directory(&jobs->directory);
    for (size_t first = 0; first < count; first += size)
      w->batches.push_back({jobs, first, std::min(size, count - first)});
    w->listed.push_back(std::move(next->second));
    w->next_numbered++;
  }
  *known = w->batches.size();
  return true;
}

}  // namespace

void walk_documents_in_batches(
    const DocumentWalk& walk,
    const std::function<void(const BatchDocument& document, size_t worker, BatchOutput* out)>& one) {
  Walk w;
  w.walk = &walk;
  SectionRange range = sections_covered(*walk.sections, walk.section);
  w.next_section = range.first;
  w.next_numbered = range.first;
  w.last_section = range.last;
  run_in_order_as_known(
      walk.threads, [&](size_t* known) { return list_next_section(&w, known); },
      [&](size_t index, size_t worker, BatchOutput* out) {
        Batch batch;
        {
          std::lock_guard<std::mutex> lock(w.mutex);
          batch = w.batches[index];
        }
        SectionJobs* jobs = batch.section;
        for (size_t i = batch.first; i < batch.first + batch.count; i++)
          one({&jobs->documents[i], jobs->number, jobs->first_order + i, &jobs->directory}, worker,
              out);
        std::lock_guard<std::mutex> lock(w.mutex);
        // A section worked to its end gives its documents and names back,
        // so that a large tree is never held whole.
        if (--jobs->batches_left == 0) {
          std::vector<ListedDocument>().swap(jobs->documents);
          release_directory(&jobs->directory);
          jobs->names.reset();
        }
      });
}
