// zelsdk::CCrypt: the public layer's block cipher for the kit's users: the
// kit's one TEA (imcore::SsoListCipher: 16 rounds, random pad and salt,
// chaining through plain and cipher text, seven zero bytes checked on
// decryption), behind a switch for each direction. No key belongs to it:
// every key comes from the caller and must be exactly 16 bytes long.
//
// The Tea* functions below are the byte-string form: both switches on, the
// key as bytes or as a text's UTF-8 bytes. A refused key or a failed
// decryption answers nothing.
//
// One object per user and thread; the free functions serve any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zelsdk {

class CCrypt {
 public:
  static constexpr size_t kKeySize = 16;
  static constexpr size_t kBlockSize = 8;

  CCrypt() = default;
  virtual ~CCrypt() = default;

  // Encryption runs only in mode 0, decryption only in mode 0. A new
  // cipher starts with encryption in mode 1 and decryption in mode 0.
  void setMode(uint8_t encryptMode, uint8_t decryptMode);
  // Takes the key only when `length` is exactly 16; false otherwise, and an
  // earlier key stays.
  bool setKey(const uint8_t* key, size_t length);
  bool hasKey() const { return hasKey_; }

  // n + 10 raised to a multiple of 8 in encryption modes 0 and 1; 0 in any
  // other mode.
  size_t paddedLength(size_t n) const;
  // Writes paddedLength(n) bytes to `out` and their count to `outLength`;
  // nothing (count 0) outside mode 0 or without a key.
  void encrypt(const uint8_t* plain, size_t n, uint8_t* out, size_t* outLength) const;
  // `inOutLength` holds the room of `out`, and on success the plaintext's
  // length. False for a length under 16 or not a multiple of 8, a plaintext
  // over the room, a non-zero trailer, outside mode 0 or without a key.
  bool decrypt(const uint8_t* cipher, size_t length, uint8_t* out, size_t* inOutLength) const;

  static void encryptBlock(const uint8_t in[kBlockSize], uint8_t out[kBlockSize],
                           const uint8_t key[kKeySize]);
  static void decryptBlock(const uint8_t in[kBlockSize], uint8_t out[kBlockSize],
                           const uint8_t key[kKeySize]);

 private:
  uint8_t encryptMode_ = 1;
  uint8_t decryptMode_ = 0;
  bool hasKey_ = false;
  uint8_t key_[kKeySize] = {};
};

// The cipher text of `data`; nothing when the key is not 16 bytes long.
std::optional<std::string> TeaEncryptWithParseBytes(const std::string& data, const uint8_t* key,
                                                    size_t keyLen);
std::optional<std::string> TeaEncryptWithParseString(const std::string& data,
                                                     const std::string& key);
// The plain text; nothing when the key is refused or decryption fails.
std::optional<std::string> TeaDecryptWithParseString(const std::string& data,
                                                     const std::string& key);
// The cipher text as lower-case hexadecimal digits, two per byte.
std::optional<std::string> TeadBlogEncryptWithParseString(const std::string& data,
                                                          const std::string& key);

}  // namespace zelsdk
