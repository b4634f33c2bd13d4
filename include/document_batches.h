// The documents of the sections a search goes through, in the listing's
// order, cut into batches that run on the ordered writer's pool of threads
// while the directory passes go on: the full-text search and the ranked
// search in words both walk their documents so.
#ifndef HVIEW_DOCUMENT_BATCHES_H
#define HVIEW_DOCUMENT_BATCHES_H

#include <cstddef>
#include <functional>

#include "ordered_writer.h"
#include "section_documents.h"
#include "section_list.h"

/// One document of the walk, as the work on it sees it.
struct BatchDocument {
  const ListedDocument* document;
  int section;   ///< its section's number, 1 for the first
  size_t order;  ///< its place in the listing's order across the sections walked, from 0
  /// Its section's directory, held while the section's documents are
  /// worked on, in which the document's file opens by its name alone.
  const HeldDirectory* directory;
};

/// What a walk goes through and how.
struct DocumentWalk {
  const SectionList* sections = nullptr;
  int section = 0;  ///< one section (> 0), or all
  const char* pattern = nullptr;
  size_t suffix_length = 0;
  bool bare = false;  ///< as for listed_section
  size_t threads = 1;
};

/// Runs `one` on each document of the walk, each batch of documents on one
/// of `walk.threads` threads (`worker` below that count), the batches' output
/// written in the listing's order whatever thread ends first. A thread that
/// finds few documents waiting lists the next section while the others
/// work, so that no directory pass holds up the start.
void walk_documents_in_batches(
    const DocumentWalk& walk,
    const std::function<void(const BatchDocument& document, size_t worker, BatchOutput* out)>& one);

#endif  // HVIEW_DOCUMENT_BATCHES_H
