#include "imkit/Vossa/source/CCrypt.h"

#include <cstring>
#include <vector>

#include "imkit/imcore/src/SsoListCipher.h"
#include "platform/Crypto.h"

namespace zelsdk {

namespace {

// A cipher with both directions on and the key taken, or nothing.
std::optional<CCrypt> keyedCipher(const uint8_t* key, size_t keyLen) {
  CCrypt crypt;
  crypt.setMode(0, 0);
  if (!crypt.setKey(key, keyLen)) return std::nullopt;
  return crypt;
}

const uint8_t* textBytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

}  // namespace

void CCrypt::setMode(uint8_t encryptMode, uint8_t decryptMode) {
  encryptMode_ = encryptMode;
  decryptMode_ = decryptMode;
}

bool CCrypt::setKey(const uint8_t* key, size_t length) {
  if (key == nullptr || length != kKeySize) return false;
  std::memcpy(key_, key, kKeySize);
  hasKey_ = true;
  return true;
}

size_t CCrypt::paddedLength(size_t n) const {
  if (encryptMode_ > 1) return 0;
  return imcore::SsoListCipher::EncryptedLength(n);
}

void CCrypt::encrypt(const uint8_t* plain, size_t n, uint8_t* out, size_t* outLength) const {
  if (outLength) *outLength = 0;
  if (encryptMode_ != 0 || !hasKey_ || out == nullptr || (n > 0 && plain == nullptr)) return;
  const std::string sealed = imcore::SsoListCipher::Instance().Encrypt(plain, n, key_);
  std::memcpy(out, sealed.data(), sealed.size());
  if (outLength) *outLength = sealed.size();
}

bool CCrypt::decrypt(const uint8_t* cipher, size_t length, uint8_t* out,
                     size_t* inOutLength) const {
  if (decryptMode_ != 0 || !hasKey_ || cipher == nullptr || inOutLength == nullptr) return false;
  std::string plain;
  if (!imcore::SsoListCipher::Instance().Decrypt(cipher, length, key_, &plain)) return false;
  if (plain.size() > *inOutLength) return false;
  if (!plain.empty()) {
    if (out == nullptr) return false;
    std::memcpy(out, plain.data(), plain.size());
  }
  *inOutLength = plain.size();
  return true;
}

void CCrypt::encryptBlock(const uint8_t in[kBlockSize], uint8_t out[kBlockSize],
                          const uint8_t key[kKeySize]) {
  imcore::SsoListCipher::EncryptBlock(in, out, key);
}

void CCrypt::decryptBlock(const uint8_t in[kBlockSize], uint8_t out[kBlockSize],
                          const uint8_t key[kKeySize]) {
  imcore::SsoListCipher::DecryptBlock(in, out, key);
}

std::optional<std::string> TeaEncryptWithParseBytes(const std::string& data, const uint8_t* key,
                                                    size_t keyLen) {
  const auto crypt = keyedCipher(key, keyLen);
  if (!crypt) return std::nullopt;
  std::string out(crypt->paddedLength(data.size()) + 1, '\0');
  size_t written = 0;
  crypt->encrypt(textBytes(data), data.size(), reinterpret_cast<uint8_t*>(out.data()), &written);
  out.resize(written);
  return out;
}

std::optional<std::string> TeaEncryptWithParseString(const std::string& data,
                                                     const std::string& key) {
  return TeaEncryptWithParseBytes(data, textBytes(key), key.size());
}

std::optional<std::string> TeaDecryptWithParseString(const std::string& data,
                                                     const std::string& key) {
  const auto crypt = keyedCipher(textBytes(key), key.size());
  if (!crypt) return std::nullopt;
  std::string out(data.size() + 1, '\0');
  size_t length = data.size();
  if (!crypt->decrypt(textBytes(data), data.size(), reinterpret_cast<uint8_t*>(out.data()),
                      &length)) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

std::optional<std::string> TeadBlogEncryptWithParseString(const std::string& data,
                                                          const std::string& key) {
  const auto sealed = TeaEncryptWithParseString(data, key);
  if (!sealed) return std::nullopt;
  return plat::Crypto::hex(*sealed);
}

}  // namespace zelsdk
