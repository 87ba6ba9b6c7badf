// The configuration reply: what is refused (and leaves everything as it
// was), the cookie's life from reply to request, and what unpacking takes
// from each field.
#include <cstdlib>

#include "src/hd_video_putinfo.pb.h"
#include "tests/avkit/platform_client/Mobile/Common/ConfigSystem/ConfigSystemTestSupport.h"

namespace configsys_reply_test {

namespace pb = corvane::im::cs::longconn::putinfo;
using configsys_test::Bytes;
using configsys_test::ConfigSystemTest;
using configsys_test::ConfigText;
using configsys_test::ReadFile;

// Head {type 2, result 0, cookie "abc"}, body {camera {u32_1 = 1}}.
const std::string kAcceptedAbc = "0A 09 08 02 28 00 3A 03 61 62 63  12 04 22 02 08 01";

int g_listenerCalls = 0;
void countingListener(const tagConfigSysSt&) { ++g_listenerCalls; }

class ConfigReplyTest : public ConfigSystemTest {
 protected:
  void SetUp() override {
    ConfigSystemTest::SetUp();
    g_listenerCalls = 0;
    config()->AddCallback(&countingListener);
    config()->SetClientInfo(10001, configsys_test::SampleClientInfo());
  }
  static std::string SentCookie() {
    pb::ReqBody sent;
    EXPECT_TRUE(sent.ParseFromString(Build()));
    return sent.head().cookie();
  }
};

TEST_F(ConfigReplyTest, ARefusedReplyLeavesConfigurationCookieAndCacheAsTheyWere) {
  ASSERT_EQ(Take(Bytes(kAcceptedAbc)), 0);
  ASSERT_EQ(g_listenerCalls, 1);
  const std::string before = ConfigText(config()->GetConfig());
  ASSERT_EQ(ReadFile(CacheFile()), Bytes(kAcceptedAbc));

  // Each carries the body {camera {u32_1 = 9}} and, where it has a head,
  // the cookie "zzz", so that taking any part of it would show.
  struct Case {
    const char* what;
    const char* hex;
    const char* printed;
  };
  const Case cases[] = {
      {"empty bytes", "", ""},
      {"bytes that do not parse", "0A FF", ""},
      {"a cut body", "0A 04 08 02 28 00 12 05 22", ""},
      {"no head", "12 04 22 02 08 09", ""},
      {"no result", "0A 07 08 02 3A 03 7A 7A 7A 12 04 22 02 08 09", ""},
      {"result 5 with a text", "0A 0F 08 02 28 05 32 04 62 75 73 79 3A 03 7A 7A 7A 12 04 22 02 08 09",
       "err packet : busy!\n"},
      {"result 5 without a text", "0A 04 08 02 28 05 12 04 22 02 08 09", ""},
      {"result 0, body type 1", "0A 09 08 01 28 00 3A 03 7A 7A 7A 12 04 22 02 08 09", ""},
      {"result 0, no body type", "0A 07 28 00 3A 03 7A 7A 7A 12 04 22 02 08 09", ""},
      {"result 0, body type 3", "0A 09 08 03 28 00 3A 03 7A 7A 7A 12 04 22 02 08 09", ""},
  };
  for (const Case& c : cases) {
    const std::string reply = Bytes(c.hex);
    testing::internal::CaptureStdout();
    // Empty bytes come with a real pointer: only the length says empty.
    const unsigned char none = 0;
    const int result = config()->OnResponse(reply.empty() ? &none : reinterpret_cast<const unsigned char*>(reply.data()),
                                            static_cast<uint32_t>(reply.size()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.what;
    EXPECT_EQ(result, -1) << c.what;
    EXPECT_EQ(ConfigText(config()->GetConfig()), before) << c.what;
    EXPECT_EQ(ConfigPBProtocol::cookie(), "abc") << c.what;
    EXPECT_EQ(g_listenerCalls, 1) << c.what;
    EXPECT_EQ(ReadFile(CacheFile()), Bytes(kAcceptedAbc)) << c.what;
  }
  EXPECT_EQ(config()->OnResponse(nullptr, 12), -1);
  EXPECT_EQ(SentCookie(), "abc");
}

TEST_F(ConfigReplyTest, AnAcceptedReplyWithoutConfigurationIsLoggedAndNotTaken) {
  ASSERT_EQ(Take(Bytes(kAcceptedAbc)), 0);
  const std::string before = ConfigText(config()->GetConfig());
  EXPECT_EQ(Take(Bytes("0A 09 08 02 28 00 3A 03 7A 7A 7A")), -1);
  EXPECT_EQ(log_->levelsOf("unpackToConfigSysSt no config info!"), std::vector<int>{4});
  EXPECT_EQ(ConfigText(config()->GetConfig()), before);
  EXPECT_EQ(g_listenerCalls, 1);
  EXPECT_EQ(ReadFile(CacheFile()), Bytes(kAcceptedAbc)) << "not cached";
}

TEST_F(ConfigReplyTest, TheCookieOfAReplyGoesWithTheNextRequestsUntilAnotherReplaces) {
  EXPECT_EQ(SentCookie(), "");
  ASSERT_EQ(Take(Bytes(kAcceptedAbc)), 0);
  EXPECT_EQ(SentCookie(), "abc");
  // Accepted, with an empty configuration body and no cookie.
  ASSERT_EQ(Take(Bytes("0A 04 08 02 28 00 12 00")), 0);
  EXPECT_EQ(SentCookie(), "abc");
  EXPECT_EQ(SentCookie(), "abc");
  ASSERT_EQ(Take(Bytes("0A 06 08 02 28 00 3A 00 12 00")), 0);
  EXPECT_EQ(SentCookie(), "") << "a present empty cookie replaces it";
}

TEST_F(ConfigReplyTest, UnpackingTakesEachPresentPartAndLeavesTheOthersOff) {
  // Head {2, 0, cookie "k"}; body {write-local-log 0, switches 0x85,
  // buffers {1, "a"} and {2, "b"}}.
  const std::string reply =
      Bytes("0A 07 08 02 28 00 3A 01 6B  12 13 10 00 30 85 01 4A 05 08 01 12 01 61 4A 05 08 02 12 01 62");
  ASSERT_EQ(Take(reply), 0);
  const tagConfigSysSt& c = config()->GetConfig();
  EXPECT_TRUE(c.bUnpacked);
  EXPECT_FALSE(c.m_bIsWriteLocalLog);
  EXPECT_FALSE(c.m_cameraInfo.bPresent);
  EXPECT_FALSE(c.m_sharpKavoInfo.bPresent);
  EXPECT_TRUE(c.m_audioPointInfo.empty());
  EXPECT_TRUE(c.m_SwitchInfo.bPresent);
  const bool switches[] = {true, false, true, false, false, false, false};
  for (int i = 0; i < tagConfigSwitchInfo::kCount; ++i) EXPECT_EQ(c.m_SwitchInfo.switches[i], switches[i]) << i;
  ASSERT_EQ(c.transBufferList.size(), 2u);
  EXPECT_EQ(c.transBufferList[0].type, 1u);
  EXPECT_EQ(c.transBufferList[0].content, "a");
  EXPECT_EQ(c.transBufferList[1].type, 2u);
  EXPECT_EQ(c.transBufferList[1].content, "b");
  EXPECT_EQ(ConfigPBProtocol::cookie(), "k");

  // Without the switch word and the log switch the defaults stand.
  ASSERT_EQ(Take(Bytes("0A 04 08 02 28 00 12 00")), 0);
  EXPECT_EQ(ConfigText(config()->GetConfig()), ConfigText([] {
              tagConfigSysSt fresh;
              fresh.bUnpacked = true;
              return fresh;
            }()));
}

// Head {2, 0}; a body with every field, the ignored ones holding values.
std::string FullBodyHex(const std::string& switchFlagsHex, bool ignoredFields) {
  using configsys_test::FieldHex;
  using configsys_test::MessageHex;
  using configsys_test::U32FieldsHex;
  std::string body = "10 07 ";  // write-local-log 7
  if (ignoredFields) body += FieldHex("1A", "ignored") + " ";
  body += MessageHex("22", U32FieldsHex(16, 1)) + " ";    // camera 1..16
  body += MessageHex("2A", U32FieldsHex(11, 101)) + " ";  // audio engine 101..111
  body += "30 " + switchFlagsHex + " ";
  if (ignoredFields) body += MessageHex("3A", U32FieldsHex(15, 201)) + " ";  // ptt
  body += MessageHex("42", "08 01 10 02 18 03 20 04 " + FieldHex("32", "p6") + " 38 07 40 08 48 09 50 0A " +
                               FieldHex("62", "p12")) +
          " ";
  body += MessageHex("4A", "08 05 " + FieldHex("12", "x"));
  return "0A 04 08 02 28 00 " + MessageHex("12", body);
}

TEST_F(ConfigReplyTest, OnlyTheKnownValuesOfEachRecordAreTakenAndTheUnusedFieldsChangeNothing) {
  ASSERT_EQ(Take(Bytes(FullBodyHex("FF 01", true))), 0);
  const tagConfigSysSt& c = config()->GetConfig();
  EXPECT_TRUE(c.m_bIsWriteLocalLog);
  ASSERT_TRUE(c.m_cameraInfo.bPresent);
  for (int i = 0; i < tagConfigCameraInfo::kCount; ++i) EXPECT_EQ(c.m_cameraInfo.values[i], uint32_t(1 + i));
  ASSERT_TRUE(c.m_sharpKavoInfo.bPresent);
  for (int i = 0; i < tagConfigSharpKavoInfo::kCount; ++i) EXPECT_EQ(c.m_sharpKavoInfo.values[i], uint32_t(101 + i));
  ASSERT_TRUE(c.m_SwitchInfo.bPresent);
  for (bool on : c.m_SwitchInfo.switches) EXPECT_TRUE(on);
  ASSERT_EQ(c.m_audioPointInfo.size(), 1u);
  const tagConfigAudioPoint& p = c.m_audioPointInfo[0];
  EXPECT_EQ(std::vector<uint32_t>({p.u32_1, p.u32_2, p.u32_3, p.u32_4, p.u32_7, p.u32_8, p.u32_9, p.u32_10}),
            std::vector<uint32_t>({1, 2, 3, 4, 7, 8, 9, 10}));
  EXPECT_EQ(p.bytes_6, "p6");
  EXPECT_EQ(p.bytes_12, "p12");
  ASSERT_EQ(c.transBufferList.size(), 1u);
  EXPECT_EQ(c.transBufferList[0].type, 5u);
  EXPECT_EQ(c.transBufferList[0].content, "x");
  const std::string full = ConfigText(c);

  // The same reply without bytes_3 and ptt_info unpacks to the same.
  ASSERT_EQ(Take(Bytes(FullBodyHex("FF 01", false))), 0);
  EXPECT_EQ(ConfigText(config()->GetConfig()), full);

  // Bit 7 alone switches nothing on; the rest of the word is not read.
  ASSERT_EQ(Take(Bytes(FullBodyHex("80 81 80 80 80 80 80 80 80 01", false))), 0);
  EXPECT_TRUE(config()->GetConfig().m_SwitchInfo.bPresent);
  for (bool on : config()->GetConfig().m_SwitchInfo.switches) EXPECT_FALSE(on);
}

TEST_F(ConfigReplyTest, ASecondReplyReplacesTheFirstsConfigurationWhole) {
  ASSERT_EQ(Take(Bytes(FullBodyHex("FF 01", true))), 0);
  // Body: one transfer buffer {9, "y"} only.
  ASSERT_EQ(Take(Bytes("0A 04 08 02 28 00 12 07 4A 05 08 09 12 01 79")), 0);
  const tagConfigSysSt& c = config()->GetConfig();
  EXPECT_FALSE(c.m_cameraInfo.bPresent);
  EXPECT_EQ(c.m_cameraInfo.values[0], 0u);
  EXPECT_FALSE(c.m_sharpKavoInfo.bPresent);
  EXPECT_FALSE(c.m_SwitchInfo.bPresent);
  EXPECT_TRUE(c.m_SwitchInfo.switches[0]) << "back to the default switches";
  EXPECT_TRUE(c.m_audioPointInfo.empty());
  ASSERT_EQ(c.transBufferList.size(), 1u);
  EXPECT_EQ(c.transBufferList[0].type, 9u);
  EXPECT_EQ(g_listenerCalls, 2);
}

TEST_F(ConfigReplyTest, AnUnpackedConfigurationIsPrintedToTheLog) {
  ASSERT_EQ(Take(Bytes(FullBodyHex("85 01", false))), 0);
  EXPECT_EQ(log_->levelsOf("=========ConfigSystem print begin========="), std::vector<int>{4});
  EXPECT_EQ(log_->levelsOf("m_ConfigInfo.m_bIsWriteLocalLog:1 ").size(), 1u);
  EXPECT_EQ(log_->levelsOf("m_ConfigInfo.m_cameraInfo:[1][2][3][4][5][6][7][8][9][10]").size(), 1u);
  EXPECT_EQ(log_->levelsOf("m_ConfigInfo.m_sharpKavoInfo:[101][102][103][104][105][106][107][108]").size(), 1u);
  EXPECT_EQ(log_->levelsOf("m_ConfigInfo.m_SwitchInfo:[1][0][1][0][0][0][0]").size(), 1u);
  EXPECT_EQ(log_->levelsOf("m_ConfigInfo.m_audioPointInfo:[1][2][3][4][p6][7][8][9][10][p12]").size(), 1u);
  EXPECT_EQ(log_->levelsOf("transBufferList[0]:[type:5][content:x]").size(), 1u);
  EXPECT_EQ(log_->levelsOf("=========ConfigSystem print end=========").size(), 1u);
}

}  // namespace configsys_reply_test
