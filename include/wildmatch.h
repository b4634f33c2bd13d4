// Whole-name wildcard matching for the entries of the section path.
#ifndef HVIEW_WILDMATCH_H
#define HVIEW_WILDMATCH_H

/// Whole-name wildcard match with "*", "?", sets and escapes, folding A-Z.
/// Returns 0 on a match, -1 otherwise.
int wildmatch(const char* pattern, const char* name);
/// wildmatch, except that a name beginning with "." or "_" matches only a
/// pattern that begins with the same byte.
int match_entry(const char* pattern, const char* name);

#endif  // HVIEW_WILDMATCH_H
