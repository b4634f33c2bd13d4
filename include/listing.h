// Document lookup, the section listing and the buffered console output.
#ifndef HVIEW_LISTING_H
#define HVIEW_LISTING_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "column_layout.h"
#include "sections.h"

/// The path of the document's file, or null. Section 0 searches all.
const char* find_document(char** sections, int count, const char* suffix,
                          int16_t section, const char* name);
/// The file of `directory` matching `pattern` that the listing shows first,
/// or null.
const char* probe_section(const char* directory, const char* pattern);
/// One pass over `directory`: of the files matching `exact` if any, else of
/// those matching `prefix` (which every exact match also matches), the one
/// that the listing shows first.
const char* probe_section_pair(const char* directory, const char* exact,
                               const char* prefix);

/// How a file name matches a document pattern: as it stands, or once its
/// compression extension is taken off; `kept` is the length of the name
/// without that extension.
enum class NameForm { none, plain, compressed };
NameForm document_name_form(const char* pattern, const char* name, size_t* kept);
/// The directory-search pattern that yields every name that
/// document_name_form accepts for `pattern` (and maybe others).
std::string document_search_pattern(const char* pattern);

/// Lists one section (section > 0) or all of them.
void list_sections(char** sections, int16_t section, const char* pattern);
/// Lists one section; returns how many entries it listed.
int list_section(int number, const char* directory, const char* pattern);
/// How many bytes of a found file name make its entry (the suffix taken off).
int entry_length(const char* file_name);
/// The entry text of a document named by the first `kept` bytes of `name`
/// (the rest being a compression extension): suffix off, lower case.
std::string entry_text(const char* name, size_t kept);
NameNode* add_name(NameNode* last, const char* file_name);
char* lower_copy(char* dest, const char* src, int count);
/// The entry texts sorted, with the first of each initial marked upper case.
char** sort_names(NameNode* first, int count);
/// Marks the first text of each initial upper case; `texts` is sorted.
void mark_index_letters(char** texts, int count);

/// One document of a section: its entry text as the listing shows it, before
/// any index letter is marked, and the name of the file it came from.
struct SectionEntry {
  char* text;
  const char* file;
};
/// The documents of `directory` matching `pattern`, in directory order: their
/// entry texts behind `head` and, unless `files` is null, their file names
/// behind `files`, node for node. Returns the count. `*yielded` tells whether
/// the search found any name at all, names the listing skips included.
int collect_section(const char* directory, const char* pattern, NameNode* head,
                    NameNode* files, bool* yielded);
/// The same documents with their files, sorted by entry text (equal texts by
/// file name).
std::vector<SectionEntry> section_entries(const char* directory, const char* pattern,
                                          bool* yielded);
/// A document as the listing shows it: its entry text and its file's path.
struct ListedDocument {
  const char* text;
  std::string path;
};
/// The documents of one section (section > 0) or all, in the listing's
/// order. With `bare` a document whose text or path holds a control byte is
/// left out: it could fake a line of its own, and no one types it.
std::vector<ListedDocument> listed_documents(char** sections, int16_t section,
                                             const char* pattern, bool bare);
/// The names-only listing: "text TAB path" per document, in the listing's
/// order.
void list_bare(char** sections, int16_t section, const char* pattern);
/// Writes sorted entries in the layout's columns, which run down the rows.
void print_columns(char** texts, const ColumnLayout& layout);

/// The buffered console output in front of standard output's handle.
void open_xprintf();
void xputs(const char* text);
void xprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void xflush();

#endif  // HVIEW_LISTING_H
