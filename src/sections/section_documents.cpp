// A section's documents, found in one directory pass and put in the
// listing's order.
#include "section_documents.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "arena.h"
#include "document_names.h"
#include "name_list.h"
#include "output.h"
#include "files.h"

namespace {

// Memory for the names of one directory pass, given back with the pass: the
// search goes through many sections and keeps none of them.
class PassMemory {
 public:
  void* get(size_t size) {
    size = (size + alignof(void*) - 1) & ~(alignof(void*) - 1);
    if (size > left_) {
      size_t block = std::max(size, kSmallestBlock);
      blocks_.emplace_back(new char[block]);
      next_ = blocks_.back().get();
      left_ = block;
    }
    char* p = next_;
    next_ += size;
    left_ -= size;
    return p;
  }

 private:
  static constexpr size_t kSmallestBlock = 16 << 10;  // one that holds many names
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  size_t left_ = 0;
};

char* take(PassMemory* memory, size_t size) {
  return static_cast<char*>(memory ? memory->get(size) : arena_alloc(size));
}

// What a pass keeps of each document, and where.
struct PassKeeps {
  PassMemory* memory;
  size_t suffix_length;
  bool files;
};

// The document read from `file`, whose first `kept` bytes name it: its text,
// and behind it the file's name, identity and number among the files the
// pass met, if the pass keeps them.
SectionDocument document_of(const PassKeeps& keeps, const char* file, size_t kept,
                            const FileIdentity& identity, unsigned met) {
  size_t length = entry_length(kept, keeps.suffix_length);
  size_t file_size = keeps.files ? strlen(file) + 1 : 1;
  size_t behind = keeps.files ? sizeof identity + sizeof met : 0;
  char* text = take(keeps.memory, length + 1 + file_size + behind);
  lower_copy(text, file, length);
  memcpy(text + length + 1, keeps.files ? file : "", file_size);
  if (keeps.files) {
    memcpy(text + length + 1 + file_size, &identity, sizeof identity);
    memcpy(text + length + 1 + file_size + sizeof identity, &met, sizeof met);
  }
  return {text};
}

// A file in compressed form: its name, the length of the name without the
// compression extension, which file it is, and its number among those met.
struct CompressedFile {
  const char* name;
  size_t kept;
  FileIdentity identity;
  unsigned met;
};

// Adds the documents stored only compressed: of the files that give one entry
// text, the one whose name sorts first.
void add_compressed(std::vector<CompressedFile>* compressed, const PassKeeps& keeps,
                    std::vector<SectionDocument>* documents) {
  std::sort(compressed->begin(), compressed->end(), [](const auto& a, const auto& b) {
    return compare_names(a.name, b.name) < 0;
  });
  std::unordered_set<std::string> texts;
  for (const SectionDocument& d : *documents) texts.insert(d.text);
  for (const CompressedFile& file : *compressed) {
    if (!texts.insert(entry_text(file.name, file.kept, keeps.suffix_length)).second) continue;
    documents->push_back(document_of(keeps, file.name, file.kept, file.identity, file.met));
  }
}

// What is kept behind a document's file name: its identity, then the
// number under which the pass met it.
FileIdentity identity_behind(const char* file_end) {
  FileIdentity identity;
  memcpy(&identity, file_end, sizeof identity);
  return identity;
}

unsigned met_behind(const char* file_end) {
  unsigned met;
  memcpy(&met, file_end + sizeof(FileIdentity), sizeof met);
  return met;
}

// The path of `file` in `directory`, whose name takes `file_at` - 1 bytes,
// made in `memory` (the arena where null).
const char* path_in(PassMemory* memory, const char* directory, size_t file_at, const char* file) {
  size_t file_size = strlen(file) + 1;
  char* path = take(memory, file_at + file_size);
  memcpy(path, directory, file_at - 1);
  path[file_at - 1] = path_separator;
  memcpy(path + file_at, file, file_size);
  return path;
}

// `section`'s documents as the listing shows them, with their paths, kept
// in the memory that holds the section's names; with `bare` those that hold
// a control are left out.
std::vector<ListedDocument> listed(const char* directory, SectionDocuments* section, bool bare) {
  sort_listed(&section->documents);
  std::vector<ListedDocument> documents;
  size_t file_at = strlen(directory) + 1;
  // The entry text is the start of the file's name, and no control runs
  // over the separator: the directory checked once and each file's name
  // tell whether a text or a path holds one.
  if (bare && holds_control(directory, file_at - 1)) return documents;
  documents.reserve(section->documents.size());
  PassMemory* memory = static_cast<PassMemory*>(section->names.get());
  for (const SectionDocument& d : section->documents) {
    const char* file = document_file(d);
    size_t file_size = strlen(file) + 1;
    if (bare && holds_control(file, file_size - 1)) continue;
    const char* file_end = file + file_size;
    documents.push_back({d.text, path_in(memory, directory, file_at, file),
                         identity_behind(file_end), file_at, met_behind(file_end)});
  }
  return documents;
}

}  // namespace

// A pass as it goes: the search, what it keeps, and what it has met.
struct SectionPass {
  SectionDocuments found;
  PassKeeps keeps;
  bool hidden_shown = false;
  std::string pattern;
  DirSearch search;
  const char* name = nullptr;  // the search's next name, null at its end
  std::vector<CompressedFile> compressed;
  // The compressed files' names where the pass keeps its names in the
  // arena: they are needed only until the pass ends.
  PassMemory compressed_names;
  unsigned met = 0;
};

std::shared_ptr<SectionPass> start_section_pass(const char* directory, const char* pattern,
                                                size_t suffix_length, NamesIn where,
                                                FileNames files) {
  auto pass = std::make_shared<SectionPass>();
  pass->keeps = {nullptr, suffix_length, files == FileNames::kept};
  if (where == NamesIn::pass) {
    auto memory = std::make_shared<PassMemory>();
    pass->keeps.memory = memory.get();
    pass->found.names = std::move(memory);
  }
  pass->hidden_shown = pattern[0] == '.';
  pass->pattern = pattern;
  std::string search_text =
      std::string(directory) + path_separator + document_search_pattern(pattern);
  if (!dir_first(&pass->search, search_text, kSearchFiles, &pass->name)) pass->name = nullptr;
  return pass;
}

// The name of a compressed file, kept as long as the files the pass met.
const char* compressed_name(SectionPass* pass, const char* name) {
  size_t size = strlen(name) + 1;
  PassMemory* memory = pass->keeps.memory ? pass->keeps.memory : &pass->compressed_names;
  return static_cast<const char*>(memcpy(memory->get(size), name, size));
}

bool section_pass_step(SectionPass* pass, size_t most, std::vector<MetFile>* met) {
  SectionDocuments& s = pass->found;
  for (size_t taken = 0; pass->name && taken < most;) {
    const char* name = pass->name;
    size_t kept;
    NameForm form = document_name_form(pass->pattern.c_str(), name, &kept);
    if (form != NameForm::none) s.yielded = true;
    if (form != NameForm::none && (name[0] != '.' || pass->hidden_shown)) {
      unsigned number = pass->met++;
      const char* file;
      if (form == NameForm::compressed) {
        file = compressed_name(pass, name);
        pass->compressed.push_back({file, kept, pass->search.identity, number});
      } else {
        s.documents.push_back(document_of(pass->keeps, name, kept, pass->search.identity, number));
        file = document_file(s.documents.back());
      }
      if (met) met->push_back({file, kept, number});
      taken++;
    }
    if (!dir_next(&pass->search, &pass->name)) pass->name = nullptr;
  }
  return pass->name != nullptr;
}

SectionDocuments end_section_pass(SectionPass* pass) {
  while (section_pass_step(pass, SIZE_MAX, nullptr)) {
  }
  if (!pass->compressed.empty()) add_compressed(&pass->compressed, pass->keeps, &pass->found.documents);
  return std::move(pass->found);
}

SectionDocuments section_documents(const char* directory, const char* pattern,
                                   size_t suffix_length, NamesIn where, FileNames files) {
  return end_section_pass(
      start_section_pass(directory, pattern, suffix_length, where, files).get());
}

const char* document_file(const SectionDocument& document) {
  return document.text + strlen(document.text) + 1;
}

FileIdentity document_identity(const SectionDocument& document) {
  const char* file = document_file(document);
  return identity_behind(file + strlen(file) + 1);
}

// A slot's key: the file's number in its low 48 bits, above them one more
// than its device's index among those met; 0 is no key.
const int kFileBits = 48;
const unsigned long long kMostFile = (1ull << kFileBits) - 1;
const size_t kMostDevices = (1 << (64 - kFileBits)) - 2;

// The slot that holds `key`, or the empty one where it would go.
static size_t slot_of(const std::vector<unsigned long long>& slots, unsigned long long key) {
  size_t mask = slots.size() - 1;
  size_t i = (key * 0x9E3779B97F4A7C15ull) >> 20 & mask;
  while (slots[i] && slots[i] != key) i = (i + 1) & mask;
  return i;
}

bool FilesTaken::take(const FileIdentity& file) {
  size_t device = 0;
  while (device < devices_.size() && devices_[device] != file.device) device++;
  if (device == devices_.size() && device < kMostDevices) devices_.push_back(file.device);
  if (device >= kMostDevices || file.file > kMostFile) {
    std::string key = std::to_string(file.device) + ":" + std::to_string(file.file);
    return !others_.insert(key).second;
  }
  unsigned long long key = (static_cast<unsigned long long>(device + 1) << kFileBits) | file.file;
  if (5 * (used_ + 1) > 4 * slots_.size()) {
    // Doubled once four fifths full: a probe still ends soon, and a tree of
    // 100,000 files takes 1 MiB.
    std::vector<unsigned long long> old(std::max<size_t>(1024, slots_.size() * 2), 0);
    old.swap(slots_);
    for (unsigned long long k : old)
      if (k) slots_[slot_of(slots_, k)] = k;
  }
  size_t i = slot_of(slots_, key);
  if (slots_[i]) return true;
  slots_[i] = key;
  used_++;
  return false;
}

bool FilesTaken::holds(const FileIdentity& file) const {
  size_t device = 0;
  while (device < devices_.size() && devices_[device] != file.device) device++;
  if (device == devices_.size() && device < kMostDevices) return false;  // a device never met
  if (device >= kMostDevices || file.file > kMostFile)
    return others_.count(std::to_string(file.device) + ":" + std::to_string(file.file)) > 0;
  if (slots_.empty()) return false;
  unsigned long long key = (static_cast<unsigned long long>(device + 1) << kFileBits) | file.file;
  return slots_[slot_of(slots_, key)] != 0;
}

void drop_files_taken(std::vector<ListedDocument>* documents, FilesTaken* taken) {
  size_t kept = 0;
  for (size_t i = 0; i < documents->size(); i++) {
    ListedDocument& d = (*documents)[i];
    if (d.identity.known() && taken->take(d.identity)) continue;
    if (kept != i) (*documents)[kept] = std::move(d);
    kept++;
  }
  documents->erase(documents->begin() + static_cast<ptrdiff_t>(kept), documents->end());
}

// The listing's order of two documents by their texts and file names; the
// file names are looked at only where the texts are equal.
template <typename FileA, typename FileB>
static bool in_listing_order(const char* text_a, const FileA& file_a, const char* text_b,
                             const FileB& file_b) {
  int order = compare_names(text_a, text_b);
  return order != 0 ? order < 0 : compare_names(file_a(), file_b()) < 0;
}

bool listed_before(const SectionDocument& a, const SectionDocument& b) {
  return in_listing_order(a.text, [&] { return document_file(a); }, b.text,
                          [&] { return document_file(b); });
}

void sort_listed(std::vector<SectionDocument>* documents) {
  std::sort(documents->begin(), documents->end(),
            [](const SectionDocument& a, const SectionDocument& b) { return listed_before(a, b); });
}

std::vector<ListedDocument> listed_documents(const SectionList& sections, int section,
                                             const char* pattern, size_t suffix_length,
                                             bool bare) {
  std::vector<ListedDocument> documents;
  SectionRange range = sections_covered(sections, section);
  for (int i = range.first; i <= range.last; i++) {
    const char* directory = sections.dirs[i - 1];
    SectionDocuments s = section_documents(directory, pattern, suffix_length, NamesIn::arena);
    for (ListedDocument& d : listed(directory, &s, bare)) documents.push_back(std::move(d));
  }
  return documents;
}

// Ends `pass` over section `number`'s directory for `section` (a
// ListedSection or an UnorderedSection): its number, directory, whether
// the search found a name, and what holds the names; the documents found.
template <typename Section>
static SectionDocuments end_pass_for(Section* section, const SectionList& sections, int number,
                                     SectionPass* pass) {
  section->number = number;
  section->directory = sections.dirs[number - 1];
  SectionDocuments s = end_section_pass(pass);
  section->yielded = s.yielded;
  section->names = s.names;
  return s;
}

static ListedSection listed_section_from(const SectionList& sections, int number,
                                         SectionPass* pass, bool bare) {
  ListedSection section;
  SectionDocuments s = end_pass_for(&section, sections, number, pass);
  section.documents = listed(section.directory, &s, bare);
  return section;
}

ListedSection listed_section(const SectionList& sections, int number, const char* pattern,
                             size_t suffix_length, bool bare) {
  // The names go with the section, not into the arena: the search goes
  // through many sections and keeps none.
  return listed_section_from(sections, number,
                             start_section_pass(sections.dirs[number - 1], pattern,
                                                suffix_length, NamesIn::pass)
                                 .get(),
                             bare);
}

UnorderedSection unordered_section_from(const SectionList& sections, int number,
                                        SectionPass* pass, bool bare) {
  UnorderedSection section;
  SectionDocuments s = end_pass_for(&section, sections, number, pass);
  // As listed() leaves out the documents that hold a control.
  if (bare && holds_control(section.directory, strlen(section.directory))) return section;
  section.documents.reserve(s.documents.size());
  FilesTaken met, twice;
  bool any_twice = false;
  for (const SectionDocument& d : s.documents) {
    const char* file = document_file(d);
    size_t file_size = strlen(file) + 1;
    if (bare && holds_control(file, file_size - 1)) continue;
    const char* file_end = file + file_size;
    FileIdentity identity = identity_behind(file_end);
    if (identity.known() && met.take(identity)) {
      twice.take(identity);
      any_twice = true;
    }
    section.documents.push_back({d.text, file, identity, met_behind(file_end), false});
  }
  if (any_twice)
    for (UnorderedDocument& d : section.documents)
      d.linked = d.identity.known() && twice.holds(d.identity);
  return section;
}

std::vector<ListedDocument> picked_documents(
    UnorderedSection* section, const std::function<bool(const UnorderedDocument&)>& picked,
    FilesTaken* taken) {
  // Only the order among the documents of one file decides which of them
  // stays; a document whose file no other of the section shares stays
  // wherever it stands. So the picked ones and those that share a file are
  // put in order, and the file of each other one is taken as it is met.
  std::vector<std::pair<const UnorderedDocument*, bool>> ordered;
  for (const UnorderedDocument& d : section->documents) {
    bool is_picked = picked(d);
    if (is_picked || d.linked) {
      ordered.push_back({&d, is_picked});
    } else if (d.identity.known()) {
      taken->take(d.identity);
    }
  }
  std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    return in_listing_order(a.first->text, [&] { return a.first->file; }, b.first->text,
                            [&] { return b.first->file; });
  });
  std::vector<ListedDocument> documents;
  PassMemory* memory = static_cast<PassMemory*>(section->names.get());
  size_t file_at = strlen(section->directory) + 1;
  for (const auto& entry : ordered) {
    const UnorderedDocument& d = *entry.first;
    if (d.identity.known() && taken->take(d.identity)) continue;
    if (!entry.second) continue;
    documents.push_back(
        {d.text, path_in(memory, section->directory, file_at, d.file), d.identity, file_at, d.met});
  }
  return documents;
}
