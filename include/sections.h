// The section list, the wildcard matcher, and the allocators and name list
// that the whole program uses.
#ifndef HVIEW_SECTIONS_H
#define HVIEW_SECTIONS_H

#include <cstddef>

/// A node of a singly linked list of texts.
struct NameNode {
  char* text;
  NameNode* next;
};

/// Arena state: bytes left in the current 2048-byte block, next free byte.
extern long arena_left;
extern char* arena_next;

/// Memory that lives until the process ends; never returns null.
void* xmalloc(size_t size);
/// Heap memory for temporary arrays, released with free; never returns null.
void* smalloc(size_t size);

/// The last node of the list that begins at `node`.
NameNode* list_tail(NameNode* node);
/// The one sort order: byte-wise on unsigned bytes. Returns -1, 0 or 1.
int compare_names(const char* a, const char* b);
/// Sorts the texts of the first `count` nodes; the nodes keep their places.
void sort_node_texts(NameNode* first, int count);

/// Expands a wildcard entry into one node per matching directory entry, in
/// directory order. Returns the count; `*first` is set only when it is above 0.
int expand_wild_entry(const char* entry, NameNode** first);
/// Turns the section path into the section array; returns the count.
int build_section_list(const char* text, char*** sections);

/// Whole-name wildcard match with "*", "?", sets and escapes, folding A-Z.
/// Returns 0 on a match, -1 otherwise.
int wildmatch(const char* pattern, const char* name);
/// wildmatch, except that a name beginning with "." or "_" matches only a
/// pattern that begins with the same byte.
int match_entry(const char* pattern, const char* name);

#endif  // HVIEW_SECTIONS_H
