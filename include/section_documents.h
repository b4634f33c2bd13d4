// A section's documents: the one directory pass that finds them, their entry
// texts, which names are hidden, which of a document's files stands for it,
// and the listing's order. The listing, the lookup, the suggestions, the
// descriptions and the search all take their documents from here.
#ifndef HVIEW_SECTION_DOCUMENTS_H
#define HVIEW_SECTION_DOCUMENTS_H

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "files.h"
#include "section_list.h"

/// One document of a section: its entry text (the suffix off, lower case,
/// before the listing marks any index letter), kept in front of the name of
/// the file it is read from, so that a large section's listing holds one
/// pointer a document.
struct SectionDocument {
  char* text;
};
/// The name of the file that `document` is read from, in its section's
/// directory; empty where the pass dropped the file names.
const char* document_file(const SectionDocument& document);
/// Which file that is (files.h), kept behind its name; only for a pass that
/// kept the file names.
FileIdentity document_identity(const SectionDocument& document);

/// Where a pass keeps its texts and file names: in the arena, for the rest
/// of the run, or in memory that goes with the pass's `names`.
enum class NamesIn { arena, pass };
/// Whether a pass keeps the documents' file names; a listing that shows the
/// texts alone drops them.
enum class FileNames { kept, dropped };

/// The documents of one directory that match `pattern`, in no set order.
struct SectionDocuments {
  std::vector<SectionDocument> documents;
  bool yielded = false;  ///< the search found a document's name, hidden ones included
  /// What holds the texts and file names under NamesIn::pass, given back
  /// with the last copy of it; null under NamesIn::arena.
  std::shared_ptr<void> names;
};

/// One directory pass over `directory` for the documents whose file names
/// match `pattern`, as they stand or compressed. A name that begins with "."
/// is hidden, as the shell has it, unless `pattern` begins with one too. A
/// document stored as it stands is read from that file; one stored only
/// compressed, in several formats, from the file whose name sorts first: no
/// entry text is given twice for that reason (names that differ in letter
/// case are several documents).
SectionDocuments section_documents(const char* directory, const char* pattern,
                                   size_t suffix_length, NamesIn where,
                                   FileNames files = FileNames::kept);

/// A file that a pass has met that may be read for a document: one stored
/// as it stands is read from it for sure, one stored compressed only where
/// no other file stands for the document once the pass has ended.
struct MetFile {
  const char* name;  ///< kept as long as the pass's names
  size_t kept;       ///< the length of the name without a compression extension
  unsigned number;   ///< in the order met, from 0
};
/// A directory pass of section_documents made in steps, so that a caller
/// may start on the files met while the pass goes on.
struct SectionPass;
/// Starts the pass that section_documents makes.
std::shared_ptr<SectionPass> start_section_pass(const char* directory, const char* pattern,
                                                size_t suffix_length, NamesIn where,
                                                FileNames files = FileNames::kept);
/// Reads on through the directory until `most` more files are met (added to
/// `met` when given) or its end; false once the end is reached.
bool section_pass_step(SectionPass* pass, size_t most, std::vector<MetFile>* met);
/// Ends the pass (reading the rest of the directory first): the documents
/// that section_documents gives. Once only.
SectionDocuments end_section_pass(SectionPass* pass);

/// The listing's order: by entry text, equal texts by file name, so that it
/// never rests on the order in which a directory yields its names.
bool listed_before(const SectionDocument& a, const SectionDocument& b);
/// Puts `documents` in the listing's order.
void sort_listed(std::vector<SectionDocument>* documents);

/// A document as the listing shows it: its entry text and its file's path,
/// both kept as long as its section's names (ListedSection's `names`, or
/// the arena).
struct ListedDocument {
  const char* text;
  const char* path;
  FileIdentity identity;  ///< which file the path leads to
  size_t file_at;         ///< where the file's name begins in `path`, behind its directory
  unsigned met;           ///< the number under which its section's pass met its file
};

/// The files a search has taken so far, so that a file reached again
/// through a link (a linked document, a linked section) is read once. A
/// search goes through every document of a tree, so each file costs a slot
/// of 8 bytes in an open table (at most four fifths full): its number
/// beside the index of its device among the few met.
struct FilesTaken {
  /// Whether `file` was taken already; takes it when not.
  bool take(const FileIdentity& file);
  /// Whether `file` was taken already.
  bool holds(const FileIdentity& file) const;

 private:
  std::vector<unsigned long long> devices_;
  std::vector<unsigned long long> slots_;  ///< 0 for an empty slot
  size_t used_ = 0;
  /// Files whose number or device does not fit a slot's key.
  std::unordered_set<std::string> others_;
};
/// Leaves out of `documents` each whose file is in `taken` or comes earlier
/// in `documents`, and adds the rest to `taken`: given the sections in
/// their order, a file stays at its first place in the listing's order. A
/// file of unknown identity is always kept.
void drop_files_taken(std::vector<ListedDocument>* documents, FilesTaken* taken);
/// The documents of one section (section > 0) or all, in the listing's
/// order, their texts in the arena. With `bare` a document whose text or
/// path holds a control (any that terminal_safe would replace, C1 as the
/// locale encodes it) is left out: it could fake a line of its own or send a
/// terminal a command, and no one types it.
std::vector<ListedDocument> listed_documents(const SectionList& sections, int section,
                                             const char* pattern, size_t suffix_length,
                                             bool bare);

/// The documents of one section, as the listing finds them.
struct ListedSection {
  int number = 0;
  const char* directory = nullptr;
  bool yielded = false;  ///< the directory search found a name, hidden ones included
  std::vector<ListedDocument> documents;
  /// What holds the documents' texts, given back with the section (and
  /// with any copy of it): a section's texts live as long as it does.
  std::shared_ptr<void> names;
};
/// Section `number` (1 for the first) with its documents, in the listing's
/// order, `bare` as for listed_documents; several threads may list sections
/// at once.
ListedSection listed_section(const SectionList& sections, int number, const char* pattern,
                             size_t suffix_length, bool bare);

/// A document of a section as its pass found it, before the listing's order.
struct UnorderedDocument {
  const char* text;
  const char* file;  ///< its file's name in the section's directory
  FileIdentity identity;
  unsigned met;  ///< the number under which the pass met its file
  bool linked;   ///< another document of the section is read from the same file
};
/// A section's documents in no set order and without their paths, for a
/// caller that shows only a few of them: putting thousands in the
/// listing's order and making their paths costs more than the rest of the
/// listing.
struct UnorderedSection {
  int number = 0;
  const char* directory = nullptr;
  bool yielded = false;  ///< as ListedSection's
  std::vector<UnorderedDocument> documents;
  std::shared_ptr<void> names;  ///< as ListedSection's
};
/// Section `number` from a pass started on its directory with
/// NamesIn::pass, which this ends; `bare` as for listed_documents.
UnorderedSection unordered_section_from(const SectionList& sections, int number,
                                        SectionPass* pass, bool bare);
/// Those of `section`'s documents that `picked` picks (it is asked once for
/// each), as listed_section and then drop_files_taken with `taken`
/// would leave them: in the listing's order, with their paths, each file at
/// its first place. Every document's file is taken, picked or not. One
/// thread at a time for a section.
std::vector<ListedDocument> picked_documents(
    UnorderedSection* section, const std::function<bool(const UnorderedDocument&)>& picked,
    FilesTaken* taken);

#endif  // HVIEW_SECTION_DOCUMENTS_H
