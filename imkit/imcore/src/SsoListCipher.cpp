#include "imkit/imcore/src/SsoListCipher.h"

#include <cstring>

#include "imkit/imcore/src/Random.h"

namespace imcore {

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;
constexpr uint32_t kDecryptSum = 0xE3779B90u;  // kDelta * 16 mod 2^32
constexpr int kRounds = 16;
constexpr size_t kBlock = 8;
constexpr size_t kTrailer = 7;

uint32_t ReadBig(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void WriteBig(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

struct Key {
  uint32_t k[4];
  explicit Key(const uint8_t* bytes) {
    for (int i = 0; i < 4; ++i) k[i] = ReadBig(bytes + 4 * i);
  }
};

void EncipherBlock(const uint8_t in[kBlock], uint8_t out[kBlock], const Key& key) {
  uint32_t y = ReadBig(in), z = ReadBig(in + 4), sum = kDelta;
  for (int i = 0; i < kRounds; ++i) {
    y += ((z << 4) + key.k[0]) ^ (z + sum) ^ ((z >> 5) + key.k[1]);
    z += ((y << 4) + key.k[2]) ^ (y + sum) ^ ((y >> 5) + key.k[3]);
    sum += kDelta;
  }
  WriteBig(out, y);
  WriteBig(out + 4, z);
}

void DecipherBlock(const uint8_t in[kBlock], uint8_t out[kBlock], const Key& key) {
  uint32_t y = ReadBig(in), z = ReadBig(in + 4), sum = kDecryptSum;
  for (int i = 0; i < kRounds; ++i) {
    z -= ((y << 4) + key.k[2]) ^ (y + sum) ^ ((y >> 5) + key.k[3]);
    y -= ((z << 4) + key.k[0]) ^ (z + sum) ^ ((z >> 5) + key.k[1]);
    sum -= kDelta;
  }
  WriteBig(out, y);
  WriteBig(out + 4, z);
}

size_t PadOf(size_t length) {
  const size_t rest = (length + 10) % kBlock;
  return rest == 0 ? 0 : kBlock - rest;
}

}  // namespace

SsoListCipher::SsoListCipher() : random_(PooledRandomUint32) {}

SsoListCipher::SsoListCipher(RandomSource random) : random_(std::move(random)) {}

SsoListCipher& SsoListCipher::Instance() {
  // Never destroyed: the transport's thread enciphers packets until the
  // process ends.
  static auto* instance = new SsoListCipher();
  return *instance;
}

size_t SsoListCipher::EncryptedLength(size_t plainLength) {
  return plainLength + 10 + PadOf(plainLength);
}

void SsoListCipher::EncryptBlock(const uint8_t in[kBlock], uint8_t out[kBlock],
                                 const uint8_t key[kKeySize]) {
  EncipherBlock(in, out, Key(key));
}

void SsoListCipher::DecryptBlock(const uint8_t in[kBlock], uint8_t out[kBlock],
                                 const uint8_t key[kKeySize]) {
  DecipherBlock(in, out, Key(key));
}

std::string SsoListCipher::Encrypt(const void* plain, size_t length,
                                   const uint8_t key[kKeySize]) const {
  const size_t pad = PadOf(length);
  const size_t total = 1 + pad + 2 + length + kTrailer;
  std::string stream(total, '\0');
  auto* s = reinterpret_cast<uint8_t*>(stream.data());
  s[0] = uint8_t((random_() & 0xF8u) | pad);
  for (size_t i = 0; i < pad + 2; ++i) s[1 + i] = uint8_t(random_());
  if (length > 0) std::memcpy(s + 1 + pad + 2, plain, length);

  const Key k(key);
  std::string out(total, '\0');
  auto* c = reinterpret_cast<uint8_t*>(out.data());
  uint8_t prevX[kBlock] = {0};
  uint8_t prevC[kBlock] = {0};
  for (size_t off = 0; off < total; off += kBlock) {
    uint8_t x[kBlock];
    for (size_t i = 0; i < kBlock; ++i) x[i] = s[off + i] ^ prevC[i];
    uint8_t e[kBlock];
    EncipherBlock(x, e, k);
    for (size_t i = 0; i < kBlock; ++i) c[off + i] = e[i] ^ prevX[i];
    std::memcpy(prevX, x, kBlock);
    std::memcpy(prevC, c + off, kBlock);
  }
  return out;
}

bool SsoListCipher::Decrypt(const void* cipher, size_t length, const uint8_t key[kKeySize],
                            std::string* plain) const {
  if (length < 2 * kBlock || length % kBlock != 0) return false;
  const auto* c = static_cast<const uint8_t*>(cipher);
  const Key k(key);
  std::string stream(length, '\0');
  auto* s = reinterpret_cast<uint8_t*>(stream.data());
  uint8_t prevX[kBlock] = {0};
  const uint8_t zero[kBlock] = {0};
  for (size_t off = 0; off < length; off += kBlock) {
    const uint8_t* prevC = off == 0 ? zero : c + off - kBlock;
    uint8_t in[kBlock];
    for (size_t i = 0; i < kBlock; ++i) in[i] = c[off + i] ^ prevX[i];
    uint8_t x[kBlock];
    DecipherBlock(in, x, k);
    for (size_t i = 0; i < kBlock; ++i) s[off + i] = x[i] ^ prevC[i];
    std::memcpy(prevX, x, kBlock);
  }
  const size_t pad = s[0] & 7u;
  if (length < pad + 10) return false;
  const size_t plainLength = length - pad - 10;
  const uint8_t* trailer = s + 1 + pad + 2 + plainLength;
  for (size_t i = 0; i < kTrailer; ++i) {
    if (trailer[i] != 0) return false;
  }
  plain->assign(reinterpret_cast<const char*>(s + 1 + pad + 2), plainLength);
  return true;
}

std::string SsoListCipher::Decrypt(const std::string& cipher, const uint8_t key[kKeySize]) const {
  std::string plain;
  if (!Decrypt(cipher.data(), cipher.size(), key, &plain)) return std::string();
  return plain;
}

}  // namespace imcore
