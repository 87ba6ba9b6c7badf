#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "imkit/imcore/src/Random.h"
#include "imkit/imcore/src/SsoListCipher.h"
#include "imkit/imcore/src/StringFormat.h"

namespace imcore {
namespace {

const uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// The random words of the reference (tea_reference.py): a 32-bit LCG.
SsoListCipher::RandomSource Lcg(uint32_t seed) {
  return [state = seed]() mutable {
    state = state * 1103515245u + 12345u;
    return state;
  };
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Worked out by tests/imkit/imcore/src/tea_reference.py, whose block
// function reproduces the published 32-round TEA vector.
TEST(SsoListCipher, MatchesTheReferenceVectors) {
  const struct {
    std::string plainHex;
    uint32_t seed;
    const char* cipherHex;
  } cases[] = {
      {"", 1, "55d5084a2889de0cb510a659efeb02dd"},
      {"616263646566", 2, "f29cb55d28a13183b113c15373cc7207"},
      {"61626364656667", 3, "a6d9467d9d37874ffd2e4f9a33b2efe93f373ce747bf108c"},
      {"202122232425262728292a2b2c2d2e2f30", 4,
       "1d8dc411cca6d8b63e0ec07c842e7d10f189d40525e066acfdcf84226548090b"},
  };
  for (const auto& c : cases) {
    const std::string plain = FromHex(c.plainHex);
    SsoListCipher cipher(Lcg(c.seed));
    const std::string out = cipher.Encrypt(plain.data(), plain.size(), kKey);
    EXPECT_EQ(BytesToHexString(out), c.cipherHex) << c.plainHex;
    std::string back = "untouched";
    ASSERT_TRUE(cipher.Decrypt(out.data(), out.size(), kKey, &back));
    EXPECT_EQ(back, plain);
  }
}

TEST(SsoListCipher, OutputLengthIsLengthPlusTenRoundedUpToEight) {
  const struct {
    size_t plain;
    size_t cipher;
  } cases[] = {{0, 16}, {1, 16}, {6, 16}, {7, 24}, {14, 24}, {15, 32}, {300, 312}};
  for (const auto& c : cases) {
    const std::string plain(c.plain, 'p');
    EXPECT_EQ(SsoListCipher::EncryptedLength(c.plain), c.cipher);
    EXPECT_EQ(SsoListCipher::Instance().Encrypt(plain.data(), plain.size(), kKey).size(), c.cipher)
        << c.plain;
  }
}

TEST(SsoListCipher, RandomTextsOfEveryLengthUpTo300RoundTrip) {
  std::random_device& device = GetRandomDevice();
  uint8_t key[16];
  for (uint8_t& b : key) b = static_cast<uint8_t>(GetRandomUint32(device));
  for (size_t length = 0; length <= 300; ++length) {
    std::string plain(length, '\0');
    for (char& ch : plain) ch = static_cast<char>(GetRandomUint32(device));
    const std::string out = SsoListCipher::Instance().Encrypt(plain.data(), plain.size(), key);
    std::string back;
    ASSERT_TRUE(SsoListCipher::Instance().Decrypt(out.data(), out.size(), key, &back)) << length;
    ASSERT_EQ(back, plain) << length;
    EXPECT_EQ(SsoListCipher::Instance().Decrypt(out, key), plain);
  }
}

TEST(SsoListCipher, TwoEncryptionsOfOneTextDiffer) {
  const std::string plain = "same text, same key";
  const std::string a = SsoListCipher::Instance().Encrypt(plain.data(), plain.size(), kKey);
  const std::string b = SsoListCipher::Instance().Encrypt(plain.data(), plain.size(), kKey);
  EXPECT_NE(a, b);
  EXPECT_EQ(SsoListCipher::Instance().Decrypt(a, kKey), plain);
  EXPECT_EQ(SsoListCipher::Instance().Decrypt(b, kKey), plain);
}

TEST(SsoListCipher, DamagedInputDecryptsToNothing) {
  const std::string plain = "a text of some twenty-nine bytes";
  const std::string good = SsoListCipher(Lcg(9)).Encrypt(plain.data(), plain.size(), kKey);
  ASSERT_EQ(good.size(), 48u);

  std::string lastBlockAltered = good;
  lastBlockAltered[good.size() - 3] ^= 0x01;
  std::string firstBlockAltered = good;
  firstBlockAltered[2] ^= 0x40;
  uint8_t otherKey[16];
  for (int i = 0; i < 16; ++i) otherKey[i] = static_cast<uint8_t>(kKey[i] ^ 0x5A);

  const struct {
    const char* name;
    std::string input;
    const uint8_t* key;
  } cases[] = {
      {"15 bytes", good.substr(0, 15), kKey},
      {"20 bytes", good.substr(0, 20), kKey},
      {"last block dropped", good.substr(0, 40), kKey},
      {"one block", good.substr(0, 8), kKey},
      {"empty", std::string(), kKey},
      {"last block altered", lastBlockAltered, kKey},
      {"first block altered", firstBlockAltered, kKey},
      {"wrong key", good, otherKey},
  };
  for (const auto& c : cases) {
    std::string out = "untouched";
    EXPECT_FALSE(SsoListCipher::Instance().Decrypt(c.input.data(), c.input.size(), c.key, &out))
        << c.name;
    EXPECT_EQ(out, "untouched") << c.name;
    EXPECT_EQ(SsoListCipher::Instance().Decrypt(c.input, c.key), "") << c.name;
  }
}

}  // namespace
}  // namespace imcore
