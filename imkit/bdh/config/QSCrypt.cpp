#include "imkit/bdh/config/QSCrypt.h"

#include <cstring>
#include <string>

#include "imkit/imcore/src/SsoListCipher.h"

namespace imcore {

QSCrypt::QSCrypt() : QSCrypt(SsoListCipher::Instance()) {}

QSCrypt::QSCrypt(const SsoListCipher& cipher) : cipher_(cipher) {}

QSCrypt::~QSCrypt() = default;

void QSCrypt::setKey(const uint8_t* key, size_t length) {
  if (key == nullptr || length != kKeySize) return;
  std::memcpy(key_, key, kKeySize);
}

void QSCrypt::setFlags(bool encryptionOff, bool decryptionOff) {
  encryption_off_ = encryptionOff;
  decryption_off_ = decryptionOff;
}

void QSCrypt::encrypt(const uint8_t* plain, uint32_t n, uint8_t* out,
                      uint32_t* outLength) const {
  if (encryption_off_ || out == nullptr || outLength == nullptr) return;
  const std::string sealed = cipher_.Encrypt(plain, n, key_);
  std::memcpy(out, sealed.data(), sealed.size());
  *outLength = static_cast<uint32_t>(sealed.size());
}

bool QSCrypt::decrypt(const uint8_t* cipher, uint32_t n, uint8_t* out, uint32_t* length) const {
  if (decryption_off_ || cipher == nullptr || length == nullptr) return false;
  std::string plain;
  if (!cipher_.Decrypt(cipher, n, key_, &plain)) return false;
  if (plain.size() > *length) return false;
  if (!plain.empty()) {
    if (out == nullptr) return false;
    std::memcpy(out, plain.data(), plain.size());
  }
  *length = static_cast<uint32_t>(plain.size());
  return true;
}

}  // namespace imcore
