/*
 * Covers DRXCCrypt: its digest, the length and content of its cipher texts, and the conditions
 * under which it refuses to work. A cipher needs Init to clear its two skip flags and SetKey to
 * give it 16 bytes before it can encrypt and decrypt; Ready does both. Encryption mixes in random
 * bytes, so these tests compare lengths and round trips, and fixed cipher texts are used for
 * decryption only. Lengths go in and out through pointers: for Decrypt the value is the capacity
 * on the way in and the plain length on the way out.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "imkit/DrxSDK/source/base/DRXCCrypt.h"
#include "platform/Crypto.h"

namespace {

const uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

std::string FromHex(const std::string& hex) {
  std::string bytes;
  // Two digits make one byte. The loop condition drops an odd last digit instead of reading past
  // the end.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

DRXCCrypt Ready(const uint8_t* key = kKey) {
  DRXCCrypt crypt;
  // A fresh cipher skips encryption, so without this call Encrypt would write nothing.
  crypt.Init(0, 0);
  crypt.SetKey(key, 16);
  return crypt;
}

TEST(DRXCCrypt, Md5OfKnownTexts) {
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
  };
  for (const auto& c : cases) {
    uint8_t out[16];
    const std::string text = c.text;
    // The pointer form and the string form are both checked against the same digest. The empty
    // text has a digest too and is not an error.
    DRXCCrypt::Md5(out, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
    EXPECT_EQ(plat::Crypto::hex(plat::ByteView(out, 16)), c.digest) << c.text;
    EXPECT_EQ(plat::Crypto::hex(DRXCCrypt::Md5(text)), c.digest) << c.text;
  }
}

TEST(DRXCCrypt, EncryptedLengthIsLengthPlusTenRoundedUpToEight) {
  const struct {
    int32_t plain;
    int32_t cipher;
  } cases[] = {{0, 16}, {1, 16}, {6, 16}, {7, 24}, {14, 24}, {15, 32}, {1000, 1016}};
  // Six plain bytes give 6 + 10 = 16 and still fit, while seven give 17, which rounds up to 24.
  // For 1000 the sum of 1010 becomes 1016.
  const DRXCCrypt crypt = Ready();
  for (const auto& c : cases) {
    EXPECT_EQ(DRXCCrypt::EncryptLength(c.plain), c.cipher) << c.plain;
    const std::string plain(size_t(c.plain), 'p');
    std::string out(size_t(c.cipher), '\0');
    // Starting at -1 shows that Encrypt itself sets the count.
    int32_t written = -1;
    crypt.Encrypt(reinterpret_cast<const uint8_t*>(plain.data()), c.plain,
                  reinterpret_cast<uint8_t*>(out.data()), &written);
    EXPECT_EQ(written, c.cipher) << c.plain;
  }
}

// Cipher texts worked out by tests/imkit/imcore/src/tea_reference.py.
TEST(DRXCCrypt, DecryptsTheReferenceVectors) {
  const struct {
    const char* cipherHex;
    const char* plainHex;
  } cases[] = {
      {"55d5084a2889de0cb510a659efeb02dd", ""},
      {"f29cb55d28a13183b113c15373cc7207", "616263646566"},
      {"a6d9467d9d37874ffd2e4f9a33b2efe93f373ce747bf108c", "61626364656667"},
  };
  const DRXCCrypt crypt = Ready();
  for (const auto& c : cases) {
    const std::string cipher = FromHex(c.cipherHex);
    uint8_t out[64];
    // Holds the room in out before the call and the number of plain bytes after it, so it is set
    // anew for each case.
    int32_t length = sizeof out;
    ASSERT_TRUE(crypt.Decrypt(reinterpret_cast<const uint8_t*>(cipher.data()),
                              int32_t(cipher.size()), out, &length))
        << c.cipherHex;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(length)), FromHex(c.plainHex));
  }
}

TEST(DRXCCrypt, RefusesWrongLengthsKeysAndCapacities) {
  const DRXCCrypt crypt = Ready();
  const std::string seven = FromHex("a6d9467d9d37874ffd2e4f9a33b2efe93f373ce747bf108c");
  uint8_t out[64];
  // 0 and 8 are whole blocks but below the smallest cipher text of 16 bytes; 15 and 20 are not
  // multiples of eight.
  for (size_t length : {size_t(0), size_t(8), size_t(15), size_t(20)}) {
    const std::string cut = (seven + seven).substr(0, length);
    int32_t capacity = sizeof out;
    EXPECT_FALSE(crypt.Decrypt(reinterpret_cast<const uint8_t*>(cut.data()), int32_t(cut.size()),
                               out, &capacity))
        << length;
  }
  // Seven plain bytes do not fit in six.
  int32_t small = 6;
  EXPECT_FALSE(crypt.Decrypt(reinterpret_cast<const uint8_t*>(seven.data()),
                             int32_t(seven.size()), out, &small));
  // A capacity that exactly matches the plain length is enough; no spare room is asked for.
  int32_t exact = 7;
  EXPECT_TRUE(crypt.Decrypt(reinterpret_cast<const uint8_t*>(seven.data()),
                            int32_t(seven.size()), out, &exact));
  EXPECT_EQ(exact, 7);

  uint8_t otherKey[16];
  for (int i = 0; i < 16; ++i) otherKey[i] = uint8_t(0xA0 + i);
  const DRXCCrypt wrong = Ready(otherKey);
  // Each sealed text differs, so a wrong key that was noticed only by chance would probably slip
  // through in one of the fifty rounds. The output must stay as it was each time.
  for (int round = 0; round < 50; ++round) {
    const std::string sealed = crypt.Encrypt("the content of a sealed request " +
                                             std::to_string(round));
    std::string plain = "untouched";
    EXPECT_FALSE(wrong.Decrypt(sealed, &plain));
    EXPECT_EQ(plain, "untouched");
  }
}

TEST(DRXCCrypt, EncryptionsDifferAndBothDecrypt) {
  const DRXCCrypt crypt = Ready();
  // The lengths from 0 to 40 pass through each remainder of eight several times, so each amount of
  // padding is used.
  for (size_t length = 0; length <= 40; ++length) {
    std::string plain(length, '\0');
    for (size_t i = 0; i < length; ++i) plain[i] = char(i * 37 + 1);
    const std::string a = crypt.Encrypt(plain);
    const std::string b = crypt.Encrypt(plain);
    // Even the empty text must not give the same cipher text twice.
    EXPECT_NE(a, b) << length;
    std::string backA, backB;
    ASSERT_TRUE(crypt.Decrypt(a, &backA));
    ASSERT_TRUE(crypt.Decrypt(b, &backB));
    EXPECT_EQ(backA, plain);
    EXPECT_EQ(backB, plain);
  }
}

TEST(DRXCCrypt, SetKeyTakesOnlySixteenBytes) {
  DRXCCrypt crypt = Ready();
  const std::string sealed = crypt.Encrypt("keep the key");
  uint8_t other[17];
  for (int i = 0; i < 17; ++i) other[i] = uint8_t(0x55 ^ i);
  // A wrong length or a null key is ignored without an error, and the former key stays in use. The
  // text sealed before these calls shows it by still opening.
  crypt.SetKey(other, 15);
  crypt.SetKey(other, 17);
  crypt.SetKey(nullptr, 16);
  std::string plain;
  ASSERT_TRUE(crypt.Decrypt(sealed, &plain));
  EXPECT_EQ(plain, "keep the key");
  crypt.SetKey(other, 16);
  // The same bytes with a length of 16 are taken, so the text sealed under the old key no longer
  // opens.
  EXPECT_FALSE(crypt.Decrypt(sealed, &plain));
}

TEST(DRXCCrypt, FlagsOfAFreshCipherAndOfInit) {
  DRXCCrypt crypt;
  // The two flags start out differently: encryption is off and decryption is on until Init sets
  // them.
  EXPECT_EQ(crypt.skipEncrypt(), 1);
  EXPECT_EQ(crypt.skipDecrypt(), 0);
  crypt.SetKey(kKey, 16);
  uint8_t out[16];
  int32_t written = -1;
  crypt.Encrypt(reinterpret_cast<const uint8_t*>("abc"), 3, out, &written);
  EXPECT_EQ(written, 0) << "encryption writes nothing until Init clears the flag";

  // Init changes the flags and keeps the key set above, since the text sealed here can be opened
  // after the next Init.
  crypt.Init(0, 1);
  const std::string sealed = crypt.Encrypt("abc");
  EXPECT_EQ(sealed.size(), 16u);
  std::string plain;
  EXPECT_FALSE(crypt.Decrypt(sealed, &plain)) << "decryption is skipped";
  crypt.Init(0, 0);
  ASSERT_TRUE(crypt.Decrypt(sealed, &plain));
  EXPECT_EQ(plain, "abc");
}

}  // namespace
