// Hex text <-> bytes for the byte-exact vectors of the protocol tests.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace improto_test {

// "0A 01 67" -> bytes; blanks are ignored.
inline std::string Bytes(std::string_view hex) {
  std::string out;
  int hi = -1;
  for (char c : hex) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10);
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<char>((hi << 4) | v));
      hi = -1;
    }
  }
  return out;
}

// Bytes -> "0A 01 67".
inline std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 0xf]);
  }
  return out;
}

// Text -> its bytes as hex, for writing vectors that hold texts.
inline std::string TextHex(std::string_view text) { return Hex(text); }

}  // namespace improto_test
