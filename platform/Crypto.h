// Crypto: the digests, the cipher and the random source that the
// application and the kits ask of the system: SHA-1 and MD5 (raw and as
// lower-case hexadecimal; MD5 also over pieces, Md5Stream), HMAC-SHA1,
// standard base64 both ways, single DES in ECB mode with PKCS#7 padding,
// secure random bytes and random UUID texts. Built on mbed TLS and the
// kernel's random source; stateless and thread-safe. Owned by the platform
// layer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A read-only view of bytes, made from whatever holds them.
struct ByteView {
  ByteView(const void* bytes, size_t length)
      : data(static_cast<const uint8_t*>(bytes)), size(length) {}
  ByteView(std::string_view s) : ByteView(s.data(), s.size()) {}
  ByteView(const std::string& s) : ByteView(s.data(), s.size()) {}
  ByteView(const char* s) : ByteView(std::string_view(s)) {}
  ByteView(const std::vector<uint8_t>& v) : ByteView(v.data(), v.size()) {}
  template <size_t N>
  ByteView(const std::array<uint8_t, N>& a) : ByteView(a.data(), N) {}

  const uint8_t* data;
  size_t size;
};

class Crypto {
 public:
  static constexpr size_t kSha1Length = 20;
  static constexpr size_t kMd5Length = 16;
  static constexpr size_t kDesKeyLength = 8;
  static constexpr size_t kDesBlockLength = 8;

  static std::array<uint8_t, kSha1Length> sha1(ByteView bytes);
  static std::string sha1Hex(ByteView bytes);
  static std::array<uint8_t, kMd5Length> md5(ByteView bytes);
  static std::string md5Hex(ByteView bytes);
  // HMAC-SHA1 (RFC 2104) of `bytes` under `key`.
  static std::array<uint8_t, kSha1Length> hmacSha1(ByteView key, ByteView bytes);
  // Standard base64 (A-Z, a-z, 0-9, "+", "/"), with "=" filling the last
  // group.
  static std::string base64(ByteView bytes);
  // The bytes of a base64 text; line breaks are passed over. Nothing for
  // any other character out of place or a group cut short.
  static std::optional<std::vector<uint8_t>> base64Decode(std::string_view text);

  // Single DES, ECB, PKCS#7 padding (always at least one byte of padding, a
  // whole block when the plain length is a multiple of 8). The key must be
  // exactly 8 bytes (its parity bits are not looked at); anything else
  // fails. Decryption fails on a length that is not a non-zero multiple of
  // 8 and on padding that is not well formed.
  static std::optional<std::vector<uint8_t>> desEcbEncrypt(ByteView plain, ByteView key);
  static std::optional<std::vector<uint8_t>> desEcbDecrypt(ByteView cipher, ByteView key);

  // Bytes from the kernel's cryptographically secure source. False only
  // when the system cannot give them.
  static bool randomBytes(void* out, size_t count);
  static std::vector<uint8_t> randomBytes(size_t count);

  // A random (version 4) UUID in its canonical upper-case text form,
  // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
  static std::string uuidString();

  // Two lower-case hexadecimal digits per byte.
  static std::string hex(ByteView bytes);
};

// MD5 over bytes that arrive in pieces: any number of updates, then
// finish, which gives the digest of everything since construction or the
// last finish and starts anew. One owner at a time; movable.
class Md5Stream {
 public:
  Md5Stream();
  ~Md5Stream();
  Md5Stream(Md5Stream&&) noexcept;
  Md5Stream& operator=(Md5Stream&&) noexcept;
  Md5Stream(const Md5Stream&) = delete;
  Md5Stream& operator=(const Md5Stream&) = delete;

  void update(ByteView bytes);
  std::array<uint8_t, Crypto::kMd5Length> finish();
  // Drops what was given so far.
  void restart();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace plat
