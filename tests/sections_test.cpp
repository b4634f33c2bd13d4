/*
 * Tests in-process the parts that listing and lookup rest on: remembering files, handing out
 * memory, ordering names, expanding a section path and finding a document. The allocator's state
 * is global, so its tests set arena_left or release the arena before they rely on it. Path and
 * lookup tests build temporary trees and compare whole paths. The count of directory searches is
 * global as well and is judged by its difference.
 */
#include <gtest/gtest.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <string>
#include <vector>

#include "arena.h"
#include "dir_search_count.h"
#include "files.h"
#include "harness.h"
#include "lookup.h"
#include "name_list.h"
#include "section_documents.h"
#include "section_list.h"

namespace {

// A file is taken once, whatever its device and number, also past the
// table's first size and past what a slot's key holds.
TEST(FilesTaken, EachFileOnce) {
  // take answers false the first time it sees a device and number, and true from then on.
  FilesTaken taken;
  const unsigned long long big = 1ull << 60;
  for (unsigned long long file = 1; file <= 5000; file++) {
    EXPECT_FALSE(taken.take({7, file}));
    EXPECT_FALSE(taken.take({8, file}));  // another device, another file
  }
  EXPECT_FALSE(taken.take({7, big}));
  EXPECT_FALSE(taken.take({8, big}));
  // The repeats start only after all the inserts, so an entry lost while the table grew would
  // answer false here.
  for (unsigned long long file = 1; file <= 5000; file++) {
    EXPECT_TRUE(taken.take({7, file}));
    EXPECT_TRUE(taken.take({8, file}));
  }
  EXPECT_TRUE(taken.take({7, big}));
  EXPECT_TRUE(taken.take({8, big}));
  // Number 1 is known on devices 7 and 8, yet device 9 makes it a new file.
  EXPECT_FALSE(taken.take({9, 1}));
}

TEST(Xmalloc, ServesFromBlocksOf2048) {
  arena_left = 0;  // as at the start of a run
  // The empty request uses no bytes, so the request for 3 gets the same address. It takes 8 bytes
  // where pointers have 8.
  char* first = static_cast<char*>(arena_alloc(0));
  EXPECT_EQ(arena_left, 2048);  // even an empty request starts a block
  EXPECT_EQ(arena_alloc(3), first);
  EXPECT_EQ(arena_left, 2048 - 8);  // rounded to pointer alignment
  EXPECT_EQ(reinterpret_cast<uintptr_t>(arena_alloc(5)) % alignof(void*), 0u);

  // Only the count is set by hand; arena_next stays in the block. The request for 15 is compared
  // before rounding, then takes 16 and leaves 0.
  arena_left = 16;
  char* next = arena_next;
  EXPECT_EQ(arena_alloc(15), next);  // below what is left: served from the block
  EXPECT_EQ(arena_left, 0);
  arena_left = 16;
  next = arena_next;
  EXPECT_NE(arena_alloc(16), next);  // as large as what is left: a new block
  EXPECT_EQ(arena_left, 2048 - 16);

  arena_alloc(2048);  // fills a fresh block exactly
  EXPECT_EQ(arena_left, 0);

  // The current block keeps its 1000 bytes for later small requests. Writing the last byte touches
  // the far end of the large one.
  arena_left = 1000;
  char* big = static_cast<char*>(arena_alloc(100000));  // a block of its own
  big[99999] = 1;
  EXPECT_EQ(arena_left, 1000);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces sanitizers by the macros above and Clang through __has_feature, so both are asked.
#define HVIEW_OWN_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HVIEW_OWN_MALLOC 0
#endif
#endif
#if !defined(HVIEW_OWN_MALLOC) && defined(__GLIBC__)
// mallinfo2 belongs to glibc; elsewhere the macro stays undefined and the test below skips.
#define HVIEW_OWN_MALLOC 1
#endif

TEST(Xmalloc, ReleaseGivesBackEveryBlock) {
#if defined(HVIEW_OWN_MALLOC) && HVIEW_OWN_MALLOC
  // Blocks left by earlier tests must go first, or the later release would free them too and hide
  // a leak.
  arena_release();
  size_t before = mallinfo2().uordblks;
  // Each 100 rounds up to 104, so a block serves 19 requests and 1000 of them need 53 blocks.
  for (int i = 0; i < 1000; i++) arena_alloc(100);    // some 50 blocks of 2048
  for (int i = 0; i < 20; i++) arena_alloc(100000);   // blocks of their own
  EXPECT_GT(mallinfo2().uordblks, before + 2000000);
  arena_release();
  EXPECT_LE(mallinfo2().uordblks, before);
  EXPECT_EQ(arena_left, 0);
  arena_alloc(8);  // serves again, from a new block
  EXPECT_EQ(arena_left, 2048 - 8);
#else
  GTEST_SKIP() << "counts the C library's own heap, which the sanitizers replace";
#endif
}

// As signed char, \x80 would be negative and sort before "z". Case is not folded either: "Z" comes
// before "a".
TEST(CompareNames, IsUnsignedBytewise) {
  EXPECT_EQ(compare_names("a", "b"), -1);
  EXPECT_EQ(compare_names("b", "a"), 1);
  EXPECT_EQ(compare_names("ab", "ab"), 0);
  EXPECT_EQ(compare_names("ab", "abc"), -1);
  EXPECT_EQ(compare_names("\x80", "z"), 1);
  EXPECT_EQ(compare_names("_", "a"), -1);
  EXPECT_EQ(compare_names("Z", "a"), -1);
}

// The texts move between the nodes while the links stay, so n1 is still the head and n3 still the
// tail.
TEST(SortNodeTexts, SortsTextsInPlace) {
  char a[] = "man2", b[] = "README", c[] = "man1";
  NameNode n3 = {c, nullptr}, n2 = {b, &n3}, n1 = {a, &n2};
  sort_node_texts(&n1, 3);
  EXPECT_STREQ(n1.text, "README");
  EXPECT_STREQ(n2.text, "man1");
  EXPECT_STREQ(n3.text, "man2");
  EXPECT_EQ(list_tail(&n1), &n3);
}

std::vector<std::string> sections_of(const std::string& text) {
  SectionList list = build_section_list(text.c_str());
  return std::vector<std::string>(list.dirs, list.dirs + list.count);
}

// Blanks and semicolons both separate entries, and runs of them add no empty ones. Nothing is
// looked up on disk for plain entries: "/no/such" stays, twice.
TEST(BuildSectionList, PlainEntries) {
  using V = std::vector<std::string>;
  EXPECT_EQ(sections_of(""), V{});
  EXPECT_EQ(sections_of(" ;; ; "), V{});
  EXPECT_EQ(sections_of("C:\\HELP;D:\\DOC"), (V{"C:\\HELP", "D:\\DOC"}));
  EXPECT_EQ(sections_of(" C:\\HELP  D:\\DOC; "), (V{"C:\\HELP", "D:\\DOC"}));
  EXPECT_EQ(sections_of("/no/such;/no/such"), (V{"/no/such", "/no/such"}));
}

// "*" passes over _old and .git; a pattern beginning with "_" is needed to reach _old.
TEST(BuildSectionList, WildcardEntriesExpandSortedInPlace) {
  TempDir t;
  t.mkdir("man/man2");
  t.mkdir("man/man1");
  t.write("man/README");
  t.mkdir("man/_old");
  t.mkdir("man/.git");
  std::string man = t / "man";
  using V = std::vector<std::string>;
  EXPECT_EQ(sections_of(man + "/*"), (V{man + "/README", man + "/man1", man + "/man2"}));
  EXPECT_EQ(sections_of("A;" + man + "/m*;B"), (V{"A", man + "/man1", man + "/man2", "B"}));
  EXPECT_EQ(sections_of(man + "/X*;B"), V{"B"});
  EXPECT_EQ(sections_of(man + "/_*"), V{man + "/_old"});
  EXPECT_EQ(sections_of(man + "/man1]"), V{});  // "]" alone makes a wildcard entry
  EXPECT_EQ(sections_of(t / "nosuch/*"), V{});
}

TEST(BuildSectionList, LongEntriesGrowToFit) {
  TempDir t;
  std::string deep = t.path;
  // Windows paths stop at 260 characters; either length is far beyond the
  // 66 bytes of the original buffers.
  size_t length = path_separator == '\\' ? 200 : 300;
  while (deep.size() < length) deep += "/directory_name_of_some_length";
  // mkdir gets the path relative to the temporary directory, so its path and one slash are cut
  // off.
  t.mkdir(deep.substr(t.path.size() + 1) + "/sub");
  std::string entry = deep + "/s*";
  std::vector<std::string> v = sections_of(entry + ";" + std::string(5000, 'x'));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0], deep + "/sub");
  EXPECT_EQ(v[1], std::string(5000, 'x'));
}

// The only match lies in the last of five sections and is longer than the name asked for. Trying
// exact names and then prefixes in separate passes would count more than 5 searches.
TEST(FindDocument, OnePassPerSection) {
  TempDir t;
  for (int s = 0; s < 5; s++)
    for (int d = 0; d < 20; d++) t.write("s" + std::to_string(s) + "/d" + std::to_string(d) + ".DOC");
  t.write("s4/target-long.DOC");
  std::vector<std::string> dirs;
  std::vector<char*> sections;
  for (int s = 0; s < 5; s++) dirs.push_back(t / ("s" + std::to_string(s)));
  // These pointers lead into the strings of dirs, so they are taken only once dirs has stopped
  // growing.
  for (std::string& d : dirs) sections.push_back(&d[0]);
  long before = dir_search_count();
  std::string path = find_document({sections.data(), 5}, 0, "target", ".DOC");
  ASSERT_NE(path, "");
  EXPECT_EQ(path, dirs[4] + path_separator + "target-long.DOC");
  EXPECT_EQ(dir_search_count() - before, 5);
}

}  // namespace
