// The configuration module: mobroute frames, pushed and fetched server
// lists, the clock correction, hello pushes, the fetch throttle and the
// test-server file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "commands/SsoListPackage.h"
#include "imkit/DrxSDK/source/DrxSafeRunloop.h"
#include "imkit/DrxSDK/source/base/DRXCCrypt.h"
#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"
#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "imkit/DrxSDK/source/net/DRXHttpSysEngine.h"
#include "imkit/DrxSDK/source/service/CConfigModule.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/MainLoop.h"
#include "ssolist.pb.h"
#include "testnet/imserver/ImServer.h"
#include "tests/imkit/DrxSDK/source/DrxLogCapture.h"
#include "tests/imkit/DrxSDK/source/net/HttpLinkTestSupport.h"
#include "tests/imkit/DrxSDK/source/net/LoopbackListener.h"
#include "tests/imkit/DrxSDK/source/net/PacketTestSupport.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"

namespace {

namespace mobroute = corvane::im::velquin::mobroute;

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(char(v));
  return out;
}

std::string ListFrame(uint32_t timeout, const std::vector<CSsoServerAddr>& tcp,
                      const std::vector<CSsoServerAddr>& http) {
  mobroute::MobRouteSSOList list;
  list.set_uint32_timeout(timeout);
  for (const auto& a : tcp) {
    auto* e = list.add_rpt_msg_tcp_list();
    e->set_str_ip(a.ip);
    e->set_uint32_port(a.port);
  }
  for (const auto& a : http) {
    auto* e = list.add_rpt_msg_http_list();
    e->set_str_ip(a.ip);
    e->set_uint32_port(a.port);
  }
  return imcore::BuildSsoListPackage(3, 9, list.SerializeAsString());
}

struct FrameCase {
  const char* name;
  std::string frame;
  std::vector<std::pair<int, std::string>> lines;  // level, text, in order
};

class ParseSsoListTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ParseSsoListTest, FailsWithItsLine) {
  DrxLogCapture log;
  CSsoServerList list;
  EXPECT_FALSE(CConfigModule::ParseSsoList(GetParam().frame, &list));
  std::vector<std::pair<int, std::string>> got;
  for (const auto& l : log.lines()) got.emplace_back(l.level, l.text);
  EXPECT_EQ(got, GetParam().lines);
}

std::string Len20Of21() {
  std::string f(21, '\0');
  f[0] = 0x02;
  f[4] = 20;
  f[20] = 0x03;
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ParseSsoListTest,
    ::testing::Values(
        FrameCase{"Thirteen", std::string(13, '\x02'), {{2, "parse mobroute push pkg failed"}}},
        FrameCase{"EmptyMessage",
                  Bytes({0x02, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00,
                         0x07, 0x03}),
                  {{1, "len: 14|ver: 1|mobcmd: 2|mobseq: 7"}, {2, "ParseFromArray failed"}}},
        FrameCase{"LengthDiffers", Len20Of21(), {{2, "invalid len|body: 20|pkg: 21"}}},
        FrameCase{"Markers", std::string(14, '\x01'), {{2, "invalid p  push pkg"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CConfigModuleFrames, ListsComeInMessageOrder) {
  CSsoServerList list;
  ASSERT_TRUE(CConfigModule::ParseSsoList(
      ListFrame(60, {{"1.2.3.4", 80}, {"5.6.7.8", 8080}}, {{"9.9.9.9", 14080}}), &list));
  EXPECT_EQ(list.iTimeout, 60u);
  EXPECT_EQ(list.tcpList, (std::vector<CSsoServerAddr>{{"1.2.3.4", 80}, {"5.6.7.8", 8080}}));
  EXPECT_EQ(list.httpList, (std::vector<CSsoServerAddr>{{"9.9.9.9", 14080}}));
}

// The server-list request the transport sends for carrier "46000" on WiFi,
// application id 1400012345 and device "device-141", field by field:
//   08 14                            1: 20
//   12 01 30                         2: "0"
//   1a 05 34 36 30 30 30             3: "46000"
//   20 01                            4: 1 (WiFi; 2 elsewhere)
//   28 b9 fc c9 9b 05                5: 1400012345 = 0x53727e39 as a varint
//   32 0a 64 65 76 69 63 65 2d 31 34 31   6: "device-141"
const char* const kListRequestHex =
    "08141201301a053436303030200128b9fcc99b05320a6465766963652d313431";
// The same off WiFi.
const char* const kListRequestOffWifiHex =
    "08141201301a053436303030200228b9fcc99b05320a6465766963652d313431";
// kListRequestHex encrypted under the key 00 01 .. 0f with the padding of
// the 32-bit LCG seeded 141, worked out by
// tests/imkit/imcore/src/tea_reference.py (32 bytes: pad 6, 48 bytes).
const char* const kListRequestCipherHex =
    "931ea953c2296b1df5b3b6f6bcd1fa788bdb49357fd75760bc632b00f576182b"
    "8f8f2ffcdb3befc0d7babaeedcf2ff3a";
const uint8_t kConfigTestKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const char* const kConfigTestKeyHex = "000102030405060708090a0b0c0d0e0f";

std::string ConfigFromHex(const std::string& hex) { return improto_test::bytesFromHex(hex); }

DRXCCrypt ConfigTestCrypt() {
  DRXCCrypt crypt;
  crypt.Init(0, 0);
  crypt.SetKey(kConfigTestKey, 16);
  return crypt;
}

TEST(CConfigModuleRequest, BodyIsTheRequestMessageEncrypted) {
  EXPECT_EQ(CConfigModule::ServerListRequest("46000", true, 1400012345, "device-141"),
            ConfigFromHex(kListRequestHex));
  EXPECT_EQ(CConfigModule::ServerListRequest("46000", false, 1400012345, "device-141"),
            ConfigFromHex(kListRequestOffWifiHex));
  DRXCCrypt crypt = ConfigTestCrypt();
  // The reference's random words: a 32-bit LCG.
  crypt.SetRandomSource([state = uint32_t(141)]() mutable {
    state = state * 1103515245u + 12345u;
    return state;
  });
  EXPECT_EQ(CConfigModule::ServerListRequestBody(crypt, ConfigFromHex(kListRequestHex)),
            ConfigFromHex(kListRequestCipherHex));
}

class ConfigModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MainLoop::main().bindToCurrentThread();
    CConfigModule::resetForTesting();
    // No built-in lists: what the module hands over is all there is.
    httptest::UseHttpServers({});
    plat::BuildSettings::shared().overrideForTesting("imServerSets.local.ssoTcpServers",
                                                     Json::Value(Json::arrayValue));
    path_.Install(&callback_, &link_, &config_);
    lists_.Install();
    packets_ = path_.packets.get();
  }
  void TearDown() override {
    OnDrxThread([&] { DrxGlobals::shared().httpSysEngine = nullptr; engine_.reset(); });
    lists_.Remove();
    path_.Remove();
    DrxSafeRunloop::instance().thread()->perform([] {}, true);
    plat::MainLoop::main().runUntilIdle();
    server_.stop();
    CConfigModule::resetForTesting();
    plat::BuildSettings::shared().resetForTesting();
  }
  // The loopback configuration endpoint and the system HTTP engine.
  void UseConfigServer(const testnet::ImServerOptions& options = {}) {
    std::string error;
    ASSERT_TRUE(server_.start(options, &error)) << error;
    plat::BuildSettings::shared().overrideForTesting(
        "imServerSets.local.configServerHost", "127.0.0.1:" + std::to_string(server_.httpPort()));
    OnDrxThread([&] {
      engine_ = std::make_unique<DRXHttpSysEngine>();
      DrxGlobals::shared().httpSysEngine = engine_.get();
    });
  }
  CNetworkResponseSO Response(const std::string& cmd, const std::string& data) {
    CNetworkResponseSO r;
    r.event = CNetworkEvent(cmd, CAccountUin(20, "10001"), data);
    return r;
  }
  std::vector<CNetworkRequestSO> Queued() {
    std::vector<CNetworkRequestSO> out;
    OnDrxThread([&] {
      for (const auto* r : packets_->queuedRequests()) out.push_back(*r);
    });
    return out;
  }
  int32_t ServerTimeDiff() {
    DrxSafeRunloop::instance().thread()->perform([] {}, true);
    plat::MainLoop::main().runUntilIdle();
    return path_.cache->getServerTimeDiffImpl();
  }

  plat::ScopedTestHome home_;
  pathtest::ManualTime time_;
  testnet::ImServer server_;
  pathtest::RecordingCallback callback_;
  pathtest::TestLink link_;
  CConfigModule config_;
  pathtest::PathModules path_;
  httptest::ServerLists lists_;
  std::unique_ptr<DRXHttpSysEngine> engine_;
  DRXPacketModule* packets_ = nullptr;
};

TEST_F(ConfigModuleTest, CorrectTimeRequestIsPlainAtPriority109AndSentOncePerPending) {
  OnDrxThread([&] { config_.SendCorrectTime(false); });
  auto queued = Queued();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].event.cmd, "Client.CorrectTime");
  EXPECT_EQ(queued[0].event.data, std::string("\x00\x00\x00\x04", 4));
  EXPECT_EQ(queued[0].sendPriority, 109);
  EXPECT_EQ(queued[0].isNotResend, 1);
  EXPECT_TRUE(DRXPacketModule::IsNoEncrypt(queued[0].event.cmd));
  EXPECT_FALSE(DRXPacketModule::IsNeedSignature(queued[0].event.cmd));
  OnDrxThread([&] {
    EXPECT_TRUE(config_.OnConfigPacket(Response("Client.CorrectTime", "abcd"), 0, 0));
    EXPECT_FALSE(config_.correctTimePending());
    config_.SendCorrectTime(false);
  });
  EXPECT_EQ(Queued().size(), 1u);
  OnDrxThread([&] { config_.SendCorrectTime(true); });
  EXPECT_EQ(Queued().size(), 2u);
}

struct CorrectionCase {
  const char* name;
  std::string data;
  int64_t costMs;
  int32_t diff;
};

class CorrectTimeReplyTest : public ConfigModuleTest,
                             public ::testing::WithParamInterface<CorrectionCase> {};

TEST_P(CorrectTimeReplyTest, EightByteReplySetsTheDifference) {
  const int64_t nowMs = plat::Clock::current().unixMillis();
  OnDrxThread([&] {
    config_.OnConfigPacket(Response("Client.CorrectTime", GetParam().data), GetParam().costMs,
                           nowMs);
  });
  EXPECT_EQ(ServerTimeDiff(), GetParam().diff);
}

std::string TimeReply(int64_t seconds) {
  const auto t = uint32_t(seconds);
  return Bytes({0, 0, 0, 8, int(t >> 24), int((t >> 16) & 0xff), int((t >> 8) & 0xff), int(t & 0xff)});
}

const int64_t kNow = [] {
  plat::ManualClock clock;
  return clock.unixMillis() / 1000;
}();

INSTANTIATE_TEST_SUITE_P(
    Replies, CorrectTimeReplyTest,
    ::testing::Values(CorrectionCase{"Ahead", TimeReply(kNow + 100), 0, 100},
                      CorrectionCase{"Behind", TimeReply(kNow - 30), 0, -30},
                      CorrectionCase{"CostBelowLimit", TimeReply(kNow + 100), 6999, 103},
                      CorrectionCase{"CostAtLimit", TimeReply(kNow + 100), 7000, 0},
                      CorrectionCase{"FourBytes", TimeReply(kNow + 100).substr(0, 4), 0, 0},
                      CorrectionCase{"NineBytes", TimeReply(kNow + 100) + "x", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigModuleTest, HelloPushIsEchoedAtPriority110WithoutAnswer) {
  OnDrxThread([&] {
    EXPECT_TRUE(config_.OnConfigPacket(Response("SSO.HelloPush", "hello-bytes"), 0, 0));
  });
  const auto queued = Queued();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].event.cmd, "SSO.HelloPush");
  EXPECT_EQ(queued[0].event.data, "hello-bytes");
  EXPECT_EQ(queued[0].event.uin.uin, "10001");
  EXPECT_EQ(queued[0].sendPriority, 110);
  EXPECT_EQ(queued[0].answerFlag, 0);
}

TEST_F(ConfigModuleTest, OtherCommandsAreNotTheModules) {
  OnDrxThread([&] { EXPECT_FALSE(config_.OnConfigPacket(Response("x.y", "z"), 0, 0)); });
}

TEST_F(ConfigModuleTest, PushedServerListIsAdoptedUnlessFourBytesOrLess) {
  const std::string frame = ListFrame(0, {{"10.0.0.1", 14000}}, {{"10.0.0.2", 14080}});
  OnDrxThread([&] {
    EXPECT_FALSE(config_.OnConfigPacket(Response("ConfigPushSvc.PushReq", frameOf("")), 0, 0));
    EXPECT_TRUE(lists_.lists->httpList().empty());
    // A frame that does not parse is taken and dropped.
    EXPECT_TRUE(config_.OnConfigPacket(Response("ConfigPushSvc.PushReq", frameOf("bad!")), 0, 0));
    EXPECT_TRUE(lists_.lists->httpList().empty());
    EXPECT_TRUE(config_.OnConfigPacket(Response("ConfigPushSvc.PushReq", frameOf(frame)), 0, 0));
    EXPECT_EQ(lists_.lists->tcpList(), (std::vector<CSsoServerAddr>{{"10.0.0.1", 14000}}));
    EXPECT_EQ(lists_.lists->httpList(), (std::vector<CSsoServerAddr>{{"10.0.0.2", 14080}}));
  });
}

TEST_F(ConfigModuleTest, FetchIsAnsweredByTheConfigurationEndpoint) {
  UseConfigServer();
  OnDrxThread([&] { config_.RequestHttpServerList(CConfigModule::kFetchRefresh); });
  const std::vector<CSsoServerAddr> expected{{"127.0.0.1", server_.tcpPort()}};
  std::vector<CSsoServerAddr> tcp;
  EXPECT_TRUE(plat::MainLoop::main().runUntil(
      [&] {
        OnDrxThread([&] { tcp = lists_.lists->tcpList(); });
        return tcp == expected;
      },
      pathtest::kWait));
  OnDrxThread([&] {
    EXPECT_EQ(lists_.lists->httpList(), (std::vector<CSsoServerAddr>{{"127.0.0.1", server_.httpPort()}}));
    // Now up to date: a fetch before a connect is skipped.
    EXPECT_TRUE(lists_.lists->IsServerListUpdated());
    config_.RequestHttpServerList(CConfigModule::kFetchOnConnect);
    EXPECT_EQ(engine_->pendingCount(), 0u);
  });
}

// The fetch as the configuration server sees it: the fixed key, carrier,
// WiFi, application id and device identifier of kListRequestHex.
class ConfigFetchTest : public ConfigModuleTest {
 protected:
  void SetUp() override {
    ConfigModuleTest::SetUp();
    auto& settings = plat::BuildSettings::shared();
    settings.overrideForTesting("imServerSets.local.ssoListKey", kConfigTestKeyHex);
    settings.overrideForTesting("device.carrier.mobileCountryCode", "460");
    settings.overrideForTesting("device.carrier.mobileNetworkCode", "00");
    DRXDeviceInfo::resetForTesting();
    DRXDeviceInfo::setExternalIMEI("device-141");
    OnDrxThread([&] { link_.netStatus = 1; });
    testnet::ImServerOptions options;
    options.serverListTimeout = 600;
    options.tcpList = {{"127.0.0.1", 14000}, {"127.0.0.2", 14001}};
    options.httpList = {{"127.0.0.1", 14080}};
    UseConfigServer(options);
  }
  void TearDown() override {
    ConfigModuleTest::TearDown();
    DRXDeviceInfo::resetForTesting();
  }
  std::vector<CSsoServerAddr> Tcp() {
    std::vector<CSsoServerAddr> tcp;
    OnDrxThread([&] { tcp = lists_.lists->tcpList(); });
    return tcp;
  }
  const std::vector<CSsoServerAddr> served_{{"127.0.0.1", 14000}, {"127.0.0.2", 14001}};
};

TEST_F(ConfigFetchTest, BodyIsTheEncryptedRequestMessageAndTheAnswerIsAdopted) {
  DrxLogCapture log;
  OnDrxThread([&] { config_.RequestHttpServerList(CConfigModule::kFetchRefresh); });
  ASSERT_TRUE(plat::MainLoop::main().runUntil([&] { return Tcp() == served_; }, pathtest::kWait));
  EXPECT_TRUE(log.contains("Http Get server list:iTimeout=600,tcplist_size=2,httplist_size=1"));
  OnDrxThread([&] {
    EXPECT_EQ(lists_.lists->httpList(), (std::vector<CSsoServerAddr>{{"127.0.0.1", 14080}}));
  });

  const auto received = server_.configListRequests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_FALSE(received[0].framed);
  const std::string& body = received[0].body;
  EXPECT_EQ(body.size(), 48u);
  std::string plain;
  ASSERT_TRUE(ConfigTestCrypt().Decrypt(body, &plain));
  EXPECT_EQ(plain, ConfigFromHex(kListRequestHex));
}

TEST_F(ConfigFetchTest, RefusedRequestLeavesTheListsAsTheyWere) {
  OnDrxThread([&] { config_.RequestHttpServerList(CConfigModule::kFetchRefresh); });
  ASSERT_TRUE(plat::MainLoop::main().runUntil([&] { return Tcp() == served_; }, pathtest::kWait));
  // The transport now encrypts under a key the server does not hold.
  plat::BuildSettings::shared().overrideForTesting("imServerSets.local.ssoListKey",
                                                   "ffeeddccbbaa99887766554433221100");
  DrxLogCapture log;
  OnDrxThread([&] { config_.RequestHttpServerList(CConfigModule::kFetchRefresh); });
  ASSERT_TRUE(plat::MainLoop::main().runUntil(
      [&] { return log.contains("http reponse error, 3, HTTP status 400"); }, pathtest::kWait));
  EXPECT_EQ(Tcp(), served_);
  EXPECT_FALSE(log.contains("Http Get server list:iTimeout=600,tcplist_size=2,httplist_size=1"));
  EXPECT_EQ(server_.configListRequests().size(), 1u);
}

struct BadAnswerCase {
  const char* name;
  std::string body;
  std::string line;  // the start of the line that says why, at level 2
};

class ConfigBadAnswerTest : public ConfigModuleTest,
                            public ::testing::WithParamInterface<BadAnswerCase> {};

TEST_P(ConfigBadAnswerTest, IsLoggedAndLeavesTheListsAsTheyWere) {
  plat::BuildSettings::shared().overrideForTesting("imServerSets.local.ssoListKey", kConfigTestKeyHex);
  const std::vector<CSsoServerAddr> before{{"10.0.0.1", 14000}};
  OnDrxThread([&] {
    lists_.lists->HandlePushServerList(CSsoServerList{0, before, {}});
    DrxLogCapture log;
    CHttpResponseSO answer;
    answer.seq = 3;
    answer.data = GetParam().body;
    config_.HandleHttpServerListResponse(answer);
    bool found = false;
    for (const auto& l : log.lines()) {
      found = found || (l.level == 2 && l.text.rfind(GetParam().line, 0) == 0);
    }
    EXPECT_TRUE(found) << GetParam().line;
    EXPECT_EQ(lists_.lists->tcpList(), before);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ConfigBadAnswerTest,
    ::testing::Values(
        BadAnswerCase{"NotCipherText", "not a cipher text", "decrypte error:not a cipher text"},
        BadAnswerCase{"OtherKey", [] {
                        DRXCCrypt other;
                        const uint8_t key[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
                        other.Init(0, 0);
                        other.SetKey(key, 16);
                        other.SetRandomSource([] { return 0x41414141u; });
                        return other.Encrypt(ListFrame(600, {{"127.0.0.1", 1}}, {}));
                      }(),
                      "decrypte error:"},
        BadAnswerCase{"NotAFrame", ConfigTestCrypt().Encrypt("a list"),
                      "parse mobroute push pkg failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigModuleTest, FetchesAfterFailedConnectsAreOneAnHour) {
  UseConfigServer();
  DrxLogCapture log;
  auto fetch = [&] {
    OnDrxThread([&] { config_.RequestHttpServerList(CConfigModule::kFetchOnConnectFail); });
    return log.count("to request http server list ...");
  };
  EXPECT_EQ(fetch(), 1u);
  EXPECT_EQ(fetch(), 1u);
  time_.clock().advanceSeconds(3599);
  EXPECT_EQ(fetch(), 1u);
  time_.clock().advanceSeconds(1);
  EXPECT_EQ(fetch(), 2u);
  // The other request types are not throttled.
  OnDrxThread([&] { config_.RequestHttpServerList(CConfigModule::kFetchAfterCheck); });
  EXPECT_EQ(log.count("to request http server list ..."), 3u);
}

struct FileCase {
  const char* name;
  int32_t env;
  const char* text;
  bool found;
  std::string host;
  int32_t port;
  int32_t protocol;
};

class SsoConfigFileTest : public ConfigModuleTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SsoConfigFileTest, TestServerFromTheFile) {
  ASSERT_TRUE(plat::FileManager::createDirectory(plat::AppPaths::documents(), true));
  ASSERT_TRUE(plat::FileManager::writeAtomically(DRXFileUtil::GetSsoConfigPath(), GetParam().text));
  CConfigModule::SetAccessEnvironment(GetParam().env);
  DrxLogCapture log;
  OnDrxThread([&] {
    std::string host;
    int32_t port = 0, protocol = 0;
    EXPECT_EQ(config_.GetSsoServer(&host, &port, &protocol), GetParam().found);
    EXPECT_EQ(config_.IsTestEnv(), GetParam().found);
    if (GetParam().found) {
      EXPECT_EQ(host, GetParam().host);
      EXPECT_EQ(port, GetParam().port);
      EXPECT_EQ(protocol, GetParam().protocol);
    }
  });
  EXPECT_EQ(log.contains("sso_config.txt ignored: not the test environment"), GetParam().env != 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SsoConfigFileTest,
    ::testing::Values(
        FileCase{"Full", 1, "ip=10.1.2.3 port=8080 protocol=1\n", true, "10.1.2.3", 8080, 1},
        FileCase{"NoProtocol", 1, "ip=sso.test.example port=443", true, "sso.test.example", 443, 0},
        FileCase{"OnlyIp", 1, "ip=10.1.2.3", false, "", 0, 0},
        FileCase{"NotTestEnvironment", 0, "ip=10.1.2.3 port=8080 protocol=1", false, "", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigModuleTest, SetTestServerIsAnsweredWithoutTheFile) {
  ASSERT_TRUE(plat::FileManager::createDirectory(plat::AppPaths::documents(), true));
  ASSERT_TRUE(plat::FileManager::writeAtomically(DRXFileUtil::GetSsoConfigPath(),
                                                 std::string("ip=10.9.9.9 port=1")));
  CConfigModule::SetAccessEnvironment(1);
  OnDrxThread([&] {
    config_.SetSsoServer("127.0.0.1", 14000, 0x102);
    EXPECT_TRUE(config_.IsTestEnv());
    std::string host;
    int32_t port = 0, protocol = 0;
    ASSERT_TRUE(config_.GetSsoServer(&host, &port, &protocol));
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, 14000);
    EXPECT_EQ(protocol, 2);
  });
}

}  // namespace
