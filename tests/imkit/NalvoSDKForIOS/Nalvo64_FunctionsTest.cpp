#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvyWording.h"
#include "platform/AppPaths.h"

namespace {

TEST(Nalvo64Functions, ReadersAnswerByWhatRemains) {
  const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
  struct Case {
    int32_t remaining;
    int kind;  // 0 char, 1 word, 2 ddword
    int32_t result;
    uint64_t value;
  };
  const Case cases[] = {
      {0, 0, -1, 0},       {1, 0, 0, 0x01},   {1, 1, -1, 0},
      {2, 1, 0, 0x0102},   {7, 2, -2, 0},     {8, 2, 0, 0x0102030405060708ULL},
  };
  for (const Case& c : cases) {
    const uint8_t* cursor = bytes;
    int32_t remaining = c.remaining;
    uint64_t value = 0;
    int32_t result;
    if (c.kind == 0) {
      uint8_t v = 0;
      result = Nalvo64_GetChar(&cursor, &remaining, &v);
      value = v;
    } else if (c.kind == 1) {
      uint16_t v = 0;
      result = Nalvo64_GetWord(&cursor, &remaining, &v);
      value = v;
    } else {
      result = Nalvo64_GetDDWord(&cursor, &remaining, &value);
    }
    const int32_t size = c.kind == 0 ? 1 : c.kind == 1 ? 2 : 8;
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " remaining " << c.remaining);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(cursor - bytes, result == 0 ? size : 0);
    EXPECT_EQ(remaining, result == 0 ? c.remaining - size : c.remaining);
  }
  uint64_t out = 0;
  EXPECT_EQ(Nalvo64_GetDDWord(nullptr, nullptr, &out), -1);
  const uint8_t* cursor = bytes;
  EXPECT_EQ(Nalvo64_GetDDWord(&cursor, nullptr, nullptr), -1);
  // Without a remaining length the reader trusts the caller's buffer.
  EXPECT_EQ(Nalvo64_GetWord(&cursor, nullptr, reinterpret_cast<uint16_t*>(&out)), 0);
  EXPECT_EQ(cursor, bytes + 2);
}

TEST(Nalvo64Functions, Md5AndHexMatchKnownVectors) {
  uint8_t digest[16];
  Nalvo64_MD5(digest, "abc", 3);
  EXPECT_EQ(Nalvo64_BytesToHex(digest, 16), "900150983CD24FB0D6963F7D28E17F72");

  uint8_t bytes[4] = {};
  size_t count = sizeof(bytes);
  ASSERT_TRUE(Nalvo64_HexToBytes("0aFf1", 5, bytes, &count));
  EXPECT_EQ(count, 2u);  // a lone last digit makes no byte
  EXPECT_EQ(bytes[0], 0x0a);
  EXPECT_EQ(bytes[1], 0xff);
  count = 1;
  ASSERT_TRUE(Nalvo64_HexToBytes("a1b2c3", 6, bytes, &count));
  EXPECT_EQ(count, 1u);
  count = 4;
  EXPECT_FALSE(Nalvo64_HexToBytes("a1zz", 4, bytes, &count));
  EXPECT_EQ(count, 1u);
}

TEST(Nalvo64Functions, TeaRoundTripsAndRefusesDamage) {
  const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const std::string plain = "ticket bytes";
  std::vector<uint8_t> cipher(64);
  size_t length = cipher.size();
  ASSERT_EQ(Nalvo64_TeaEncrypt(plain.data(), plain.size(), key, cipher.data(), &length), 1);
  EXPECT_EQ(length, 24u);  // 12 + 10 raised to a multiple of 8

  std::vector<uint8_t> out(64);
  size_t outLength = out.size();
  ASSERT_EQ(Nalvo64_TeaDecrypt(cipher.data(), length, key, out.data(), &outLength), 1);
  EXPECT_EQ(std::string(out.begin(), out.begin() + outLength), plain);

  outLength = plain.size() - 1;  // too small a capacity
  EXPECT_EQ(Nalvo64_TeaDecrypt(cipher.data(), length, key, out.data(), &outLength), 0);
  outLength = out.size();
  EXPECT_EQ(Nalvo64_TeaDecrypt(cipher.data(), 12, key, out.data(), &outLength), 0);
  cipher[length - 1] ^= 0x55;
  EXPECT_EQ(Nalvo64_TeaDecrypt(cipher.data(), length, key, out.data(), &outLength), 0);
  size_t small = 8;
  EXPECT_EQ(Nalvo64_TeaEncrypt(plain.data(), plain.size(), key, cipher.data(), &small), 0);
}

TEST(Nalvo64Functions, RandomStringUsesTheAlphabet) {
  char text[200];
  std::memset(text, 0, sizeof(text));
  ASSERT_TRUE(Nalvo64_RandomString(text, 199));
  EXPECT_EQ(std::strlen(text), 199u);
  for (int i = 0; i < 199; ++i) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(text[i])));
  EXPECT_FALSE(Nalvo64_RandomString(nullptr, 4));
}

TEST(Nalvo64Wording, SuffixByLanguageAndUnknownKeys) {
  plat::ScopedTestHome home;
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  info.nalvoPlatformDataInit();
  auto& wording = Nalvo64_NalvyWording::singleton();
  info.setLang(1033);
  EXPECT_EQ(wording.wording("Nalvo64_kWordingReturnPkgErr"), "Pack error");
  EXPECT_EQ(wording.wording("Nalvo64_kWordingNetTimeOutAndTry"),
            "Network timeout, please try again later");
  info.setLang(1028);
  EXPECT_EQ(wording.wording("Nalvo64_kWordingHasBind"), "已綁定其他帳號");
  info.setLang(2052);
  EXPECT_EQ(wording.wording("Nalvo64_kWordingHasBind"), "已绑定其他帐号");
  EXPECT_EQ(wording.wording("Nalvo64_kWordingNoSuchText"), "Nalvo64_kWordingNoSuchText");
  EXPECT_STREQ(Nalvo64_NalvyWording::suffixForLanguage(1033), "EN");
  EXPECT_STREQ(Nalvo64_NalvyWording::suffixForLanguage(1028), "ZHTW");
  EXPECT_STREQ(Nalvo64_NalvyWording::suffixForLanguage(0), "ZHCN");
  EXPECT_EQ(Nalvo64_NalvoPlatformInfo::nalvoIosSdkVer(), "5.0.0.1476");
  info.nalvoPlatformDataInit();
}

}  // namespace
