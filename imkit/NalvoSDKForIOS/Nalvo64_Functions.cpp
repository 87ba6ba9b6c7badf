#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"

#include <cstring>
#include <vector>

#include "imkit/imcore/src/SsoListCipher.h"
#include "platform/Crypto.h"

namespace {

template <typename T>
int32_t ReadBigEndian(const uint8_t** cursor, int32_t* remaining, T* out, int32_t shortResult) {
  if (!cursor || !*cursor || !out) return -1;
  if (remaining && *remaining < static_cast<int32_t>(sizeof(T))) return shortResult;
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value = static_cast<T>((value << 8) | (*cursor)[i]);
  *out = value;
  *cursor += sizeof(T);
  if (remaining) *remaining -= static_cast<int32_t>(sizeof(T));
  return 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int32_t Nalvo64_GetChar(const uint8_t** cursor, int32_t* remaining, uint8_t* out) {
  return ReadBigEndian(cursor, remaining, out, -1);
}

int32_t Nalvo64_GetWord(const uint8_t** cursor, int32_t* remaining, uint16_t* out) {
  return ReadBigEndian(cursor, remaining, out, -1);
}

int32_t Nalvo64_GetDDWord(const uint8_t** cursor, int32_t* remaining, uint64_t* out) {
  return ReadBigEndian(cursor, remaining, out, -2);
}

void Nalvo64_MD5(uint8_t out[16], const void* bytes, size_t length) {
  const auto digest = plat::Crypto::md5(
      plat::ByteView(static_cast<const uint8_t*>(bytes), length));
  std::memcpy(out, digest.data(), 16);
}

std::string Nalvo64_SaltedPasswordKey(const std::string& passwordMd5, uint64_t number) {
  std::string material = passwordMd5;
  for (int shift = 56; shift >= 0; shift -= 8) material.push_back(char((number >> shift) & 0xff));
  std::string key(16, '\0');
  Nalvo64_MD5(reinterpret_cast<uint8_t*>(key.data()), material.data(), material.size());
  return key;
}

int32_t Nalvo64_TeaEncrypt(const void* in, size_t length, const uint8_t key[16], uint8_t* out,
                           size_t* outLength) {
  if (!out || !outLength || !key || (!in && length)) return 0;
  if (*outLength < imcore::SsoListCipher::EncryptedLength(length)) return 0;
  const std::string cipher = imcore::SsoListCipher::Instance().Encrypt(in, length, key);
  std::memcpy(out, cipher.data(), cipher.size());
  *outLength = cipher.size();
  return 1;
}

int32_t Nalvo64_TeaDecrypt(const void* in, size_t length, const uint8_t key[16], uint8_t* out,
                           size_t* outLength) {
  if (!in || !out || !outLength || !key) return 0;
  std::string plain;
  if (!imcore::SsoListCipher::Instance().Decrypt(in, length, key, &plain)) return 0;
  if (plain.size() > *outLength) return 0;
  std::memcpy(out, plain.data(), plain.size());
  *outLength = plain.size();
  return 1;
}

std::optional<std::string> Nalvo64_TeaEncryptBytes(const std::string& plain,
                                                   const std::string& key) {
  if (key.size() != 16) return std::nullopt;
  return imcore::SsoListCipher::Instance().Encrypt(plain.data(), plain.size(),
                                                   reinterpret_cast<const uint8_t*>(key.data()));
}

std::optional<std::string> Nalvo64_TeaDecryptBytes(const std::string& cipher,
                                                   const std::string& key) {
  if (key.size() != 16) return std::nullopt;
  std::string plain;
  if (!imcore::SsoListCipher::Instance().Decrypt(cipher.data(), cipher.size(),
                                                 reinterpret_cast<const uint8_t*>(key.data()),
                                                 &plain))
    return std::nullopt;
  return plain;
}

bool Nalvo64_RandomString(char* buffer, size_t n) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  if (!buffer) return false;
  std::vector<char> text(n);
  size_t filled = 0;
  while (filled < n) {
    uint8_t draws[64];
    if (!plat::Crypto::randomBytes(draws, sizeof(draws))) return false;
    for (uint8_t draw : draws) {
      // 248 = 4 * 62: drawing below it keeps every character equally likely.
      if (draw < 248 && filled < n) text[filled++] = kAlphabet[draw % 62];
    }
  }
  if (n) std::memcpy(buffer, text.data(), n);
  return true;
}

std::string Nalvo64_BytesToHex(const void* bytes, size_t length) {
  static const char kDigits[] = "0123456789ABCDEF";
  const auto* p = static_cast<const uint8_t*>(bytes);
  std::string text;
  text.reserve(length * 2);
  for (size_t i = 0; p && i < length; ++i) {
    text.push_back(kDigits[p[i] >> 4]);
    text.push_back(kDigits[p[i] & 0xf]);
  }
  return text;
}

bool Nalvo64_HexToBytes(const char* hex, size_t digits, uint8_t* out, size_t* count) {
  if (!hex || !out || !count) return false;
  size_t read = 0;
  for (; read < *count && read * 2 + 1 < digits; ++read) {
    const int high = HexDigit(hex[read * 2]);
    const int low = HexDigit(hex[read * 2 + 1]);
    if (high < 0 || low < 0) {
      *count = read;
      return false;
    }
    out[read] = static_cast<uint8_t>(high << 4 | low);
  }
  *count = read;
  return true;
}
