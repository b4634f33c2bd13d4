// Copying a document to standard output, off a terminal.
#ifndef HVIEW_COPY_H
#define HVIEW_COPY_H

/// Copies the document's text to standard output, behind what the output
/// holds; ends the run when it cannot be opened or read.
void copy_file(const char* path);

#endif  // HVIEW_COPY_H
