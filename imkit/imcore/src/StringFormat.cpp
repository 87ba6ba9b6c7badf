#include "imkit/imcore/src/StringFormat.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace imcore {

const char* const kStringFormatError = "(string_format error)";

std::string string_format(const char* format, ...) {
  char stackBuffer[1024];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = vsnprintf(stackBuffer, sizeof(stackBuffer), format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return kStringFormatError;
  }
  if (length < static_cast<int>(sizeof(stackBuffer))) {
    va_end(again);
    return std::string(stackBuffer, static_cast<size_t>(length));
  }
  std::unique_ptr<char[]> heap(new char[static_cast<size_t>(length) + 1]);
  const int second = vsnprintf(heap.get(), static_cast<size_t>(length) + 1, format, again);
  va_end(again);
  if (second < 0 || second > length) return kStringFormatError;
  return std::string(heap.get(), static_cast<size_t>(second));
}

std::string Uint64ToString(uint64_t value) {
  char buffer[24];
  const int length = snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(value));
  return std::string(buffer, static_cast<size_t>(length));
}

namespace {

// Two characters per byte value, so that the dump loop is a plain copy.
struct HexTable {
  std::array<char[2], 256> pairs;
  constexpr HexTable() : pairs() {
    const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 256; ++i) {
      pairs[i][0] = digits[i >> 4];
      pairs[i][1] = digits[i & 0xF];
    }
  }
};
constexpr HexTable kHexTable;

}  // namespace

std::string BytesToHexString(const void* data, size_t length) {
  std::string text;
  if (data == nullptr || length == 0) return text;
  text.reserve(length * 2);
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < length; ++i) text.append(kHexTable.pairs[bytes[i]], 2);
  return text;
}

}  // namespace imcore
