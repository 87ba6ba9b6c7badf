/*
 * Sets the SDK environment, reads it back through the getters and checks the log line that the set
 * writes. The getters are asked first while nothing is set, then the captured line is compared
 * column by column, then a second set replaces the four values. The line travels through the
 * process-wide LogWriter, so the test resets that writer before use and again at the end.
 */
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "platform/AppPaths.h"

namespace avgenvparam_test {

std::vector<std::string>& seen() {
  static std::vector<std::string> lines;
  return lines;
}
int keepLine(const char* line, int) {
  seen().push_back(line);
  return 0;
}

std::u16string text16(const tag_bi_stru16& text) {
  return std::u16string(text.GetStr(), text.GetLength());
}

// The only test that sets the environment: the getters' first answers
// come before any set in this process.
TEST(AVGEnvParamTest, GettersAnswerNothingUntilSetAndASecondSetOverwritesAll) {
  EXPECT_EQ(AVGAPI_GetEnvUin(), 0u);
  EXPECT_EQ(AVGAPI_GetEnvType(), 0u);
  EXPECT_EQ(AVGAPI_GetEnvVer(), 0u);
  EXPECT_EQ(AVGAPI_GetEnvDataDir().GetLength(), 0u);
  EXPECT_EQ(text16(AVGAPI_GetEnvDataDir()), u"");

  plat::ScopedTestHome home;
  LogWriter::resetForTesting();
  LogWriter* writer = LogWriter::GetInstance();
  ASSERT_TRUE(writer->SetLogParam(true, false, (home.path() + "/").c_str(), &keepLine));
  seen().clear();

  tag_bi_stru16 dir(u"/data/av\u00e9");
  EXPECT_EQ(AVGAPI_SetSDKEnv(123456789012ull, 14, 0x010203, dir), 1);
  EXPECT_EQ(AVGAPI_GetEnvUin(), 123456789012ull);
  EXPECT_EQ(AVGAPI_GetEnvType(), 14u);
  EXPECT_EQ(AVGAPI_GetEnvVer(), 0x010203u);
  EXPECT_EQ(text16(AVGAPI_GetEnvDataDir()), u"/data/av\u00e9");
  ASSERT_EQ(seen().size(), 1u);
  const std::string& line = seen()[0];
  EXPECT_EQ(line.substr(26, 1), "E");
  EXPECT_EQ(line.substr(45, 7), "AVGSDK ");
  EXPECT_EQ(line.substr(55, 12), "AVGEnvParam:");
  EXPECT_NE(line.find(":AVGAPI_SetSDKEnv "), std::string::npos);
  // The version is logged in decimal: 0x010203 is 65536 + 512 + 3 = 66051. The accented letter of
  // the directory becomes the two UTF-8 bytes c3 a9.
  EXPECT_EQ(line.substr(124),
            "AVGAPI_SetSDKEnv Uin=123456789012, Type=14, Ver=66051, DataDir=/data/av\xc3\xa9");

  EXPECT_EQ(AVGAPI_SetSDKEnv(7, 2, 3, tag_bi_stru16(u"/other")), 1);
  EXPECT_EQ(AVGAPI_GetEnvUin(), 7u);
  EXPECT_EQ(AVGAPI_GetEnvType(), 2u);
  EXPECT_EQ(AVGAPI_GetEnvVer(), 3u);
  EXPECT_EQ(text16(AVGAPI_GetEnvDataDir()), u"/other");

  // Takes keepLine out while home is still in scope.
  writer->SetLogParam(false, false, "", nullptr);
  LogWriter::resetForTesting();
}

}  // namespace avgenvparam_test
