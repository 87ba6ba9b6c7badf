/*
 * Checks Base64Encode against known texts, at the exact buffer limit and with bad arguments. The
 * capacity argument works both ways: it brings in the buffer size and, on success, returns the
 * text length without the closing zero.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace base64_test {

struct Base64Case {
  std::vector<uint8_t> input;
  std::string text;
};

TEST(Base64Test, EncodesTheStandardVectorsWithPadding) {
  const std::vector<Base64Case> cases = {
      {{}, ""},
      {{'f'}, "Zg=="},
      {{'f', 'o'}, "Zm8="},
      {{'f', 'o', 'o'}, "Zm9v"},
      {{'f', 'o', 'o', 'b'}, "Zm9vYg=="},
      {{'f', 'o', 'o', 'b', 'a'}, "Zm9vYmE="},
      {{'f', 'o', 'o', 'b', 'a', 'r'}, "Zm9vYmFy"},
      {{0xFB, 0xFF}, "+/8="},
      {{0x00, 0x00, 0x00}, "AAAA"},
  };
  for (const Base64Case& c : cases) {
    // The buffer has room for exactly the text and its zero byte. Filling it with 'x' makes a
    // missing terminator show up in the comparison.
    std::vector<char> out(c.text.size() + 1, 'x');
    int32_t capacity = static_cast<int32_t>(out.size());
    ASSERT_EQ(Base64Encode(c.input.data(), static_cast<int32_t>(c.input.size()), out.data(),
                           &capacity),
              0)
        << c.text;
    EXPECT_EQ(capacity, static_cast<int32_t>(c.text.size()));
    EXPECT_EQ(std::string(out.data()), c.text);
  }
}

TEST(Base64Test, TheZeroByteMustFit) {
  const uint8_t input[3] = {'f', 'o', 'o'};
  char out[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  // Three bytes become four characters, so with the zero byte five are needed. A capacity of 4 is
  // refused before anything is written.
  int32_t capacity = 4;
  EXPECT_EQ(Base64Encode(input, 3, out, &capacity), -1);
  EXPECT_EQ(capacity, 4);
  EXPECT_EQ(out[0], 'x');

  capacity = 5;
  ASSERT_EQ(Base64Encode(input, 3, out, &capacity), 0);
  EXPECT_EQ(capacity, 4);
  EXPECT_EQ(std::string(out, 5), std::string("Zm9v\0", 5));
  EXPECT_EQ(out[5], 'x');
}

TEST(Base64Test, RefusesANegativeLengthOrMissingArguments) {
  const uint8_t input[1] = {1};
  char out[16];
  int32_t capacity = 16;
  EXPECT_EQ(Base64Encode(input, -1, out, &capacity), -1);
  EXPECT_EQ(Base64Encode(input, 1, nullptr, &capacity), -1);
  EXPECT_EQ(Base64Encode(input, 1, out, nullptr), -1);
  EXPECT_EQ(Base64Encode(nullptr, 1, out, &capacity), -1);
  // None of the refused calls changed the capacity.
  EXPECT_EQ(capacity, 16);
}

}  // namespace base64_test
