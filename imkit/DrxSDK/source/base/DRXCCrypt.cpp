/*
 * Wraps SsoListCipher and the platform's MD5 for raw buffers and byte strings. Init and SetKey
 * must come before the first encryption, because a new object skips it. The string overloads size
 * a buffer, call the raw overloads and trim the result to the reported length. A refused Encrypt
 * shows as length 0 or an empty string, a refused Decrypt as false.
 */
#include "imkit/DrxSDK/source/base/DRXCCrypt.h"

#include <cstring>
#include <utility>

#include "imkit/imcore/src/SsoListCipher.h"
#include "platform/Crypto.h"

DRXCCrypt::DRXCCrypt() = default;
DRXCCrypt::~DRXCCrypt() = default;

void DRXCCrypt::Init(uint8_t skipEncrypt, uint8_t skipDecrypt) {
  skipEncrypt_ = skipEncrypt;
  skipDecrypt_ = skipDecrypt;
}

void DRXCCrypt::SetKey(const uint8_t* bytes, int32_t length) {
  // A wrong length leaves the previous key in place, without telling the caller.
  if (!bytes || length != kKeyLength) return;
  std::memcpy(key_, bytes, kKeyLength);
}

void DRXCCrypt::SetRandomSource(RandomSource random) { random_ = std::move(random); }

int32_t DRXCCrypt::EncryptLength(int32_t n) {
  if (n < 0) n = 0;
  // 0 plain bytes give 16 and 7 give 24, since 17 is rounded up.
  return int32_t(imcore::SsoListCipher::EncryptedLength(size_t(n)));
}

void DRXCCrypt::Encrypt(const uint8_t* plain, int32_t n, uint8_t* out, int32_t* outLength) const {
  if (outLength) *outLength = 0;
  if (skipEncrypt_ || !out || n < 0 || (n > 0 && !plain)) return;
  const std::string sealed =
      random_ ? imcore::SsoListCipher(random_).Encrypt(plain, size_t(n), key_)
              : imcore::SsoListCipher::Instance().Encrypt(plain, size_t(n), key_);
  std::memcpy(out, sealed.data(), sealed.size());
  if (outLength) *outLength = int32_t(sealed.size());
}

bool DRXCCrypt::Decrypt(const uint8_t* cipher, int32_t length, uint8_t* out,
                        int32_t* inOutLength) const {
  if (skipDecrypt_ || !cipher || !inOutLength || length < 0) return false;
  std::string plain;
  // Decrypts into a local string first, so out and inOutLength stay untouched when the cipher text
  // or the capacity is rejected.
  if (!imcore::SsoListCipher::Instance().Decrypt(cipher, size_t(length), key_, &plain)) {
    return false;
  }
  if (*inOutLength < 0 || plain.size() > size_t(*inOutLength)) return false;
  if (!plain.empty()) {
    if (!out) return false;
    std::memcpy(out, plain.data(), plain.size());
  }
  *inOutLength = int32_t(plain.size());
  return true;
}

std::string DRXCCrypt::Encrypt(const std::string& plain) const {
  std::string out(size_t(EncryptLength(int32_t(plain.size()))), '\0');
  int32_t written = 0;
  Encrypt(reinterpret_cast<const uint8_t*>(plain.data()), int32_t(plain.size()),
          reinterpret_cast<uint8_t*>(out.data()), &written);
  // While encryption is skipped, written stays 0 and the result is empty rather than zero-filled.
  out.resize(size_t(written));
  return out;
}

bool DRXCCrypt::Decrypt(const std::string& cipher, std::string* plain) const {
  // Padding and trailer make the plain text shorter than the cipher text, so a buffer of the
  // cipher's size is enough.
  std::string out(cipher.size(), '\0');
  int32_t length = int32_t(out.size());
  if (!Decrypt(reinterpret_cast<const uint8_t*>(cipher.data()), int32_t(cipher.size()),
               reinterpret_cast<uint8_t*>(out.data()), &length)) {
    return false;
  }
  out.resize(size_t(length));
  if (plain) *plain = std::move(out);
  return true;
}

void DRXCCrypt::Md5(uint8_t* out, const uint8_t* data, int32_t length) {
  if (!out) return;
  // A negative length is taken as empty input.
  const auto digest = plat::Crypto::md5(plat::ByteView(data, length > 0 ? size_t(length) : 0));
  std::memcpy(out, digest.data(), digest.size());
}

std::string DRXCCrypt::Md5(const std::string& data) {
  const auto digest = plat::Crypto::md5(data);
  return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}
