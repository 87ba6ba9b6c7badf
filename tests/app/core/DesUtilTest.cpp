#include <gtest/gtest.h>

#include "app/core/DesUtil.h"
#include "platform/BuildSettings.h"
#include "platform/ConsoleLog.h"
#include "platform/Crypto.h"

namespace {

class DesUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The vectors below were worked out for this signing secret.
    plat::BuildSettings::shared().overrideForTesting("appServer.signSecret", "Fw8#kQ2m");
    key_ = plat::BuildSettings::shared().string("appServer.signSecret");
  }
  void TearDown() override { plat::BuildSettings::shared().resetForTesting(); }
  std::string key_;
};

struct Vector {
  const char* plain;
  const char* hex;
};

TEST_F(DesUtilTest, EnciphersToKnownUpperCaseHexadecimal) {
  const Vector vectors[] = {
      {"", "D17A14FE7C7BB336"},
      {"rtmp://", "928BCCB1D2D98136"},
      {"Tavolen!", "AB1815D1C80FBA87D17A14FE7C7BB336"},
      {"直播地址", "6B59310E813FEE750ECAE208AEDE545C"},
  };
  plat::ConsoleLog::Capture capture;
  for (const Vector& v : vectors) {
    EXPECT_EQ(DesUtil::encryptUseDES(v.plain, key_), v.hex) << v.plain;
    EXPECT_EQ(DesUtil::decryptUseDES(v.hex, key_), v.plain) << v.hex;
  }
  EXPECT_TRUE(capture.contains("DES加密成功"));
  EXPECT_TRUE(capture.contains("DES解密成功"));
}

TEST_F(DesUtilTest, OutputLengthsFollowThePadding) {
  const std::pair<std::string, size_t> cases[] = {
      {"", 16}, {"1234567", 16}, {"12345678", 32}, {"123456789", 32}, {std::string(16, 'x'), 48}};
  for (const auto& [plain, digits] : cases) {
    auto hex = DesUtil::encryptUseDES(plain, key_);
    ASSERT_TRUE(hex);
    EXPECT_EQ(hex->size(), digits) << plain.size() << " bytes";
  }
}

TEST_F(DesUtilTest, RoundTripsAnyTextAndAnyCaseOfHexadecimal) {
  for (const char* text : {"https://live.example/stream/42?t=1", "汉字与English混合 ✓", "a"}) {
    auto hex = DesUtil::encryptUseDES(text, key_);
    ASSERT_TRUE(hex);
    std::string lower;
    for (char c : *hex) lower.push_back(static_cast<char>(std::tolower(c)));
    EXPECT_EQ(DesUtil::decryptUseDES(*hex, key_), text);
    EXPECT_EQ(DesUtil::decryptUseDES(lower, key_), text);
  }
  EXPECT_EQ(DesUtil::decryptUseDES("d17A14fe7c7BB336", key_), "");
}

TEST_F(DesUtilTest, FailuresAnswerNone) {
  plat::ConsoleLog::Capture capture;
  // 15 digits read as 7 bytes: not a whole block.
  EXPECT_FALSE(DesUtil::decryptUseDES("928BCCB1D2D9813", key_));
  EXPECT_TRUE(capture.contains("DES解密失败"));
  // Another key: bad padding or other bytes, never the text.
  EXPECT_NE(DesUtil::decryptUseDES("928BCCB1D2D98136", "Other#Ky"), std::optional<std::string>("rtmp://"));
  EXPECT_FALSE(DesUtil::encryptUseDES("abc", "short"));
  EXPECT_TRUE(capture.contains("DES加密失败"));
  // Deciphered bytes that are not UTF-8 answer none: 0xFF plus padding.
  auto cipher = plat::Crypto::desEcbEncrypt(std::string("\xff\xfe", 2), key_);
  ASSERT_TRUE(cipher);
  EXPECT_FALSE(DesUtil::decryptUseDES(DesUtil::stringWithHexBytes2(*cipher), key_));
}

TEST(DesUtilHexTest, HexadecimalForms) {
  EXPECT_EQ(DesUtil::parseHexToByteArray("0aFf1"), (std::vector<uint8_t>{0x0a, 0xff}));
  EXPECT_EQ(DesUtil::stringWithHexBytes2({0x0a, 0xff, 0x00}), "0AFF00");
  EXPECT_EQ(DesUtil::parseByte2HexString("\x01\xab\x00\xcd"), "01ab");
  EXPECT_EQ(DesUtil::parseByteArray2HexString("AZ"), "415a");
  EXPECT_EQ(DesUtil::parseByte2HexString(""), "");
}

}  // namespace
