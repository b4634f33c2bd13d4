#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "slot_patch.h"

namespace {

// An image with filler around one empty slot per id, as the build lays it.
std::vector<char> image_with_slots() {
  std::vector<char> image(64, 'x');
  for (const char* id : {"ptid", "suid", "pgid"}) {
    image.push_back(0x7F);
    image.push_back(0x11);
    image.push_back(0x11);
    image.insert(image.end(), id, id + 4);
    image.insert(image.end(), 129, '\0');
  }
  image.insert(image.end(), 32, 'y');
  return image;
}

size_t slot_at(const std::vector<char>& image, const char* id) {
  std::string mark = std::string("\x11\x11") + id;
  return std::string(image.data(), image.size()).find(mark) - 1;
}

TEST(PatchSlot, WritesValueAndOffset) {
  std::vector<char> image = image_with_slots();
  ASSERT_EQ(patch_slot(image.data(), image.size(), "suid", ".TXT"), 0);
  size_t s = slot_at(image, "suid");
  EXPECT_EQ(image[s], 7);
  EXPECT_STREQ(image.data() + s + 7, ".TXT");
  EXPECT_EQ(image[slot_at(image, "ptid")], 0x7F);
}

TEST(PatchSlot, SecondShorterValueAndEmptyValue) {
  std::vector<char> image = image_with_slots();
  ASSERT_EQ(patch_slot(image.data(), image.size(), "pgid", "less -R +%l %f"), 0);
  ASSERT_EQ(patch_slot(image.data(), image.size(), "pgid", "more"), 0);
  size_t s = slot_at(image, "pgid");
  EXPECT_STREQ(image.data() + s + 7, "more");
  EXPECT_EQ(image[s + 7 + 5], '-');  // the rest of the longer value stays
  ASSERT_EQ(patch_slot(image.data(), image.size(), "pgid", ""), 0);
  EXPECT_EQ(image[s], 0x7F);
}

TEST(PatchSlot, RefusesWhatIsNoSlot) {
  std::vector<char> image = image_with_slots();
  std::vector<char> before = image;
  EXPECT_EQ(patch_slot(image.data(), image.size(), "xxid", "v"), -1);
  EXPECT_EQ(patch_slot(image.data(), image.size(), "ptid", std::string(128, 'v').c_str()), -1);
  EXPECT_EQ(image, before);

  // A mark at the first byte, and one too close to the end, are no slots.
  char at_start[] = "\x11\x11ptid\0\0\0\0\0\0";
  EXPECT_EQ(patch_slot(at_start, sizeof at_start, "ptid", "a"), -1);
  std::vector<char> at_end = {'x', 0x11, 0x11, 'p', 't', 'i', 'd', 0, 0, 0};
  EXPECT_EQ(patch_slot(at_end.data(), at_end.size(), "ptid", "abc"), -1);
  EXPECT_EQ(patch_slot(at_end.data(), at_end.size(), "ptid", "a"), 0);
  EXPECT_EQ(at_end[0], 7);
  EXPECT_EQ(patch_slot(at_end.data(), 8, "ptid", ""), -1);  // 8 bytes hold no slot
}

TEST(PatchSlot, MarkWithOtherIdSkipsTwoBytes) {
  // "\x11\x11" then "\x11\x11ptid" starting one byte later: the scan jumps
  // past it, as it always has.
  std::vector<char> image = {'x', 0x11, 0x11, 0x11, 0x11, 'p', 't', 'i', 'd'};
  image.insert(image.end(), 20, '\0');
  EXPECT_EQ(patch_slot(image.data(), image.size(), "ptid", "a"), -1);
}

}  // namespace
