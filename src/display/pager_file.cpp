// The file the pager is handed: the document's own, or one holding the
// decompressed text of a compressed document.
#include "pager_file.h"

#include <cerrno>
#include <string>

#include "document.h"
#include "files.h"
#include "output.h"
#include "temporary_file.h"
#include "util.h"

static_assert(kMostPagedText == 256ull << 20, "the message names the bound");

std::string pager_path(const char* path, std::string* temp) {
  int memory_fd;
  return pager_path(path, temp, &memory_fd);
}

std::string pager_path(const char* path, std::string* temp, int* memory_fd) {
  temp->clear();
  *memory_fd = -1;
  Document doc;
  // A document that cannot be opened goes to the pager as named, as before;
  // not one that is no file, which the pager would wait on.
  if (!open_document(&doc, path)) {
    if (errno == ENXIO) fatal(path, "file open error");
    return path;
  }
  if (document_is_plain(&doc)) {
    close_document(&doc);
    return path;
  }
  std::string handed;
  int fd = open_memory_file(base_name(path), &handed);
  if (fd < 0) {
    fd = open_private_file(&handed);
    if (fd < 0) fatal(path, "temporary file error");
    *temp = handed;
  }
  static char buffer[1 << 16];
  long n;
  unsigned long long written = 0;
  while ((n = read_document(&doc, buffer, sizeof buffer)) > 0) {
    written += static_cast<unsigned long long>(n);
    if (written > kMostPagedText) {
      if (!temp->empty()) remove_file(temp->c_str());
      fatal(path, "text too long to page (over 256 MiB)");
    }
    if (write_all(fd, buffer, static_cast<size_t>(n)) != 0) {
      if (!temp->empty()) remove_file(temp->c_str());
      fatal(handed.c_str(), "file write error");
    }
  }
  close_document(&doc);
  if (n < 0) {
    if (!temp->empty()) remove_file(temp->c_str());
    fatal(path, "file read error");
  }
  // The memory file stays open for the pager; the private file is opened
  // again by its name.
  if (!temp->empty())
    close_fd(fd);
  else
    *memory_fd = fd;
  return handed;
}
