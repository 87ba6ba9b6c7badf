/*
 * Checks the text layout of hexDump: an offset, up to 16 bytes in hex pairs, and a character
 * column. A full line is 8 characters of offset, 40 of hex, 16 of text and a newline, 65 in all.
 * Multi-line dumps go through splitLines, so the tests can check line count and width separately.
 */
#include "imkit/bdh/utils/HexDump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hexdump_test {

// Each piece keeps its newline, so line sizes include it. A last piece without one is kept too,
// and an empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start + 1));
    start = end + 1;
  }
  return lines;
}

TEST(HexDumpTest, ShortLinePadsToTheCharacterColumn) {
  const uint8_t bytes[] = {0x41, 0x00, 0x7E};
  const std::string text = openbdh::hexDump(bytes, sizeof bytes);
  // The offset and "4100 7E" take 8 + 7 = 15 characters, so 33 spaces lead to column 48. Three
  // characters and the newline make 52.
  const std::string expected =
      "0x0000: 4100 7E" + std::string(48 - 15, ' ') + "A.~\n";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(text.size(), 52u);
  EXPECT_EQ(text.find("A.~"), 48u);  // the 49th character
}

TEST(HexDumpTest, FullLinesAndALastPartialLine) {
  // 0x20 (space) and 0x7F are not shown as themselves; 0x21 and 0x7E are.
  std::string bytes;
  for (int i = 0; i < 16; ++i) bytes.push_back(static_cast<char>(0x20 + i));
  bytes.push_back('\x7F');
  const std::vector<std::string> lines = splitLines(openbdh::hexDump(bytes));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "0x0000: 2021 2223 2425 2627 2829 2A2B 2C2D 2E2F .!\"#$%&'()*+,-./\n");
  EXPECT_EQ(lines[0].size(), 65u);
  EXPECT_EQ(lines[1], "0x0010: 7F" + std::string(48 - 10, ' ') + ".\n");
}

TEST(HexDumpTest, DumpsAtMostTheFirst16128Bytes) {
  const std::string bytes(20000, 'z');
  const std::vector<std::string> lines = splitLines(openbdh::hexDump(bytes));
  ASSERT_EQ(lines.size(), 1008u);
  for (const std::string& line : lines) ASSERT_EQ(line.size(), 65u);
  EXPECT_EQ(lines.back().substr(0, 8), "0x3ef0: ");
  // Exactly 16128 bytes fill the 1008 lines.
  EXPECT_EQ(openbdh::hexDump(std::string(16128, 'z')).size(), 1008u * 65u);
}

TEST(HexDumpTest, NoBytesGiveAnEmptyText) {
  EXPECT_EQ(openbdh::hexDump(std::string()), "");
  // A null pointer gives an empty text even when the length is not zero.
  EXPECT_EQ(openbdh::hexDump(nullptr, 10), "");
}

}  // namespace hexdump_test
