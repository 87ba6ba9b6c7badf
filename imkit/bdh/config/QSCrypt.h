// QSCrypt: the cipher of the transfer's abstracts and download information:
// the kit's one TEA (imcore::SsoListCipher) under a 16-byte key of its
// own, with a switch for each direction. A new cipher has an all-zero key,
// encryption off and decryption on; the frame codec makes one per use and
// turns both on with setFlags(false, false). Not shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imcore {

class SsoListCipher;

class QSCrypt {
 public:
  static constexpr size_t kKeySize = 16;

  // The kit's TEA with padding bytes from the kernel's secure source,
  // drawn a pool at a time per thread.
  QSCrypt();
  // Padding from `cipher`'s random source (known-answer tests).
  explicit QSCrypt(const SsoListCipher& cipher);
  virtual ~QSCrypt();

  // Takes the key only when `length` is exactly 16.
  void setKey(const uint8_t* key, size_t length);
  void setFlags(bool encryptionOff, bool decryptionOff);

  // Writes n + 10 rounded up to a multiple of 8 bytes to `out`, which must
  // have that room, and their count to `outLength`; with encryption off
  // nothing is written.
  void encrypt(const uint8_t* plain, uint32_t n, uint8_t* out, uint32_t* outLength) const;
  // `length` holds the room of `out` and, on success, the plaintext's
  // length. False, with `out` and `length` untouched, when decryption is
  // off, the ciphertext is malformed or the plaintext does not fit.
  bool decrypt(const uint8_t* cipher, uint32_t n, uint8_t* out, uint32_t* length) const;

 private:
  const SsoListCipher& cipher_;
  uint8_t key_[kKeySize] = {};
  bool encryption_off_ = true;
  bool decryption_off_ = false;
};

}  // namespace imcore
