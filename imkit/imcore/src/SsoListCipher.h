// SsoListCipher: the kit's TEA cipher: 16 rounds on 8-byte big-endian
// blocks, chained, with random padding and a trailer of seven zero bytes
// that decryption checks. The one implementation for the core's
// server-list exchange, the transport and the login kit.
//
// Encrypted length of n bytes: n + 10 raised to the next multiple of 8.
// Decryption answers nothing (empty bytes, or false) for a wrong length, a
// pad that leaves no room, or a non-zero trailer byte.
//
// The cipher keeps no working state, so one instance serves every thread;
// its random source supplies the padding bytes (the low 8 bits of each
// 32-bit draw) and can be replaced, e.g. for known-answer tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace imcore {

class SsoListCipher {
 public:
  using RandomSource = std::function<uint32_t()>;
  static constexpr size_t kKeySize = 16;

  // Padding bytes from the kernel's secure source (PooledRandomUint32).
  SsoListCipher();
  explicit SsoListCipher(RandomSource random);

  static SsoListCipher& Instance();
  static size_t EncryptedLength(size_t plainLength);
  // One 8-byte block through the 16 rounds, without chaining or padding.
  static void EncryptBlock(const uint8_t in[8], uint8_t out[8], const uint8_t key[kKeySize]);
  static void DecryptBlock(const uint8_t in[8], uint8_t out[8], const uint8_t key[kKeySize]);

  std::string Encrypt(const void* plain, size_t length, const uint8_t key[kKeySize]) const;
  // Empty on failure (which an empty plaintext cannot be told from).
  std::string Decrypt(const std::string& cipher, const uint8_t key[kKeySize]) const;
  // The same, telling failure apart: false leaves `plain` untouched.
  bool Decrypt(const void* cipher, size_t length, const uint8_t key[kKeySize],
               std::string* plain) const;

 private:
  RandomSource random_;
};

}  // namespace imcore
