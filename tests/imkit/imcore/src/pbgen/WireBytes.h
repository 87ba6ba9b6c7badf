// Hex helpers for byte-exact protocol vectors in tests.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace improto_test {

// "0A 08 12" -> the bytes; spaces are ignored.
inline std::string bytesFromHex(std::string_view hex) {
  std::string out;
  int hi = -1;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else {
      continue;
    }
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<char>(hi * 16 + v));
      hi = -1;
    }
  }
  return out;
}

// The bytes as upper-case hex pairs separated by spaces.
inline std::string hexOf(std::string_view bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    if (!out.empty()) {
      out.push_back(' ');
    }
    out += buf;
  }
  return out;
}

// Normalises a hex vector to the form hexOf() prints.
inline std::string hexNorm(std::string_view hex) { return hexOf(bytesFromHex(hex)); }

}  // namespace improto_test
