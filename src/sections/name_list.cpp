// The name list and the one sort order of hview.
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "arena.h"
#include "name_list.h"

// Makes singly linked nodes that point at the caller's text, and sorts a list by moving texts
// between nodes, whose links stay as they are.
NameNode* new_node(char* text) {
  NameNode* node = static_cast<NameNode*>(arena_alloc(sizeof(NameNode)));
  node->text = text;
  node->next = nullptr;
  return node;
}

// `node` must not be null; a lone node is its own tail.
NameNode* list_tail(NameNode* node) {
  while (node->next) node = node->next;
  return node;
}

int compare_names(const char* a, const char* b) {
  int c = strcmp(a, b);  // strcmp compares as unsigned bytes
  // Gives only -1, 0 or 1: a `c` of 7 becomes 1 - 0 = 1.
  return (c > 0) - (c < 0);
}

// At least `count` nodes must follow from `first`, itself included: no null check ends the walk.
void sort_node_texts(NameNode* first, int count) {
  char** texts = static_cast<char**>(xmalloc(sizeof(char*) * count));
  NameNode* node = first;
  for (int i = 0; i < count; i++, node = node->next) texts[i] = node->text;
  std::sort(texts, texts + count,
            [](const char* a, const char* b) { return compare_names(a, b) < 0; });
  node = first;
  for (int i = 0; i < count; i++, node = node->next) node->text = texts[i];
  free(texts);
}
