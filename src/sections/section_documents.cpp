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

// Whatever a terminal would take as a control, C1 included as the locale
// encodes it: terminal_safe's own rule.
bool has_control(const std::string& text) { return holds_control(text.data(), text.size()); }

// `section`'s documents as the listing shows them, with their paths; with
// `bare` those that hold a control are left out.
std::vector<ListedDocument> listed(const char* directory, SectionDocuments* section, bool bare) {
  sort_listed(&section->documents);
  std::vector<ListedDocument> documents;
  documents.reserve(section->documents.size());
  size_t file_at = strlen(directory) + 1;
  for (const SectionDocument& d : section->documents) {
    std::string path = std::string(directory) + path_separator + document_file(d);
    if (bare && (has_control(d.text) || has_control(path))) continue;
    documents.push_back({d.text, std::move(path), document_identity(d), file_at, document_met(d)});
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
  FileIdentity identity;
  memcpy(&identity, file + strlen(file) + 1, sizeof identity);
  return identity;
}

unsigned document_met(const SectionDocument& document) {
  const char* file = document_file(document);
  unsigned met;
  memcpy(&met, file + strlen(file) + 1 + sizeof(FileIdentity), sizeof met);
  return met;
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

bool listed_before(const SectionDocument& a, const SectionDocument& b) {
  int order = compare_names(a.text, b.text);
  return order != 0 ? order < 0 : compare_names(document_file(a), document_file(b)) < 0;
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

ListedSection listed_section_from(const SectionList& sections, int number, SectionPass* pass,
                                  bool bare) {
  ListedSection section;
  section.number = number;
  section.directory = sections.dirs[number - 1];
  SectionDocuments s = end_section_pass(pass);
  section.yielded = s.yielded;
  section.names = s.names;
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
