#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "imkit/imcore/src/StringFormat.h"

namespace imcore {
namespace {

TEST(StringFormat, KeepsTextsOnBothSidesOfTheStackBuffer) {
  for (size_t length : {size_t(0), size_t(1), size_t(1023), size_t(1024), size_t(5000)}) {
    const std::string text(length, 'x');
    EXPECT_EQ(string_format("%s", text.c_str()), text) << length;
  }
  EXPECT_EQ(string_format("%d|%s|%llu", -7, "ab", 18446744073709551615ull),
            "-7|ab|18446744073709551615");
}

TEST(StringFormat, Uint64ToStringHasNoSignNorLeadingZeros) {
  const struct {
    uint64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {1000, "1000"},
      {std::numeric_limits<uint64_t>::max(), "18446744073709551615"},
  };
  for (const auto& c : cases) EXPECT_EQ(Uint64ToString(c.value), c.text);
}

TEST(StringFormat, BytesToHexStringIsLowerCaseHighNibbleFirst) {
  const uint8_t bytes[] = {0x00, 0xAB, 0xFF, 0x10, 0x09};
  EXPECT_EQ(BytesToHexString(bytes, 3), "00abff");
  EXPECT_EQ(BytesToHexString(bytes, 5), "00abff1009");
  EXPECT_EQ(BytesToHexString(bytes, 0), "");
  EXPECT_EQ(BytesToHexString(nullptr, 4), "");
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  const std::string hex = BytesToHexString(all);
  ASSERT_EQ(hex.size(), 512u);
  EXPECT_EQ(hex.substr(0, 6), "000102");
  EXPECT_EQ(hex.substr(0x7f * 2, 6), "7f8081");
  EXPECT_EQ(hex.substr(508), "feff");
}

}  // namespace
}  // namespace imcore
