// Test support for the video packet writers: an independent GF(2^8)
// product (shift and reduce by 0x11D, no tables), the parity a group must
// carry computed with it, and a capture of the AV log's lines.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace videopacket_test {

inline uint8_t gfMultiply(uint8_t a, uint8_t b) {
  uint32_t product = 0;
  uint32_t x = a;
  for (int bit = 0; bit < 8; ++bit) {
    if (b & (1u << bit)) product ^= x;
    x <<= 1;
    if (x & 0x100) x ^= 0x11D;
  }
  return static_cast<uint8_t>(product);
}

inline uint8_t gfPower(uint8_t base, int exponent) {
  uint8_t result = 1;
  for (int i = 0; i < exponent; ++i) result = gfMultiply(result, base);
  return result;
}

// Parity row i over the data spans: the sum over j of (j + 1)^i x D_j.
inline std::vector<uint8_t> expectedParity(const std::vector<std::vector<uint8_t>>& data, int row) {
  std::vector<uint8_t> parity(data.empty() ? 0 : data[0].size(), 0);
  for (size_t j = 0; j < data.size(); ++j) {
    const uint8_t c = gfPower(static_cast<uint8_t>(j + 1), row);
    for (size_t b = 0; b < parity.size(); ++b) parity[b] ^= gfMultiply(c, data[j][b]);
  }
  return parity;
}

// Captures every line the AV log writes while it lives, from any thread.
class LogCapture {
 public:
  LogCapture() {
    {
      std::lock_guard<std::mutex> lock(mutex());
      lines().clear();
    }
    LogWriter::GetInstance()->SetLogParam(false, false, "", &LogCapture::capture);
  }
  ~LogCapture() { LogWriter::resetForTesting(); }
  bool contains(const std::string& text) const { return count(text) > 0; }
  size_t count() const {
    std::lock_guard<std::mutex> lock(mutex());
    return lines().size();
  }
  size_t count(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex());
    size_t n = 0;
    for (const std::string& line : lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string>& lines() {
    static std::vector<std::string> captured;
    return captured;
  }
  static int capture(const char* line, int) {
    std::lock_guard<std::mutex> lock(mutex());
    lines().emplace_back(line);
    return 0;
  }
};

}  // namespace videopacket_test
