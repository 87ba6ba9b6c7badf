/*
 * Turns text into DES-enciphered hexadecimal and back, without keeping state between calls.
 * Encryption passes the cipher's bytes on to stringWithHexBytes2; decryption first runs its input
 * through parseHexToByteArray, and both cut the key with the same helper so that their keys agree.
 * Each cipher outcome is logged, and failure reaches the caller as an empty optional.
 */
#include "app/core/DesUtil.h"

#include <cstring>

#include "platform/ConsoleLog.h"
#include "platform/Crypto.h"
#include "platform/Text.h"

namespace {

constexpr const char* kLogEncryptOk = "DES加密成功";
constexpr const char* kLogEncryptFailed = "DES加密失败";
constexpr const char* kLogDecryptOk = "DES解密成功";
constexpr const char* kLogDecryptFailed = "DES解密失败";

// The first 8 bytes of the key's UTF-8 form; shorter keys stay short and
// make the cipher fail.
std::string_view keyBytes(std::string_view key) {
  // The cut counts bytes, not characters, so a multi-byte character at the boundary is split.
  return key.substr(0, plat::Crypto::kDesKeyLength);
}

uint8_t hexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  return 0;
}

}  // namespace

std::optional<std::string> DesUtil::encryptUseDES(std::string_view plain, std::string_view key) {
  auto cipher = plat::Crypto::desEcbEncrypt(plain, keyBytes(key));
  if (!cipher) {
    plat::ConsoleLog::log(kLogEncryptFailed);
    return std::nullopt;
  }
  plat::ConsoleLog::log(kLogEncryptOk);
  return stringWithHexBytes2(*cipher);
}

std::optional<std::string> DesUtil::decryptUseDES(std::string_view hex, std::string_view key) {
  auto plain = plat::Crypto::desEcbDecrypt(parseHexToByteArray(hex), keyBytes(key));
  if (!plain) {
    plat::ConsoleLog::log(kLogDecryptFailed);
    return std::nullopt;
  }
  plat::ConsoleLog::log(kLogDecryptOk);
  std::string text(plain->begin(), plain->end());
  // The success line above speaks for the cipher alone; deciphered bytes that are not UTF-8 still
  // give no result.
  if (!plat::text::isValidUtf8(text)) return std::nullopt;
  return text;
}

std::string DesUtil::stringWithHexBytes2(const std::vector<uint8_t>& bytes) {
  return plat::text::uppercaseAscii(plat::Crypto::hex(bytes));
}

std::vector<uint8_t> DesUtil::parseHexToByteArray(std::string_view hex) {
  std::vector<uint8_t> out;
  out.reserve(hex.size() / 2);
  // Testing i + 1 keeps the pair inside the text: "ABC" yields the single byte 0xAB.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    // For "4F" this is 4 << 4 | 15, or 64 + 15 = 79.
    out.push_back(static_cast<uint8_t>(hexDigit(hex[i]) << 4 | hexDigit(hex[i + 1])));
  }
  return out;
}

std::string DesUtil::parseByte2HexString(const char* bytes) {
  if (!bytes) return "";
  return plat::Crypto::hex(plat::ByteView(bytes, std::strlen(bytes)));
}

std::string DesUtil::parseByteArray2HexString(const char* bytes) {
  return parseByte2HexString(bytes);
}
