// Test support for the internal bridge: bytes from hexadecimal text and
// back, for the hand-worked packet vectors.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

namespace bridgetest {

// "08 01 1A 02" -> the four bytes; blanks are ignored.
inline std::string Bytes(const std::string& hex) {
  std::string out;
  std::string digits;
  for (char c : hex) {
    if (c == ' ') continue;
    digits.push_back(c);
    if (digits.size() == 2) {
      out.push_back(static_cast<char>(std::stoul(digits, nullptr, 16)));
      digits.clear();
    }
  }
  return out;
}

inline std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", c);
    out += buf;
  }
  return out;
}

inline std::string TextHex(const std::string& text) { return Hex(text); }

}  // namespace bridgetest
