// The public layer's block cipher: single blocks and a whole cipher text
// against vectors worked out by hand from the round function, the padded
// lengths, the checks that make decryption fail, the direction switches,
// the refused keys and the byte-string operations.
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "imkit/Vossa/source/CCrypt.h"
#include "tests/imkit/Vossa/source/BridgeTestSupport.h"

namespace {

using bridgetest::Bytes;
using bridgetest::Hex;

// Sixteen bytes, the one key length that these tests see accepted, and all different, so a cipher
// that mixed up the order of the key bytes would miss the hand-worked vectors.
const std::string kCryptKey = Bytes("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");

// Borrows the string's storage, for texts as well as keys. The pointer lasts as long as the string
// does, so a call such as KeyBytes("abc") is good for the one full expression it stands in.
const uint8_t* KeyBytes(const std::string& key) {
  return reinterpret_cast<const uint8_t*>(key.data());
}

// Works on bare 8-byte blocks, below padding, salt and chaining, so a failure here points at the
// round function itself.
TEST(CCrypt, OneBlockRuns16RoundsBothWays) {
  struct Case {
    std::string key, plain, cipher;
  };
  const Case cases[] = {
      {std::string(16, '\0'), std::string(8, '\0'), Bytes("A8 89 F7 98 18 2D 80 83")},
      {kCryptKey, Bytes("01 23 45 67 89 AB CD EF"), Bytes("9B 38 75 7C 61 D7 74 1B")},
  };
  for (const Case& c : cases) {
    uint8_t out[8];
    zelsdk::CCrypt::encryptBlock(KeyBytes(c.plain), out, KeyBytes(c.key));
    EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(out), 8)), Hex(c.cipher));
    // Decryption starts from the block just produced. If the vector check above fails, this one
    // still tells whether the two directions undo each other.
    uint8_t back[8];
    zelsdk::CCrypt::decryptBlock(out, back, KeyBytes(c.key));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 8), c.plain);
  }
}

// The low three bits of A9 give the pad count, 1. Pad byte 1 + pad 1 + salt 2 + text 5 make 9
// bytes, which leaves 7 of the 16 behind the text.
TEST(CCrypt, AHandWorkedCipherTextDecryptsToItsPlainText) {
  // "hello" with pad byte A9 (pad count 1), pad 11, salt 22 33, chained.
  const std::string cipher = Bytes("9C A8 3F 2D 5F A6 E7 5D 81 85 40 E1 42 4B 51 F4");
  EXPECT_EQ(zelsdk::TeaDecryptWithParseString(cipher, kCryptKey), std::optional<std::string>("hello"));

  zelsdk::CCrypt crypt;
  crypt.setMode(0, 0);
  ASSERT_TRUE(crypt.setKey(KeyBytes(kCryptKey), 16));
  uint8_t out[16];
  // The size argument goes both ways: the room in the buffer on entry, the length of the text on
  // success. A refused call leaves it as it was, here 4.
  size_t room = 4;
  EXPECT_FALSE(crypt.decrypt(KeyBytes(cipher), cipher.size(), out, &room)) << "no room for 5 bytes";
  EXPECT_EQ(room, 4u);
  // The refused call left 4 in here, so the real size has to be set again before the second try.
  room = sizeof out;
  ASSERT_TRUE(crypt.decrypt(KeyBytes(cipher), cipher.size(), out, &room));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), room), "hello");
}

// Ten bytes go on top of the text before rounding up. With n = 6 that is 16, already a multiple of
// 8; n = 7 gives 17 and moves on to 24. The pairs 14 and 15 sit on the next such edge.
TEST(CCrypt, LengthsAreTheTextPlusTenRaisedToAMultipleOfEight) {
  const std::pair<size_t, size_t> cases[] = {{0, 16}, {6, 16}, {7, 24}, {14, 24}, {15, 32}, {100, 112}};
  for (const auto& [n, expected] : cases) {
    zelsdk::CCrypt crypt;
    EXPECT_EQ(crypt.paddedLength(n), expected) << n << " in the starting mode 1";
    // Sealing a real text ties the predicted length to what encryption writes, so callers can size
    // a buffer from paddedLength.
    const auto sealed = zelsdk::TeaEncryptWithParseString(std::string(n, 'x'), kCryptKey);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->size(), expected) << n;
    EXPECT_EQ(zelsdk::TeaDecryptWithParseString(*sealed, kCryptKey), std::string(n, 'x')) << n;
  }
  // An encryption mode outside the supported ones gives length 0, where the starting mode gives 24
  // for the same 7 bytes.
  zelsdk::CCrypt other;
  other.setMode(2, 0);
  EXPECT_EQ(other.paddedLength(7), 0u);
}

// The 20 bytes of text plus ten make 30, raised to 32. Of the cut texts, 15 bytes is below the
// smallest cipher text of 16, while 20 is long enough but no multiple of 8.
TEST(CCrypt, MalformedOrAlteredCipherTextsFail) {
  const auto sealed = zelsdk::TeaEncryptWithParseString("twenty bytes of text", kCryptKey);
  ASSERT_TRUE(sealed);
  ASSERT_EQ(sealed->size(), 32u);
  EXPECT_FALSE(zelsdk::TeaDecryptWithParseString(sealed->substr(0, 15), kCryptKey));
  EXPECT_FALSE(zelsdk::TeaDecryptWithParseString(sealed->substr(0, 20), kCryptKey));
  EXPECT_FALSE(zelsdk::TeaDecryptWithParseString("", kCryptKey));
  // Walks through every bit of the last block, bytes 24 to 31. Bit 13, for example, is byte 25
  // with mask 1 << 5.
  for (size_t bit = 0; bit < 64; ++bit) {
    std::string flipped = *sealed;
    flipped[24 + bit / 8] = static_cast<char>(flipped[24 + bit / 8] ^ (1 << (bit % 8)));
    EXPECT_FALSE(zelsdk::TeaDecryptWithParseString(flipped, kCryptKey)) << "bit " << bit;
  }
  // This key has the accepted length, so the failure has to come from the decrypted content and
  // not from the key check.
  const std::string otherKey(16, 'k');
  EXPECT_FALSE(zelsdk::TeaDecryptWithParseString(*sealed, otherKey));
}

TEST(CCrypt, EveryEncryptionDiffersAndEachDecrypts) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    const auto sealed = zelsdk::TeaEncryptWithParseString("same text", kCryptKey);
    ASSERT_TRUE(sealed);
    seen.insert(*sealed);
    EXPECT_EQ(zelsdk::TeaDecryptWithParseString(*sealed, kCryptKey), std::optional<std::string>("same text"));
  }
  // Asks for more than one distinct cipher text instead of eight, so a chance repeat does not fail
  // the test.
  EXPECT_GT(seen.size(), 1u);
}

TEST(CCrypt, KeysOfAnotherLengthAreRefused) {
  for (size_t length : {0u, 15u, 17u, 32u}) {
    const std::string key(length, 'k');
    EXPECT_FALSE(zelsdk::TeaEncryptWithParseString("text", key)) << length;
    EXPECT_FALSE(zelsdk::TeaEncryptWithParseBytes("text", KeyBytes(key), key.size())) << length;
    EXPECT_FALSE(zelsdk::TeadBlogEncryptWithParseString("text", key)) << length;
    EXPECT_FALSE(zelsdk::TeaDecryptWithParseString(std::string(16, '\0'), key)) << length;
  }
  // A refused key leaves the earlier one.
  zelsdk::CCrypt crypt;
  // Needed because a new cipher starts with encryption in mode 1, in which encrypt would report 0
  // bytes.
  crypt.setMode(0, 0);
  EXPECT_FALSE(crypt.hasKey());
  ASSERT_TRUE(crypt.setKey(KeyBytes(kCryptKey), 16));
  // Same bytes, one fewer announced: the length alone causes the refusal. The text sealed below
  // must then still open with the full key.
  EXPECT_FALSE(crypt.setKey(KeyBytes(kCryptKey), 15));
  // Exactly the padded length of seven bytes: 7 + 10 = 17, raised to 24.
  uint8_t out[24];
  size_t written = 0;
  crypt.encrypt(KeyBytes("abcdefg"), 7, out, &written);
  ASSERT_EQ(written, 24u);
  EXPECT_EQ(zelsdk::TeaDecryptWithParseString(std::string(reinterpret_cast<char*>(out), 24), kCryptKey),
            std::optional<std::string>("abcdefg"));
}

// The first argument of setMode governs encryption and the second decryption, so either direction
// can be switched off while the other keeps working.
TEST(CCrypt, EachDirectionRunsOnlyInModeZero) {
  zelsdk::CCrypt crypt;
  ASSERT_TRUE(crypt.setKey(KeyBytes(kCryptKey), 16));
  uint8_t out[32];
  // A value encryption would not produce, so the 0 expected below shows that encrypt wrote the
  // count even though it refused to run.
  size_t written = 99;
  crypt.encrypt(KeyBytes("abc"), 3, out, &written);
  EXPECT_EQ(written, 0u) << "a new cipher starts with encryption in mode 1";
  crypt.setMode(0, 1);
  crypt.encrypt(KeyBytes("abc"), 3, out, &written);
  ASSERT_EQ(written, 16u);
  size_t room = sizeof out;
  EXPECT_FALSE(crypt.decrypt(out, written, out + 16, &room));
  crypt.setMode(0, 0);
  ASSERT_TRUE(crypt.decrypt(out, 16, out + 16, &room));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 16), room), "abc");
}

// The 9 bytes of text plus ten make 19, raised to 24, and each byte becomes two digits, hence 48.
// The key is used as its 16 characters, not read as hexadecimal.
TEST(CCrypt, TheHexFormIsLowerCaseDigitsOfTheCipherText) {
  const std::string key = "0123456789abcdef";
  const auto text = zelsdk::TeadBlogEncryptWithParseString("blog text", key);
  ASSERT_TRUE(text);
  ASSERT_EQ(text->size(), 2u * 24);
  for (char c : *text) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')) << *text;
  EXPECT_EQ(zelsdk::TeaDecryptWithParseString(Bytes(*text), key), std::optional<std::string>("blog text"));
}

}  // namespace
