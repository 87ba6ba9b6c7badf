// The cached reply of an earlier run: what a new configuration system
// finds in "OpenSDKConfig" before any reply arrives, what it refuses to
// take from there, and that it reads the file once and never changes it.
#include <sys/stat.h>
#include <unistd.h>

#include "tests/avkit/platform_client/Mobile/Common/ConfigSystem/ConfigSystemTestSupport.h"

namespace configcache_test {

using configsys_test::Bytes;
using configsys_test::ConfigSystemTest;
using configsys_test::ConfigText;
using configsys_test::FieldHex;
using configsys_test::MessageHex;
using configsys_test::ReadFile;
using configsys_test::U32FieldsHex;
using configsys_test::VarintHex;
using configsys_test::WriteFile;

// Head {type 2, result 0, cookie "abc"}, body {camera {u32_1 = 1}}.
const std::string kShortHex = "0A 09 08 02 28 00 3A 03 61 62 63  12 04 22 02 08 01";

// Head {type 2, result 0, cookie "long"}; body {write-local-log 0, camera
// 1..10, switches 0x2A, one transfer buffer of 600 bytes}: 651 bytes.
std::string LongReply() {
  const std::string body = "10 00 " + MessageHex("22", U32FieldsHex(10, 1)) + " 30 2A " +
                           MessageHex("4A", "08 07 " + FieldHex("12", std::string(600, 'x')));
  return Bytes("0A 0A 08 02 28 00 " + FieldHex("3A", "long") + " " + MessageHex("12", body));
}

int g_heard = 0;
void cacheListener(const tagConfigSysSt&) { ++g_heard; }

class ConfigCacheTest : public ConfigSystemTest {
 protected:
  // A new process's configuration system, with a listener that counts.
  void Restart() {
    config()->resetForTesting();
    g_heard = 0;
    config()->AddCallback(&cacheListener);
  }
  static void ExpectResetValues(const tagConfigSysSt& c, const std::string& what) {
    EXPECT_TRUE(c.m_bIsWriteLocalLog) << what;
    const bool switches[] = {true, false, true, true, true, false, false};
    for (int i = 0; i < tagConfigSwitchInfo::kCount; ++i) EXPECT_EQ(c.m_SwitchInfo.switches[i], switches[i]) << what;
    EXPECT_EQ(ConfigText(c), ConfigText(tagConfigSysSt())) << what;
  }
};

TEST_F(ConfigCacheTest, ANewObjectFindsTheConfigurationOfTheLastAcceptedReplyInTheFile) {
  const std::string longReply = LongReply();
  ASSERT_GT(longReply.size(), 512u);
  struct Case {
    const char* what;
    std::string reply;
    const char* cookie;
  };
  const Case cases[] = {{"a short reply", Bytes(kShortHex), "abc"}, {"a reply longer than 512 bytes", longReply, "long"}};
  for (const Case& c : cases) {
    Restart();
    ASSERT_EQ(Take(c.reply), 0) << c.what;
    const std::string taken = ConfigText(config()->GetConfig());
    ASSERT_EQ(ReadFile(CacheFile()), c.reply) << c.what;

    Restart();
    EXPECT_EQ(ConfigText(config()->GetConfig()), taken) << c.what;
    EXPECT_TRUE(config()->GetConfig().bUnpacked) << c.what;
    EXPECT_EQ(g_heard, 0) << c.what << ": loading tells no listener";
    EXPECT_EQ(ReadFile(CacheFile()), c.reply) << c.what << ": the file stays as it was";
    // The cached reply was the last accepted one: its cookie goes with the
    // next request, as it would have before the restart.
    EXPECT_EQ(ConfigPBProtocol::cookie(), c.cookie) << c.what;
  }
  const tagConfigSysSt& loaded = config()->GetConfig();
  EXPECT_FALSE(loaded.m_bIsWriteLocalLog);
  EXPECT_EQ(loaded.m_cameraInfo.values[9], 10u);
  const bool switches[] = {false, true, false, true, false, true, false};
  for (int i = 0; i < tagConfigSwitchInfo::kCount; ++i) EXPECT_EQ(loaded.m_SwitchInfo.switches[i], switches[i]) << i;
  ASSERT_EQ(loaded.transBufferList.size(), 1u);
  EXPECT_EQ(loaded.transBufferList[0].content, std::string(600, 'x'));
}

TEST_F(ConfigCacheTest, AMissingOrRefusedFileGivesTheResetConfiguration) {
  const std::string accepted = Bytes(kShortHex);
  // An accepted reply whose unknown field 15 takes it past the size bound.
  std::string tooLarge = accepted + Bytes("7A " + VarintHex(ConfigPBProtocol::kMaxCacheFileBytes));
  tooLarge.resize(tooLarge.size() + ConfigPBProtocol::kMaxCacheFileBytes, 'z');
  struct Case {
    const char* what;
    bool present;
    std::string bytes;
  };
  const Case cases[] = {
      {"no file", false, ""},
      {"an empty file", true, ""},
      {"a reply cut short", true, accepted.substr(0, accepted.size() - 3)},
      {"a head sent as a number", true, Bytes("08 02 12 04 22 02 08 01")},
      {"a result sent as bytes", true, Bytes("0A 05 08 02 2A 01 00 12 04 22 02 08 01")},
      {"result code 5", true, Bytes("0A 0A 08 02 28 05 32 04 62 75 73 79 12 04 22 02 08 01")},
      {"body type 1", true, Bytes("0A 04 08 01 28 00 12 04 22 02 08 01")},
      {"no configuration body", true, Bytes("0A 04 08 02 28 00")},
      {"a file above the size bound", true, tooLarge},
  };
  for (const Case& c : cases) {
    ::unlink(CacheFile().c_str());
    if (c.present) {
      ASSERT_TRUE(WriteFile(CacheFile(), c.bytes)) << c.what;
    }
    Restart();
    testing::internal::CaptureStdout();
    ExpectResetValues(config()->GetConfig(), c.what);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_heard, 0) << c.what;
    // Compared as a flag: the large file's bytes would flood a failure.
    if (c.present) {
      EXPECT_TRUE(ReadFile(CacheFile()) == c.bytes) << c.what << ": the file stays as it was";
    }
  }
  // Below the bound the same padding is an unknown field and loads.
  const std::string large = accepted + Bytes("7A " + VarintHex(100000)) + std::string(100000, 'z');
  ASSERT_TRUE(WriteFile(CacheFile(), large));
  Restart();
  EXPECT_TRUE(config()->GetConfig().bUnpacked);
  EXPECT_EQ(config()->GetConfig().m_cameraInfo.values[0], 1u);
}

TEST_F(ConfigCacheTest, TheFileIsReadOnceByEachObject) {
  struct Case {
    const char* what;
    bool present;
    std::string first;
  };
  const Case cases[] = {{"no file first", false, ""}, {"a refused file first", true, Bytes("0A 02 08 02")}};
  for (const Case& c : cases) {
    ::unlink(CacheFile().c_str());
    if (c.present) {
      ASSERT_TRUE(WriteFile(CacheFile(), c.first)) << c.what;
    }
    Restart();
    ExpectResetValues(config()->GetConfig(), c.what);
    // A good file that appears later is not read by this object ...
    ASSERT_TRUE(WriteFile(CacheFile(), Bytes(kShortHex))) << c.what;
    ExpectResetValues(config()->GetConfig(), c.what);
    // ... but by the next one.
    Restart();
    EXPECT_TRUE(config()->GetConfig().bUnpacked) << c.what;
    EXPECT_TRUE(config()->GetConfig().m_cameraInfo.bPresent) << c.what;
  }
  // A loaded configuration is not replaced by the file changing either.
  ASSERT_TRUE(WriteFile(CacheFile(), LongReply()));
  EXPECT_EQ(config()->GetConfig().m_cameraInfo.values[1], 0u);
}

TEST_F(ConfigCacheTest, ALaterAcceptedReplyWinsOverTheLoadedFile) {
  ASSERT_TRUE(WriteFile(CacheFile(), LongReply()));
  Restart();
  const std::string loaded = ConfigText(config()->GetConfig());
  ASSERT_TRUE(config()->GetConfig().bUnpacked);

  // A refused reply leaves the loaded configuration in force.
  EXPECT_EQ(Take(Bytes("0A 04 08 01 28 00 12 04 22 02 08 09")), -1);
  EXPECT_EQ(ConfigText(config()->GetConfig()), loaded);

  ASSERT_EQ(Take(Bytes(kShortHex)), 0);
  EXPECT_EQ(g_heard, 1);
  const tagConfigSysSt& now = config()->GetConfig();
  EXPECT_NE(ConfigText(now), loaded);
  EXPECT_TRUE(now.m_bIsWriteLocalLog);
  EXPECT_EQ(now.m_cameraInfo.values[0], 1u);
  EXPECT_EQ(now.m_cameraInfo.values[1], 0u);
  EXPECT_TRUE(now.transBufferList.empty());
  EXPECT_EQ(ReadFile(CacheFile()), Bytes(kShortHex));
}

TEST_F(ConfigCacheTest, TheFileIsLoadedFromTheLogDirectoryWithOrWithoutItsSlash) {
  // A different reply in the documents folder shows which file was read.
  ASSERT_TRUE(WriteFile(CacheFile(), Bytes(kShortHex)));
  const std::string longReply = LongReply();
  for (const std::string& dir : {home_.path() + "/avlogs", home_.path() + "/avlogs2/"}) {
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_TRUE(LogWriter::GetInstance()->SetLogParam(true, false, dir.c_str(), nullptr));
    Restart();
    ASSERT_EQ(Take(longReply), 0) << dir;
    const std::string taken = ConfigText(config()->GetConfig());

    Restart();
    EXPECT_EQ(ConfigText(config()->GetConfig()), taken) << dir;
    EXPECT_EQ(ReadFile(dir + (dir.back() == '/' ? "" : "/") + "OpenSDKConfig"), longReply) << dir;
    LogWriter::GetInstance()->SetLogParam(false, false, "", nullptr);
  }
  EXPECT_EQ(ReadFile(CacheFile()), Bytes(kShortHex));
}

}  // namespace configcache_test
