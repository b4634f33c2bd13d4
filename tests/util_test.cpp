#include <gtest/gtest.h>

#include <string>

#include "driver.h"

namespace {

TEST(NumberText, Decimal) {
  EXPECT_STREQ(number_text(0), "0");
  EXPECT_STREQ(number_text(7), "7");
  EXPECT_STREQ(number_text(65535), "65535");
}

TEST(DecimalValue, ReadsAndSaturates) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"3", 3},        {"3x", 3},        {" \t+12", 12},    {"-4", -4},
      {"", 0},         {"x", 0},         {"+", 0},          {"32767", 32767},
      {"32768", 32767}, {"99999999999999999999", 32767},    {"-32768", -32768},
      {"-99999999999999999999", -32768}, {"007", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(decimal_value(c.text), c.value) << c.text;
}

TEST(BaseName, LastComponent) {
  const struct {
    const char* path;
    const char* base;
  } cases[] = {
      {"A:", ""},           {"DIR\\", ""},        {"A:NAME", "NAME"},
      {"C:\\DOS\\PROG.EXE", "PROG.EXE"}, {"/usr/share/help", "help"},
      {"plain", "plain"},   {"dir/", ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(base_name(c.path), c.base) << c.path;
}

}  // namespace
