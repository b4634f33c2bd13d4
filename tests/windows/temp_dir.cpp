// The fixture part of the test harness on Windows: temporary trees and
// reading files back. Running programs is the host's harness's job.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "harness.h"

namespace fs = std::filesystem;

// The serial is shared by the whole process, so two directories alive at once differ in name.
// Creating the directory both tests and claims the name; one that is already there, perhaps left
// by an earlier process with the same id, moves the loop on to the next number.
TempDir::TempDir() {
  static int serial;
  char base[MAX_PATH];
  if (!GetTempPathA(sizeof base, base)) throw std::runtime_error("GetTempPath");
  for (;;) {
    std::string p = std::string(base) + "hview-test." + std::to_string(GetCurrentProcessId()) +
                    "." + std::to_string(serial++);
    if (CreateDirectoryA(p.c_str(), nullptr)) {
      path = p;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("CreateDirectory");
  }
}

TempDir::~TempDir() {
  // Read-only entries are not removed until their attribute is cleared.
  std::error_code ignored;
  // Errors end the walk instead of throwing, as a destructor must not throw.
  for (fs::recursive_directory_iterator it(path, ignored), end; it != end; it.increment(ignored))
    SetFileAttributesA(it->path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
  fs::remove_all(path, ignored);
}

// Missing parent directories are made first. Binary mode keeps "\n" from being written as "\r\n".
std::string TempDir::write(const std::string& relative, const std::string& content) const {
  std::string p = *this / relative;
  fs::create_directories(fs::path(p).parent_path());
  std::ofstream(p, std::ios::binary) << content;
  return p;
}

std::string TempDir::mkdir(const std::string& relative) const {
  std::string p = *this / relative;
  fs::create_directories(p);
  return p;
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sorted, as the directory order is unspecified; a missing directory gives an empty list.
std::vector<std::string> dir_entries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& e : fs::directory_iterator(dir, ignored))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
