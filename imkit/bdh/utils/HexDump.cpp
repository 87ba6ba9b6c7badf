/*
 * Builds the dump line by line in one growing string: offset, hex pairs, padding up to a fixed
 * column, then the same bytes as characters. The padding keeps the character column aligned on a
 * short last line.
 */
#include "imkit/bdh/utils/HexDump.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace openbdh {

namespace {
constexpr size_t kHexDumpBytesPerLine = 16;
// "0x0000: " plus 16 pairs and 8 spaces: the character column starts here.
constexpr size_t kHexDumpTextColumn = 48;
constexpr size_t kHexDumpLineLength = kHexDumpTextColumn + kHexDumpBytesPerLine + 1;
constexpr char kHexDumpDigits[] = "0123456789ABCDEF";
}  // namespace

std::string hexDump(const void* bytes, size_t length) {
  std::string text;
  if (bytes == nullptr || length == 0) return text;
  const size_t count = std::min(length, kHexDumpMaxBytes);
  const auto* data = static_cast<const uint8_t*>(bytes);
  // Rounds the line count up, so 17 bytes reserve 2 lines of 65 characters.
  text.reserve((count + kHexDumpBytesPerLine - 1) / kHexDumpBytesPerLine * kHexDumpLineLength);

  for (size_t start = 0; start < count; start += kHexDumpBytesPerLine) {
    const size_t lineStart = text.size();
    char offset[16];
    // The last possible offset is 16112, or 0x3ef0, so four digits suffice and the prefix is 8
    // characters long.
    std::snprintf(offset, sizeof offset, "0x%04x: ", static_cast<unsigned>(start));
    text += offset;
    const size_t end = std::min(start + kHexDumpBytesPerLine, count);
    for (size_t i = start; i < end; ++i) {
      text.push_back(kHexDumpDigits[data[i] >> 4]);
      text.push_back(kHexDumpDigits[data[i] & 0x0F]);
      if ((i - start) % 2 == 1) text.push_back(' ');
    }
    // Three bytes give 8 + 6 + 1 = 15 characters and get 33 spaces; a full line already has 48.
    text.resize(lineStart + kHexDumpTextColumn, ' ');
    for (size_t i = start; i < end; ++i) {
      const uint8_t c = data[i];
      text.push_back(c > 0x20 && c < 0x7F ? static_cast<char>(c) : '.');
    }
    text.push_back('\n');
  }
  return text;
}

}  // namespace openbdh
