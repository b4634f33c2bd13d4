// The singly linked list of texts that directory passes build, and the one
// sort order of hview.
#ifndef HVIEW_NAME_LIST_H
#define HVIEW_NAME_LIST_H

/// A node of a singly linked list of texts.
struct NameNode {
  char* text;
  NameNode* next;
};

/// A new node in the arena holding `text`, with no next node.
NameNode* new_node(char* text);
/// The last node of the list that begins at `node`.
NameNode* list_tail(NameNode* node);
/// The one sort order: byte-wise on unsigned bytes. Returns -1, 0 or 1.
int compare_names(const char* a, const char* b);
/// Sorts the texts of the first `count` nodes; the nodes keep their places.
void sort_node_texts(NameNode* first, int count);

#endif  // HVIEW_NAME_LIST_H
