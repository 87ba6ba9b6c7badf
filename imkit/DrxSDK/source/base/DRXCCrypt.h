// DRXCCrypt: the transport's cipher and digest. The cipher is the kit's TEA
// (16 rounds, 8-byte chaining, random padding, a zero trailer that decryption
// checks; imcore::SsoListCipher does the work); it seals SSO request and
// response bodies, the HTTP server-list exchange and the sealed files. The
// digest is MD5 (the platform's, on mbed TLS).
//
// Every user constructs one, calls Init(0, 0) and sets a 16-byte key; until
// then the key is all zero and encryption writes nothing. The padding bytes
// come from the process-wide random device unless a random source is set
// (the receiver ignores them, so any source serves; a fixed one makes the
// cipher text reproducible). Not locked: one object per user and thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class DRXCCrypt {
 public:
  static constexpr int32_t kKeyLength = 16;
  static constexpr int32_t kMd5Length = 16;
  // One 32-bit draw; each padding byte is the low 8 bits of one.
  using RandomSource = std::function<uint32_t()>;

  DRXCCrypt();
  virtual ~DRXCCrypt();

  void Init(uint8_t skipEncrypt, uint8_t skipDecrypt);
  // Takes the key only when `length` is exactly 16.
  void SetKey(const uint8_t* bytes, int32_t length);
  // Padding from `random` instead of the random device (empty: the device).
  void SetRandomSource(RandomSource random);

  // n + 10 raised to the next multiple of 8.
  static int32_t EncryptLength(int32_t n);
  // Writes EncryptLength(n) bytes to `out` (the caller provides as many) and
  // sets `outLength` to the number written: 0 while encryption is skipped.
  void Encrypt(const uint8_t* plain, int32_t n, uint8_t* out, int32_t* outLength) const;
  // `inOutLength` is the capacity of `out` on entry and the number of plain
  // bytes on success. False for a length under 16 or not a multiple of 8, a
  // plain length that is negative or over the capacity, a non-zero trailer,
  // or while decryption is skipped.
  bool Decrypt(const uint8_t* cipher, int32_t length, uint8_t* out, int32_t* inOutLength) const;

  // The same on byte strings.
  std::string Encrypt(const std::string& plain) const;
  bool Decrypt(const std::string& cipher, std::string* plain) const;

  // MD5 (RFC 1321) of the data into `out` (16 bytes).
  static void Md5(uint8_t* out, const uint8_t* data, int32_t length);
  static std::string Md5(const std::string& data);

  uint8_t skipEncrypt() const { return skipEncrypt_; }
  uint8_t skipDecrypt() const { return skipDecrypt_; }

 private:
  uint8_t skipEncrypt_ = 1;
  uint8_t skipDecrypt_ = 0;
  uint8_t key_[kKeyLength] = {};
  RandomSource random_;
};
