// The ranked search in words, -f WORDS: every document of the sections
// searched that holds a word of the question, best first, scored after one
// pass over them all that counts the words and how many documents hold
// each. No index: nothing is stored, so the answer is always current.
#ifndef HVIEW_FIND_H
#define HVIEW_FIND_H

#include <string>
#include <vector>

#include "listing.h"
#include "section_list.h"

/// What a ranked search asks for.
struct FindRequest {
  const char* words = nullptr;  ///< the question, split into words at blanks
  int section = 0;              ///< one section (> 0), or all
  const char* name = nullptr;   ///< the name prefix that narrows it, or null
  const char* pattern = nullptr;
  bool names_only = false;  ///< -bf: NAME TAB PATH
  bool verbose = false;     ///< each document's score and the words it holds
};

/// Ranks the documents of the sections searched that hold a word of the
/// question and prints them best first, documents of equal scores in the
/// listing's order. Off a terminal: one line a document, PATH:LINE:TEXT
/// with the line holding the most of the words (by their weights; with
/// `names_only` NAME TAB PATH). On a terminal: the best ten, each with its
/// path, description and that line, the words highlighted where colour is
/// wanted, then how many more matched. Returns whether any document did.
bool find_sections(const SectionList& sections, const FindRequest& request,
                   const ListingStyle& style);

/// A ranked document: its path and its best line (1 when no line of its
/// text holds a word, only its name or description does).
struct FoundDocument {
  std::string path;
  long line;
};

/// The documents find_sections would print, best first, for a walk through
/// them in the pager.
std::vector<FoundDocument> found_documents(const SectionList& sections,
                                           const FindRequest& request, const ListingStyle& style);

#endif  // HVIEW_FIND_H
