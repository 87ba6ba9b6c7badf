/*
 * Compares the digests, the MAC, Base64 and DES in ECB mode with known answers, then tries the
 * edges: empty input, zero bytes, block boundaries, malformed text and wrong key lengths. Inputs
 * and results are raw bytes, and hex is used to write them down and compare them. Decoding,
 * encryption and decryption return a value that may be empty, so the tests check for a result
 * before they read it. Md5Stream is the one object here that carries state between calls.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Crypto.h"

namespace plat {
namespace {

// Reads two digits a byte. A last odd digit is dropped, an empty string gives no bytes, and
// std::stoi throws on a pair that does not start with a hex digit.
std::vector<uint8_t> fromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

struct DigestCase {
  std::string message;
  std::string digest;
};

// GoogleTest calls this to print a parameter. Messages over 64 bytes are cut to their first 16 and
// a length, so the million-letter case does not flood the output.
void PrintTo(const DigestCase& c, std::ostream* os) {
  *os << (c.message.size() > 64 ? c.message.substr(0, 16) + "... (" + std::to_string(c.message.size()) + " bytes)"
                                : "\"" + c.message + "\"");
}

class Sha1Vectors : public ::testing::TestWithParam<DigestCase> {};

// Checks the direct hex form and the raw digest put through hex, so the two cannot drift apart.
TEST_P(Sha1Vectors, MatchPublishedDigests) {
  EXPECT_EQ(Crypto::sha1Hex(GetParam().message), GetParam().digest);
  EXPECT_EQ(Crypto::hex(Crypto::sha1(GetParam().message)), GetParam().digest);
}

// FIPS 180-2 appendix A and RFC 3174.
INSTANTIATE_TEST_SUITE_P(
    Fips180, Sha1Vectors,
    ::testing::Values(
        DigestCase{"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        DigestCase{"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        DigestCase{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                   "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        DigestCase{std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"}));

struct HmacCase {
  std::string key;
  std::string message;
  std::string mac;
};

class HmacSha1Vectors : public ::testing::TestWithParam<HmacCase> {};

TEST_P(HmacSha1Vectors, MatchPublishedMacs) {
  EXPECT_EQ(Crypto::hex(Crypto::hmacSha1(GetParam().key, GetParam().message)), GetParam().mac);
}

// RFC 2202, section 3: test cases 1, 2, 3 and 6 (a key longer than a block).
INSTANTIATE_TEST_SUITE_P(
    Rfc2202, HmacSha1Vectors,
    ::testing::Values(
        HmacCase{std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        HmacCase{"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        HmacCase{std::string(20, '\xaa'), std::string(50, '\xdd'),
                 "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        HmacCase{std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
                 "aa4ae5e15272d00e95705637ce8a3b55ed402112"}));

TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    // Each case runs both ways. Three bytes fill four characters; a single byte such as "f" fills
    // two and takes two padding signs.
    EXPECT_EQ(Crypto::base64(plain), encoded) << plain;
    const auto decoded = Crypto::base64Decode(encoded);
    ASSERT_TRUE(decoded) << encoded;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain) << encoded;
  }
  // Both characters beyond the letters and digits.
  EXPECT_EQ(Crypto::base64(std::string("\xfb\xff", 2)), "+/8=");
  // The bits of fb ff split into 62, 63 and 60, which are '+', '/' and '8'; one padding sign
  // completes the group of four.
  EXPECT_EQ(Crypto::base64Decode("+/8="), (std::vector<uint8_t>{0xfb, 0xff}));
}

TEST(Base64, DecodingPassesOverLineBreaksAndRefusesWhatIsNotBase64) {
  EXPECT_EQ(Crypto::base64Decode("Zm9v\r\nYmFy"), (std::vector<uint8_t>{'f', 'o', 'o', 'b', 'a', 'r'}));
  // In order: a length that is no multiple of four, a foreign character, one character that holds
  // too few bits for a byte, data after padding, the URL-safe alphabet, and a control character
  // that is not a line break.
  const char* refused[] = {"Zm9", "Zm9v!", "Z===", "Zg=a", "-_8=", "Zm9v\x01"};
  for (const char* text : refused) EXPECT_FALSE(Crypto::base64Decode(text)) << text;
}

class Md5Vectors : public ::testing::TestWithParam<DigestCase> {};

TEST_P(Md5Vectors, MatchPublishedDigests) {
  EXPECT_EQ(Crypto::md5Hex(GetParam().message), GetParam().digest);
}

// Pieces that cut the 64-byte blocks anywhere, or not at all.
TEST_P(Md5Vectors, InPiecesGiveTheSameDigest) {
  const std::string& message = GetParam().message;
  // The sizes lie below, at and above the 64-byte block. The 80-byte message in pieces of 63
  // arrives as 63 and 17, so the second piece has to complete a block already begun. The empty
  // message makes no update call at all.
  for (const size_t piece : {size_t{1}, size_t{3}, size_t{63}, size_t{64}, size_t{65}, size_t{1000}}) {
    Md5Stream stream;
    for (size_t at = 0; at < message.size(); at += piece) {
      stream.update(std::string_view(message).substr(at, piece));
    }
    EXPECT_EQ(Crypto::hex(stream.finish()), GetParam().digest) << "pieces of " << piece;
  }
}

// The test suite of RFC 1321, appendix A.5.
INSTANTIATE_TEST_SUITE_P(
    Rfc1321, Md5Vectors,
    ::testing::Values(
        DigestCase{"", "d41d8cd98f00b204e9800998ecf8427e"},
        DigestCase{"a", "0cc175b9c0f1b6a831c399e269772661"},
        DigestCase{"abc", "900150983cd24fb0d6963f7d28e17f72"},
        DigestCase{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        DigestCase{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        DigestCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                   "d174ab98d277d9f5a5611c2c9f419d9f"},
        DigestCase{"1234567890123456789012345678901234567890123456789012345678901234567890"
                   "1234567890",
                   "57edf4a22be3c955ac49da2e2107b67a"}));

TEST(CryptoTest, DigestsTakeBinaryBytesAndEveryByteHolder) {
  // The explicit length keeps the zero byte and what follows it; built from the literal alone, the
  // string would end at "a".
  const std::string withZero("a\0b", 3);
  const std::vector<uint8_t> bytes{'a', 0, 'b'};
  EXPECT_EQ(Crypto::md5Hex(withZero), Crypto::md5Hex(bytes));
  EXPECT_NE(Crypto::md5Hex(withZero), Crypto::md5Hex("a")) << "a zero byte does not end the input";
  const auto raw = Crypto::md5("abc");
  EXPECT_EQ(raw[0], 0x90);
  EXPECT_EQ(raw[15], 0x72);
}

TEST(CryptoTest, AStreamStartsAnewAfterFinishAndRestartAndMovesWithItsState) {
  Md5Stream stream;
  stream.update("abc");
  EXPECT_EQ(Crypto::hex(stream.finish()), "900150983cd24fb0d6963f7d28e17f72");
  // finish also resets the stream, so a second call gives the digest of empty input.
  EXPECT_EQ(Crypto::hex(stream.finish()), "d41d8cd98f00b204e9800998ecf8427e") << "nothing since";
  stream.update("not this");
  // Throws away the pending "not this"; the next digest covers "a" alone.
  stream.restart();
  stream.update("a");
  EXPECT_EQ(Crypto::hex(stream.finish()), "0cc175b9c0f1b6a831c399e269772661");
  stream.update("message ");
  // The move happens with "message " already taken in. The digest of "message digest" comes out
  // only if those bytes travel with the stream.
  Md5Stream moved(std::move(stream));
  moved.update("digest");
  EXPECT_EQ(Crypto::hex(moved.finish()), "f96b697d7cb7938d525a2f31aaf161d0");
}

struct DesCase {
  const char* name;
  std::string plain;
  std::string keyHex;
  std::string cipherHex;
};

void PrintTo(const DesCase& c, std::ostream* os) { *os << c.name; }

class DesVectors : public ::testing::TestWithParam<DesCase> {};

// The classic FIPS 81 ECB vector ("Now is the time for all ", key
// 0123456789abcdef) followed by one whole block of PKCS#7 padding; the
// other values were worked out independently with another DES
// implementation.
INSTANTIATE_TEST_SUITE_P(
    KnownAnswers, DesVectors,
    ::testing::Values(
        DesCase{"Fips81ThreeBlocksPlusPadding", "Now is the time for all ", "0123456789abcdef",
                "3fa40e8a984d48156a271787ab8883f9893d51ec4b563b53086f9a1d74c94d4e"},
        DesCase{"EmptyIsOneBlockOfPadding", "", "0123456789abcdef", "086f9a1d74c94d4e"},
        DesCase{"SevenBytesOneBytePad", "1234567", "0123456789abcdef", "352f11e0ea5367cf"},
        DesCase{"ChineseText", "中文密钥测试", "3132333435363738",
                "95dd2ca0f106c14cab5ee1e770e021aacea8b3bf75b4a102"}),
    [](const auto& info) { return std::string(info.param.name); });

// Padding is added on encryption and removed on decryption, so the text comes back at its own
// length. The 18 UTF-8 bytes of the Chinese text become 24. In ECB mode equal blocks encrypt
// alike, which is why the empty text's only block is also the last block of the first case.
TEST_P(DesVectors, EncryptsToTheKnownAnswerAndBack) {
  const auto key = fromHex(GetParam().keyHex);
  const auto cipher = Crypto::desEcbEncrypt(GetParam().plain, key);
  ASSERT_TRUE(cipher);
  EXPECT_EQ(Crypto::hex(*cipher), GetParam().cipherHex);
  const auto plain = Crypto::desEcbDecrypt(*cipher, key);
  ASSERT_TRUE(plain);
  EXPECT_EQ(std::string(plain->begin(), plain->end()), GetParam().plain);
}

TEST(CryptoTest, DesLengthIsRoundedUpWithAWholeBlockAtMultiplesOfEight) {
  const std::string key = "12345678";
  for (size_t length : {0u, 1u, 7u, 8u, 9u, 15u, 16u}) {
    const auto cipher = Crypto::desEcbEncrypt(std::string(length, 'x'), key);
    ASSERT_TRUE(cipher);
    // Between one and eight bytes are added, never none: 7 becomes 8, 8 becomes 16 and 16 becomes
    // 24. Without the extra block at multiples of eight, decryption could not tell padding from
    // text.
    EXPECT_EQ(cipher->size(), (length / 8 + 1) * 8) << "plain length " << length;
  }
}

struct BadCipher {
  const char* name;
  std::string cipherHex;
};

void PrintTo(const BadCipher& c, std::ostream* os) { *os << c.name; }

class DesRefusals : public ::testing::TestWithParam<BadCipher> {};

// Blocks enciphered without padding (key 0123456789abcdef) whose plain text
// ends in a malformed pad, and lengths that are no whole blocks.
INSTANTIATE_TEST_SUITE_P(
    MalformedInput, DesRefusals,
    ::testing::Values(BadCipher{"PadBytesDisagree", "c9f0a80229f7493b"},    // ... 01 03 03
                      BadCipher{"PadOfZero", "b42e0d161f5b8a10"},           // ... 00
                      BadCipher{"PadAboveBlockSize", "c477397176fbc8c7"},   // ... 09
                      BadCipher{"NoPaddingAtAll", "3fa40e8a984d4815"},      // "Now is t"
                      BadCipher{"SevenBytes", "3fa40e8a984d48"},
                      BadCipher{"NineBytes", "3fa40e8a984d481586"},
                      BadCipher{"Empty", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Malformed input gives an empty result, not partly decrypted text. That covers padding bytes that
// disagree or are out of range, as well as lengths that are zero or no multiple of eight.
TEST_P(DesRefusals, DecryptionFails) {
  EXPECT_FALSE(Crypto::desEcbDecrypt(fromHex(GetParam().cipherHex), fromHex("0123456789abcdef")));
}

// The accepted counterpart to the refusals: three bytes of value 3 agree with one another and are
// removed together, leaving five.
TEST(CryptoTest, DesThreeBytePadIsAccepted) {
  // "ABCDE" + 03 03 03 enciphered without padding.
  const auto plain = Crypto::desEcbDecrypt(fromHex("fa4062a78cf4ac2a"), fromHex("0123456789abcdef"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(std::string(plain->begin(), plain->end()), "ABCDE");
}

// The key must be exactly eight bytes. Seven or nine are refused, neither filled up nor cut short,
// and decryption refuses a short key as well.
TEST(CryptoTest, DesWantsAnEightByteKey) {
  EXPECT_FALSE(Crypto::desEcbEncrypt("text", "1234567"));
  EXPECT_FALSE(Crypto::desEcbEncrypt("text", "123456789"));
  EXPECT_FALSE(Crypto::desEcbDecrypt(fromHex("086f9a1d74c94d4e"), "1234567"));
}

TEST(CryptoTest, DesWithAnotherKeyDoesNotGiveThePlainTextBack) {
  const auto cipher = Crypto::desEcbEncrypt("secret receipt", "12345678");
  ASSERT_TRUE(cipher);
  // The wrong key usually leaves bytes that are no valid padding, but by chance they can be. The
  // check therefore accepts either a refusal or some other text.
  const auto other = Crypto::desEcbDecrypt(*cipher, "87654321");
  EXPECT_TRUE(!other || std::string(other->begin(), other->end()) != "secret receipt");
}

TEST(CryptoTest, RandomBytesAndUuids) {
  EXPECT_EQ(Crypto::randomBytes(0).size(), 0u);
  const auto a = Crypto::randomBytes(32);
  const auto b = Crypto::randomBytes(32);
  ASSERT_EQ(a.size(), 32u);
  EXPECT_NE(a, b) << "two draws of 256 bits never agree";

  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string uuid = Crypto::uuidString();
    ASSERT_EQ(uuid.size(), 36u);
    // The hyphens split the 36 characters into groups of 8, 4, 4, 4 and 12.
    for (size_t at : {8u, 13u, 18u, 23u}) EXPECT_EQ(uuid[at], '-') << uuid;
    EXPECT_EQ(uuid[14], '4') << "version 4: " << uuid;
    // Position 19 starts the fourth group. Its top two bits are fixed at 10, which leaves 8, 9, A
    // or B.
    EXPECT_NE(std::string("89AB").find(uuid[19]), std::string::npos) << "variant: " << uuid;
    for (char c : uuid) {
      // Letters must be upper case, so comparing these strings with lower-case UUIDs needs a
      // change of case first.
      EXPECT_TRUE(c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << uuid;
    }
    // The set drops repeats, so a final size of 100 means that no UUID came up twice.
    seen.insert(uuid);
  }
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace plat
