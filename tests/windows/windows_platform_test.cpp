// The Windows platform layer: directory search under attributes, command
// lines for programs and batch files, replacing the running program's file.
#include <gtest/gtest.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "environment.h"
#include "executable_file.h"
#include "files.h"
#include "harness.h"
#include "programs.h"
#include "windows_quoting.h"

namespace {

using V = std::vector<std::string>;

// Collects the whole result of one search. A search that finds nothing gives an empty list, and
// sorting makes the expected lists independent of the order the directory returns. The sort is by
// byte, so capitals come before small letters: "LONGNAME.DOC" before "ls.doc".
V search_all(const std::string& text, int mask) {
  V names;
  DirSearch search;
  const char* name;
  if (dir_first(&search, text, mask, &name)) {
    // dir_first has already delivered a name, so it is stored before dir_next is asked for
    // another.
    do names.push_back(name);
    while (dir_next(&search, &name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WindowsDirSearch, AttributesDecideWhatIsFound) {
  TempDir t;
  t.write("d/PLAIN.DOC");
  SetFileAttributesA(t.write("d/RO.DOC").c_str(), FILE_ATTRIBUTE_READONLY);
  SetFileAttributesA(t.write("d/HIDDEN.DOC").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA(t.write("d/SYSTEM.DOC").c_str(), FILE_ATTRIBUTE_SYSTEM);
  t.mkdir("d/SUB.DOC");
  SetFileAttributesA(t.mkdir("d/HIDSUB.DOC").c_str(), FILE_ATTRIBUTE_HIDDEN);
  // Read-only does not hide a file, but the hidden and system attributes do, and so does being a
  // directory.
  EXPECT_EQ(search_all(t / "d\\*.DOC", kSearchFiles), (V{"PLAIN.DOC", "RO.DOC"}));
  EXPECT_EQ(search_all(t / "d/*.doc", kSearchFiles), (V{"PLAIN.DOC", "RO.DOC"}));
  // kSearchDirs adds directories to the ordinary files rather than replacing them, "." and ".."
  // included; the hidden HIDSUB.DOC still stays out.
  EXPECT_EQ(search_all(t / "d\\*.*", kSearchDirs),
            (V{".", "..", "PLAIN.DOC", "RO.DOC", "SUB.DOC"}));
  EXPECT_EQ(search_all(t / "nosuch\\*.*", kSearchDirs), V{});
}

// Windows' own wildcard match also tries a file's 8.3 short name, whose extension is cut to three
// letters, so "*.DOC" could bring in LONGNAME.DOCX. The search must judge the long name alone.
TEST(WindowsDirSearch, OwnRuleNotTheShortNames) {
  TempDir t;
  t.write("d/LONGNAME.DOCX");
  t.write("d/LONGNAME.DOC");
  t.write("d/ls.doc");
  EXPECT_EQ(search_all(t / "d\\*.DOC", kSearchFiles), (V{"LONGNAME.DOC", "ls.doc"}));
  // The pattern matches without case, yet the name comes back as the directory spells it.
  EXPECT_EQ(search_all(t / "d\\LS.DOC", kSearchFiles), (V{"ls.doc"}));
}

TEST(WindowsAccess, ReadOnlyAttribute) {
  TempDir t;
  std::string rw = t.write("rw");
  std::string ro = t.write("ro");
  SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(access_read(ro.c_str()));
  EXPECT_TRUE(access_read_write(rw.c_str()));
  EXPECT_FALSE(access_read_write(ro.c_str()));
  EXPECT_FALSE(access_read((t / "nosuch").c_str()));
  EXPECT_TRUE(access_read(t.path.c_str()));  // a directory exists too
}

TEST(WindowsEnvironment, NamesWithoutCase) {
  ASSERT_EQ(_putenv("HVIEW_TEST_NAME=value"), 0);
  ASSERT_NE(env_lookup("hview_test_name"), nullptr);
  EXPECT_STREQ(env_lookup("Hview_Test_Name"), "value");
  EXPECT_EQ(env_lookup("HVIEW_TEST_UNSET"), nullptr);
}

TEST(WindowsExecutablePath, TheModulesFile) {
  std::string path = executable_path("whatever");
  EXPECT_TRUE(path.size() > 15 && _stricmp(path.c_str() + path.size() - 15, "\\unit_tests.exe") == 0)
      << path;
  EXPECT_FALSE(owned_by_package(path.c_str()));  // no package manager puts it back
}

// Backslashes are doubled only where a quote follows, the closing one included. In a\"b the one
// backslash becomes two and the quote gains its own, which makes three before it; in C:\dir\, left
// unquoted, nothing changes.
TEST(WindowsQuoting, ProgramArguments) {
  const struct {
    const char* word;
    const char* quoted;
  } cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"with blank", "\"with blank\""},
      {"tab\there", "\"tab\there\""},
      {"C:\\dir\\", "C:\\dir\\"},
      {"C:\\a dir\\", "\"C:\\a dir\\\\\""},  // a closing quote is no escaped one
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"A&B.DOC", "A&B.DOC"},  // no shell reads a program's command line
  };
  for (const auto& c : cases) EXPECT_EQ(quote_argument(c.word), c.quoted) << c.word;
}

// Here cmd reads the line first, so its special characters call for quotes even without a blank.
// Quotes do not stop % expansion: each % becomes %%cd:~,% where the first % stays and the rest
// expands to an empty substring, so %PATH% arrives as text.
TEST(WindowsQuoting, BatchArguments) {
  const struct {
    const char* word;
    const char* quoted;
  } cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"A&B.DOC", "\"A&B.DOC\""},
      {"C:\\a dir\\x.doc", "\"C:\\a dir\\x.doc\""},
      {"a|b<c>d^e", "\"a|b<c>d^e\""},
      {"%PATH%", "\"%%cd:~,%PATH%%cd:~,%\""},
      {"a,b;c=d(e)", "\"a,b;c=d(e)\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quote_batch_argument(c.word), c.quoted) << c.word;
}

// One self-install's steps on the file at `path`, storing `image`.
std::string install(const std::string& path, const std::string& image) {
  ExecutableFile exe;
  if (const char* failure = open_executable(&exe, path.c_str())) return failure;
  // The buffer takes its size from exe.length, so the open has to come first.
  std::string old(exe.length, '\0');
  const char* failure = read_executable(&exe, &old[0]);
  // A failed read skips the replacement, but the close below runs either way and ends this run's
  // hold on the file.
  if (!failure) failure = replace_executable(&exe, image.data(), image.size());
  close_executable(&exe);
  return failure ? failure : "replaced " + old;
}

TEST(WindowsReplaceExecutable, MovesTheOldFileAside) {
  TempDir t;
  std::string path = t.write("prog.exe", "old image");
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(install(path, "new"), "replaced old image");
  EXPECT_EQ(install(path, "newer"), "replaced new");
  EXPECT_EQ(read_file(path), "newer");
  EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN);  // attributes kept
  // Each replacement takes the place of the aside copy of the one before.
  EXPECT_EQ(dir_entries(t.path), (V{"prog.exe", "prog.exe.old"}));
  // After the first install the aside copy held "old image"; the second put "new" there.
  EXPECT_EQ(read_file(path + ".old"), "new");
}

TEST(WindowsReplaceExecutable, LeavesAFileReplacedSinceTheRead) {
  TempDir t;
  std::string path = t.write("prog.exe", "old image");
  ExecutableFile exe;
  ASSERT_EQ(open_executable(&exe, path.c_str()), nullptr);
  // The name is taken over by another file while the first is held.
  std::string other = t.write("other", "someone else's");
  // The rename succeeds while exe holds the file, so from here the handle and the name refer to
  // different files.
  ASSERT_TRUE(MoveFileExA(path.c_str(), (t / "moved").c_str(), 0));
  ASSERT_TRUE(MoveFileExA(other.c_str(), path.c_str(), 0));
  EXPECT_STREQ(replace_executable(&exe, "x", 1), "file write error");
  close_executable(&exe);
  EXPECT_EQ(read_file(path), "someone else's");
  // The refused replacement leaves no aside copy or temporary file behind.
  EXPECT_EQ(dir_entries(t.path), (V{"moved", "prog.exe"}));
}

TEST(WindowsReplaceExecutable, RunsTakeTurnsAndTheNewFileCanStart) {
  TempDir t;
  std::string path = t.write("prog.exe", "old image");
  ExecutableFile exe;
  ASSERT_EQ(open_executable(&exe, path.c_str()), nullptr);
  // Atomic because this thread reads it while the other may be writing; `second` is a plain string
  // and is read only after the join.
  std::atomic<bool> done{false};
  std::string second;
  std::thread other([&] {
    second = install(path, "second");
    done = true;
  });
  // Gives the other thread time to reach its wait inside open_executable.
  Sleep(300);
  EXPECT_FALSE(done);  // waits for this run's turn to end
  ASSERT_EQ(replace_executable(&exe, "first", 5), nullptr);
  // Opened as a program is started, while still held.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  // Sharing only reads makes this open fail if a handle still held on the new file has write or
  // delete access.
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  Sleep(100);
  EXPECT_FALSE(done);  // the new file is held too
  close_executable(&exe);
  other.join();
  // Had the waiting run kept the file it first found, it would have read "old image".
  EXPECT_EQ(second, "replaced first");  // the turn went to the new file
  EXPECT_EQ(read_file(path), "second");
}

#ifdef HVIEW_ZLIB_DLL
// The bare name must fail even with a loadable copy in the current directory, while the full path
// to that same copy works, so the refusal is due to the place and not the file.
TEST(WindowsLibrarySymbol, NeverFromTheCurrentDirectory) {
  TempDir t;
  std::string copy = t.write("hvtest-cwd.dll", read_file(HVIEW_ZLIB_DLL));
  char saved[MAX_PATH];
  ASSERT_TRUE(GetCurrentDirectoryA(sizeof saved, saved));
  ASSERT_TRUE(SetCurrentDirectoryA(t.path.c_str()));
  EXPECT_EQ(library_symbol("hvtest-cwd.dll", "inflate"), nullptr);
  EXPECT_NE(library_symbol(copy.c_str(), "inflate"), nullptr);  // the library itself loads
  EXPECT_EQ(library_symbol(copy.c_str(), "no_such_function"), nullptr);
  // The current directory belongs to the whole process, and Windows will not remove one in use, so
  // it is put back before the TempDir goes.
  SetCurrentDirectoryA(saved);
}
#endif

}  // namespace
