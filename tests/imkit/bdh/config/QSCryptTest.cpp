// The abstracts' cipher: lengths and padding, a known-answer vector worked
// out by hand from the cipher's rounds and chaining, round trips (also
// through the kit cipher itself), fresh default padding, malformed input
// and the switches.
#include "imkit/bdh/config/QSCrypt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "imkit/imcore/src/SsoListCipher.h"

namespace qscrypt_test {

const uint8_t kKey[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                          0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};

// Every padding byte 0x5A: the first block is 5B 5A 5A 5A 5A 5A 'a' 'b'
// (pad 3), the second 'c' and seven zeros.
const imcore::SsoListCipher& fixedPadding() {
  static const imcore::SsoListCipher cipher([] { return 0x5Au; });
  return cipher;
}

imcore::QSCrypt readyCipher(const imcore::SsoListCipher& source = imcore::SsoListCipher::Instance()) {
  imcore::QSCrypt crypt(source);
  crypt.setKey(kKey, sizeof kKey);
  crypt.setFlags(false, false);
  return crypt;
}

std::vector<uint8_t> encryptAll(const imcore::QSCrypt& crypt, const std::vector<uint8_t>& plain) {
  std::vector<uint8_t> out(plain.size() + 17, 0xEE);
  uint32_t length = 0;
  crypt.encrypt(plain.data(), static_cast<uint32_t>(plain.size()), out.data(), &length);
  out.resize(length);
  return out;
}

std::vector<uint8_t> bytesOf(size_t n) {
  std::vector<uint8_t> plain(n);
  for (size_t i = 0; i < n; ++i) plain[i] = static_cast<uint8_t>(i * 37 + 11);
  return plain;
}

TEST(QSCryptTest, CiphertextLengthIsPlainPlusTenRoundedUpToEight) {
  struct Case {
    size_t plain;
    size_t sealed;
  };
  for (const Case& c : {Case{0, 16}, Case{6, 16}, Case{7, 24}, Case{14, 24}, Case{15, 32}}) {
    EXPECT_EQ(encryptAll(readyCipher(), bytesOf(c.plain)).size(), c.sealed) << c.plain;
  }
}

TEST(QSCryptTest, KnownAnswerWithFixedPadding) {
  const std::vector<uint8_t> abc = {'a', 'b', 'c'};
  const std::vector<uint8_t> expected = {0x3d, 0x06, 0x7b, 0xcc, 0x10, 0xef, 0xc7, 0x9f,
                                         0x6c, 0x30, 0x12, 0x15, 0x76, 0x6e, 0x06, 0xc1};
  EXPECT_EQ(encryptAll(readyCipher(fixedPadding()), abc), expected);
  const std::vector<uint8_t> emptyExpected = {0x58, 0xd7, 0xa8, 0x88, 0x1e, 0x3b, 0x77, 0x31,
                                              0x1d, 0x40, 0x68, 0x95, 0x4d, 0xe7, 0xa0, 0x97};
  EXPECT_EQ(encryptAll(readyCipher(fixedPadding()), {}), emptyExpected);
}

TEST(QSCryptTest, DecryptUndoesEncryptForEveryLengthUpTo100) {
  const imcore::QSCrypt crypt = readyCipher();
  for (size_t n = 0; n <= 100; ++n) {
    const std::vector<uint8_t> plain = bytesOf(n);
    const std::vector<uint8_t> sealed = encryptAll(crypt, plain);
    std::vector<uint8_t> opened(n + 1, 0);
    uint32_t length = static_cast<uint32_t>(opened.size());
    ASSERT_TRUE(crypt.decrypt(sealed.data(), static_cast<uint32_t>(sealed.size()), opened.data(),
                              &length))
        << n;
    ASSERT_EQ(length, n);
    opened.resize(length);
    EXPECT_EQ(opened, plain) << n;

    // The kit cipher reads the same bytes under the same key.
    std::string viaKit;
    ASSERT_TRUE(imcore::SsoListCipher::Instance().Decrypt(sealed.data(), sealed.size(), kKey,
                                                          &viaKit));
    EXPECT_EQ(std::vector<uint8_t>(viaKit.begin(), viaKit.end()), plain) << n;
  }
}

// The default cipher's padding comes from a pool of secure random draws
// refilled as it empties: the same plaintext never seals the same way twice
// over many refills, and every sealing opens.
TEST(QSCryptTest, DefaultPaddingIsFreshAcrossPoolRefills) {
  imcore::QSCrypt crypt;
  crypt.setKey(kKey, sizeof kKey);
  crypt.setFlags(false, false);
  const std::vector<uint8_t> plain = bytesOf(20);
  std::set<std::vector<uint8_t>> seen;
  constexpr int kSealings = 300;  // several draws each: pools refilled many times
  for (int i = 0; i < kSealings; ++i) {
    const std::vector<uint8_t> sealed = encryptAll(crypt, plain);
    std::string opened;
    ASSERT_TRUE(imcore::SsoListCipher::Instance().Decrypt(sealed.data(), sealed.size(), kKey,
                                                          &opened));
    EXPECT_EQ(std::vector<uint8_t>(opened.begin(), opened.end()), plain);
    seen.insert(sealed);
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kSealings));
}

TEST(QSCryptTest, MalformedOrTooLargeInputFails) {
  const imcore::QSCrypt crypt = readyCipher();
  const std::vector<uint8_t> plain = bytesOf(20);
  const std::vector<uint8_t> sealed = encryptAll(crypt, plain);
  ASSERT_EQ(sealed.size(), 32u);

  // Any change in the last block breaks the trailing zeros.
  for (size_t i = sealed.size() - 8; i < sealed.size(); ++i) {
    std::vector<uint8_t> changed = sealed;
    changed[i] ^= 0x01;
    std::vector<uint8_t> out(64, 0xAB);
    uint32_t length = 64;
    EXPECT_FALSE(crypt.decrypt(changed.data(), 32, out.data(), &length)) << i;
    EXPECT_EQ(length, 64u);
    EXPECT_EQ(out, std::vector<uint8_t>(64, 0xAB));
  }
  // Lengths that cannot be ciphertext.
  for (uint32_t n : {15u, 20u, 8u, 0u}) {
    uint8_t out[64];
    uint32_t length = sizeof out;
    EXPECT_FALSE(crypt.decrypt(sealed.data(), n, out, &length)) << n;
  }
  // Too little room for the 20 bytes; exactly enough works.
  std::vector<uint8_t> out(20);
  uint32_t length = 19;
  EXPECT_FALSE(crypt.decrypt(sealed.data(), 32, out.data(), &length));
  EXPECT_EQ(length, 19u);
  length = 20;
  EXPECT_TRUE(crypt.decrypt(sealed.data(), 32, out.data(), &length));
  EXPECT_EQ(out, plain);
}

TEST(QSCryptTest, NewCipherEncryptsNothingAndSwitchesHold) {
  const std::vector<uint8_t> plain = bytesOf(5);
  imcore::QSCrypt fresh;
  std::vector<uint8_t> out(16, 0xEE);
  uint32_t length = 77;
  fresh.encrypt(plain.data(), 5, out.data(), &length);
  EXPECT_EQ(length, 77u);
  EXPECT_EQ(out, std::vector<uint8_t>(16, 0xEE));

  // A new cipher decrypts under the all-zero key.
  const uint8_t zero[16] = {};
  const std::string sealed = imcore::SsoListCipher::Instance().Encrypt(plain.data(), 5, zero);
  length = 16;
  EXPECT_TRUE(fresh.decrypt(reinterpret_cast<const uint8_t*>(sealed.data()), 16, out.data(), &length));
  EXPECT_EQ(length, 5u);

  fresh.setFlags(false, true);
  length = 16;
  EXPECT_FALSE(fresh.decrypt(reinterpret_cast<const uint8_t*>(sealed.data()), 16, out.data(), &length));
}

TEST(QSCryptTest, KeyOfAnotherLengthKeepsTheOldKey) {
  imcore::QSCrypt crypt = readyCipher();
  const uint8_t other[16] = {0xff, 0xfe, 0xfd, 0xfc, 0xfb, 0xfa, 0xf9, 0xf8,
                             0xf7, 0xf6, 0xf5, 0xf4, 0xf3, 0xf2, 0xf1, 0xf0};
  crypt.setKey(other, 15);
  crypt.setKey(other, 17);
  const std::vector<uint8_t> sealed = encryptAll(crypt, bytesOf(9));
  std::string plain;
  EXPECT_TRUE(imcore::SsoListCipher::Instance().Decrypt(sealed.data(), sealed.size(), kKey, &plain));
  EXPECT_EQ(plain.size(), 9u);
  EXPECT_FALSE(imcore::SsoListCipher::Instance().Decrypt(sealed.data(), sealed.size(), other, &plain));

  crypt.setKey(other, 16);
  const std::vector<uint8_t> underOther = encryptAll(crypt, bytesOf(9));
  EXPECT_TRUE(imcore::SsoListCipher::Instance().Decrypt(underOther.data(), underOther.size(), other,
                                                        &plain));
}

}  // namespace qscrypt_test
