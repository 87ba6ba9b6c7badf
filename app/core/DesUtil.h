// DesUtil: a text enciphered into upper-case hexadecimal and back with
// single DES (ECB, PKCS#7) under the first 8 bytes of a key text. The money
// screens keep store receipts enciphered this way and the live rooms
// decipher stream addresses; both pass the request-signing secret of the
// build's settings as the key. Class operations only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/BaseModel.h"

class DesUtil : public BaseModel {
 public:
  // The UTF-8 bytes of `plain` enciphered, as upper-case hexadecimal; none
  // on failure (a key shorter than 8 bytes).
  static std::optional<std::string> encryptUseDES(std::string_view plain, std::string_view key);
  // Hexadecimal (any case) deciphered and read as UTF-8; none when the
  // bytes are not whole blocks, the padding is bad or the text not UTF-8.
  static std::optional<std::string> decryptUseDES(std::string_view hex, std::string_view key);

  static std::string stringWithHexBytes2(const std::vector<uint8_t>& bytes);
  // Two characters per byte, high half first; a last single digit is
  // ignored; a character that is not a hexadecimal digit counts as 0.
  static std::vector<uint8_t> parseHexToByteArray(std::string_view hex);
  // Lower-case hexadecimal of the bytes before the first zero byte.
  static std::string parseByte2HexString(const char* bytes);
  static std::string parseByteArray2HexString(const char* bytes);
};
