// The file the pager is handed: the document's own, or a private file of the
// document's name holding the decompressed text of a compressed document.
#include "pager_file.h"

#include <string>

#include "decompress.h"
#include "document.h"
#include "files.h"
#include "util.h"

static_assert(kMostPagedText == 256ull << 20, "the message names the bound");

std::string decoded_name(const char* path) {
  std::string name = base_name(path);
  size_t extension = compression_extension_length(name.c_str());
  return extension < name.size() ? name.substr(0, name.size() - extension) : name;
}

// Fills the private file with the document's text, up to the bound; the
// message of what went wrong, or null.
static const char* write_text(Document* doc, int fd, const char* path, const PagerFile& file,
                              std::string* who) {
  static char buffer[1 << 16];
  long n;
  unsigned long long written = 0;
  *who = path;
  while ((n = read_document(doc, buffer, sizeof buffer)) > 0) {
    written += static_cast<unsigned long long>(n);
    if (written > kMostPagedText) return "text too long to page (over 256 MiB)";
    if (write_all(fd, buffer, static_cast<size_t>(n)) != 0) {
      *who = file.temp.path;
      return "file write error";
    }
  }
  return n < 0 ? "file read error" : nullptr;
}

const char* ready_pager_file(const char* path, PagerFile* file, std::string* who) {
  *file = PagerFile();
  file->path = path;
  Document doc;
  // Opened here, before any pager starts, so that a document that cannot be
  // opened is reported as the copy reports it, not left to the pager.
  if (!open_document(&doc, path)) {
    *who = path;
    return "file open error";
  }
  if (document_is_plain(&doc)) {
    close_document(&doc);
    return nullptr;
  }
  int fd = open_private_file(decoded_name(path).c_str(), &file->temp);
  const char* error = nullptr;
  if (fd < 0) {
    *who = path;
    error = "temporary file error";
  } else {
    error = write_text(&doc, fd, path, *file, who);
    close_fd(fd);
  }
  close_document(&doc);
  if (error) {
    remove_private_file(file->temp);
    *file = PagerFile();
    return error;
  }
  file->path = file->temp.path;
  return nullptr;
}

void release_pager_file(const PagerFile& file) { remove_private_file(file.temp); }
