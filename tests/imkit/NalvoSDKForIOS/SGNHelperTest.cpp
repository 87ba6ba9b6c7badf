#include "imkit/NalvoSDKForIOS/SGNHelper.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "SGNTestSupport.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvySdk.h"
#include "imkit/NalvoSDKForIOS/SGNLoginHelper.h"
#include "imkit/NalvoSDKForIOS/SGNOidb.h"
#include "imkit/YORSDK/YorSDKProxy.h"
#include "oidb/cmd0x602.pb.h"
#include "oidb/cmd0xa0b.pb.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/ConsoleLog.h"

namespace {

using sgntest::Recorder;

class SGNHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    info().nalvoPlatformDataInit();
    info().setLang(1033);
    sgntest::SetHexSetting("loginServicePublicKey", service_.publicPoint());
    YorSDKProxy::sharedInstance().setLogListener(logs_);
  }
  void TearDown() override {
    helper().resetForTesting();
    YorSDKProxy::sharedInstance().setLogListener(nullptr);
    plat::BuildSettings::shared().resetForTesting();
    info().nalvoPlatformDataInit();
  }
  static SGNHelper& helper() { return SGNHelper::getInstance(); }
  static Nalvo64_NalvoPlatformInfo& info() { return Nalvo64_NalvoPlatformInfo::shared(); }

  plat::ScopedTestHome home_;
  sgntest::ServiceKey service_;
  std::shared_ptr<sgntest::LogCapture> logs_ = std::make_shared<sgntest::LogCapture>();
};

TEST_F(SGNHelperTest, SetUpRunsOnceWithTheFirstValues) {
  EXPECT_FALSE(helper().isInitialised());
  EXPECT_EQ(&helper().init(1400012345, 8765, "1.0"), &helper());
  const auto engine = helper().tranSDK();
  const auto sdk = helper().loginSDK();
  const std::string pubKey = info().ecdhPubKey();
  ASSERT_TRUE(engine && sdk);

  helper().setCountry(1);
  helper().init(42, "9.9");
  EXPECT_TRUE(helper().isInitialised());
  EXPECT_EQ(helper().appId(), 1400012345u);
  EXPECT_EQ(helper().appVersion(), "1.0");
  EXPECT_EQ(helper().tranSDK(), engine);
  EXPECT_EQ(helper().loginSDK(), sdk);
  EXPECT_EQ(info().ecdhPubKey(), pubKey);
  EXPECT_EQ(helper().country(), 1u) << "a second set-up does not reset the settings";
}

TEST_F(SGNHelperTest, DefaultsAndConfiguration) {
  helper().init(1400, "1.0");
  EXPECT_EQ(helper().country(), 86u);
  EXPECT_EQ(helper().language(), 2052u);
  EXPECT_EQ(helper().getSDKVersion(), "5.0.0.1476");
  EXPECT_EQ(helper().getGUID(), info().guid());
  EXPECT_EQ(helper().getGUID().size(), 16u);
  EXPECT_FALSE(helper().inProgress());
  EXPECT_EQ(helper().operationType(), SGNHelper::kOpNone);

  SGNLoginHelper& facade = SGNLoginHelper::getInstance();
  facade.setLocalId(1033);
  EXPECT_EQ(helper().language(), 1033u);
  EXPECT_EQ(facade.dwFailedCount(), 0u);
  EXPECT_EQ(facade.getSDKVersion(), "5.0.0.1476");

  helper().setLogcat(true);
  EXPECT_EQ(helper().loginSDK()->logLevel(), 5);
  facade.setLogcat(false);
  EXPECT_EQ(helper().loginSDK()->logLevel(), 0);
  facade.setTimeOut(15);
  EXPECT_EQ(info().timeout(), 15u);
  facade.setTest();
  EXPECT_EQ(info().transferCommand(), "nalvo64.trans_emp_test");
  helper().setTest(false);
  EXPECT_EQ(info().transferCommand(), "nalvo64.trans_emp");
  helper().setTestHost("127.0.0.1");
  EXPECT_EQ(info().testHost(), "127.0.0.1");
}

TEST_F(SGNHelperTest, LogcatEchoesTheKitsLinesToTheConsole) {
  helper().init(1400, "1.0");
  std::vector<std::string> console;
  std::mutex consoleMutex;
  const auto previous = plat::ConsoleLog::setSink([&](std::string_view, std::string_view message) {
    std::lock_guard<std::mutex> lock(consoleMutex);
    console.emplace_back(message);
  });
  auto echoed = [&](const std::string& text) {
    std::lock_guard<std::mutex> lock(consoleMutex);
    for (const auto& line : console)
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  helper().setLogcat(true);
  SGNHelper::OIDBErrorCode2Msg(70101);
  helper().setLogcat(false);
  SGNHelper::OIDBErrorCode2Msg(70102);
  plat::ConsoleLog::setSink(previous);
  EXPECT_TRUE(echoed("oidb ret 70101"));
  EXPECT_FALSE(echoed("oidb ret 70102"));
  EXPECT_TRUE(logs_->appears("oidb ret 70102")) << "the access layer's log has every line";
}

TEST_F(SGNHelperTest, TheRunQueueRefusesCallsFromItself) {
  helper().init(1400, "1.0");
  bool inner = true;
  bool ran = false;
  ASSERT_TRUE(helper().runOnQueue([&] {
    inner = helper().runOnQueue([&] { ran = true; });
    helper().setTimeOut(99);  // would wait on itself
  }));
  EXPECT_FALSE(inner);
  EXPECT_FALSE(ran);
  EXPECT_NE(info().timeout(), 99u);
  EXPECT_TRUE(logs_->appears("called on the run queue, refused"));
}

TEST_F(SGNHelperTest, KeyAgreementGivesACompressedKeyAndTheServiceSideShareKey) {
  helper().init(1400, "1.0");
  EXPECT_TRUE(info().ecdhEnabled());
  const std::string pubKey = info().ecdhPubKey();
  ASSERT_EQ(pubKey.size(), 25u);
  EXPECT_TRUE(pubKey[0] == 2 || pubKey[0] == 3);
  ASSERT_EQ(info().ecdhShareKey().size(), 16u);
  EXPECT_EQ(service_.shareKeyFor(pubKey), info().ecdhShareKey());

  // A set-up made again agrees a new key; the platform record keeps the
  // first pair it was given.
  const std::string shareKey = info().ecdhShareKey();
  helper().resetForTesting();
  helper().init(1400, "1.0");
  EXPECT_EQ(info().ecdhPubKey(), pubKey);
  EXPECT_EQ(info().ecdhShareKey(), shareKey);
}

TEST_F(SGNHelperTest, EachKeyAgreementDrawsAFreshPair) {
  uint8_t share1[16], share2[16], pub1[128], pub2[128];
  size_t len1 = sizeof pub1, len2 = sizeof pub2;
  ASSERT_EQ(SGNHelper::initECDHShareKey(share1, pub1, &len1), 0);
  ASSERT_EQ(SGNHelper::initECDHShareKey(share2, pub2, &len2), 0);
  ASSERT_EQ(len1, 25u);
  ASSERT_EQ(len2, 25u);
  EXPECT_NE(std::string(pub1, pub1 + 25), std::string(pub2, pub2 + 25));
  EXPECT_EQ(service_.shareKeyFor(std::string(pub2, pub2 + 25)), std::string(share2, share2 + 16));

  size_t small = 24;
  EXPECT_NE(SGNHelper::initECDHShareKey(share1, pub1, &small), 0);
}

TEST_F(SGNHelperTest, AFailedKeyAgreementLeavesKeyAgreementOff) {
  std::string offCurve = service_.publicPoint();
  offCurve[48] ^= 1;
  const std::tuple<const char*, std::string> keys[] = {
      {"no key", ""},
      {"compressed key", std::string("\x02", 1) + service_.publicPoint().substr(1, 24)},
      {"point off the curve", offCurve},
  };
  for (const auto& [name, key] : keys) {
    sgntest::SetHexSetting("loginServicePublicKey", key);
    logs_->clear();
    helper().init(1400, "1.0");
    EXPECT_TRUE(helper().isInitialised()) << name;
    EXPECT_EQ(helper().language(), 2052u) << name;
    EXPECT_FALSE(info().ecdhEnabled()) << name;
    EXPECT_TRUE(info().ecdhPubKey().empty()) << name;
    EXPECT_TRUE(logs_->appears("mbedtls_ecp_point_read_binary failed")) << name;
    EXPECT_TRUE(logs_->appears("no key agreement with the service")) << name;
    helper().resetForTesting();
  }
}

TEST_F(SGNHelperTest, AConfiguredFallbackPairStandsInForAFailedAgreement) {
  sgntest::SetHexSetting("loginServicePublicKey", "");
  const std::string fallbackPub = std::string("\x03", 1) + std::string(24, '\x11');
  const std::string fallbackShare(16, '\x22');
  sgntest::SetHexSetting("loginFallbackPublicKey", fallbackPub);
  sgntest::SetHexSetting("loginFallbackShareKey", fallbackShare);
  helper().init(1400, "1.0");
  EXPECT_TRUE(info().ecdhEnabled());
  EXPECT_EQ(info().ecdhPubKey(), fallbackPub);
  EXPECT_EQ(info().ecdhShareKey(), fallbackShare);
}

TEST_F(SGNHelperTest, ARefusedSendLeavesNoOperationInProgress) {
  helper().init(1400, "1.0");
  // The engine refuses an empty request.
  EXPECT_EQ(helper().SendTrans("", 6269, SGNHelper::kOpExchangeTicket),
            Nalvo64_NalvyTranSdk::kResultNoRequest);
  EXPECT_FALSE(helper().inProgress());
  EXPECT_EQ(helper().operationType(), SGNHelper::kOpNone);
  EXPECT_EQ(helper().lastRole(), 6269);
  EXPECT_EQ(helper().SendTrans("", 5513, SGNHelper::kOpGuestReg, SGNHelper::kOpOpenBind),
            Nalvo64_NalvyTranSdk::kResultNoRequest);
  EXPECT_FALSE(helper().inProgress());
  EXPECT_EQ(helper().operationType(), SGNHelper::kOpOpenBind);
}

TEST_F(SGNHelperTest, ARefusedPlainResendEndsTheOperationSilently) {
  helper().init(1400, "1.0");
  auto recorder = std::make_shared<Recorder>();
  helper().setListener(recorder);
  // The kept request is empty, which the engine's plain send refuses.
  ASSERT_NE(helper().SendTrans("", 6161, SGNHelper::kOpOpenQuery), 0);
  helper().setOperationForTesting(SGNHelper::kOpOpenQuery);
  helper().tranFailed(180, "reply");
  EXPECT_FALSE(helper().inProgress());
  EXPECT_EQ(helper().operationType(), SGNHelper::kOpNone);
  EXPECT_TRUE(recorder->calls().empty());
}

// Failures of the transfer in flight, by operation type.
TEST_F(SGNHelperTest, FailuresReachTheOperationOfTheTransferInFlight) {
  helper().init(1400, "1.0");
  const std::string timeoutText = "Network timeout, please try again later";
  struct Case {
    int32_t type;
    int32_t result;
    std::optional<std::string> msg;
    std::string expected;
  };
  const Case table[] = {
      {1, 18, "link gone", "OnExchangeTicketTimeout 18 " + timeoutText},
      {1, 1, std::nullopt, "OnExchangeTicketTimeout 1 " + timeoutText},
      {1, 16, std::nullopt, "OnExchangeTicketFail 16 Pack error"},
      {1, 16, "", "OnExchangeTicketFail 16 Pack error"},
      {1, 16, "rsp pkg error", "OnExchangeTicketFail 16 rsp pkg error"},
      {1, 70001, "Invalid UserSig", "OnExchangeTicketFail 70001 Invalid UserSig"},
      {2, 18, std::nullopt, "OnOpenLoginTimeout 18 " + timeoutText},
      {2, 16, std::nullopt, "OnOpenLoginFail 16 Pack error"},
      {3, 1, std::nullopt, "OnOpenQueryTimeout 1 " + timeoutText},
      {3, 16, std::nullopt, "OnOpenQueryFail 16 Pack error"},
      {4, 18, std::nullopt, "OnOpenAccessTokenTimeout 18 " + timeoutText},
      {4, 16, std::nullopt, "OnOpenAccessTokenFail 16 Pack error"},
      {5, 18, std::nullopt, "OnOpenBindTimeout 18 " + timeoutText},
      {5, 16, std::nullopt, "OnOpenBindFail 16 Pack error"},
      {6, 18, std::nullopt, "OnPwdRegTimeout 18 " + timeoutText},
      {9, 16, std::nullopt, "OnPwdRegFail 16 Pack error"},
      {10, 1, std::nullopt, "OnPwdResetTimeout 1 " + timeoutText},
      {13, 16, std::nullopt, "OnPwdResetFail 16 Pack error"},
      {14, 18, std::nullopt, "OnSmsRegTimeout 18 " + timeoutText},
      {17, 16, std::nullopt, "OnSmsRegFail 16 Pack error"},
      {18, 18, std::nullopt, "OnStrAccountRegTimeout 18 " + timeoutText},
      {19, 16, std::nullopt, "OnStrAccountRegFail 16 Pack error"},
      {20, 18, std::nullopt, "OnGuestRegTimeout 18 " + timeoutText},
      {20, 16, std::nullopt, "OnGuestRegFail 16 Pack error"},
  };
  for (const Case& c : table) {
    auto recorder = std::make_shared<Recorder>();
    helper().setListener(recorder);
    helper().setOperationForTesting(c.type);
    helper().tranFailed_v2(nullptr, c.result, c.msg);
    EXPECT_FALSE(helper().inProgress()) << c.expected;
    EXPECT_EQ(recorder->calls(), std::vector<std::string>{c.expected});
  }
}

TEST_F(SGNHelperTest, FailuresOfUnknownTypesOrToListenersWithoutTheOperationAreDropped) {
  helper().init(1400, "1.0");
  for (int32_t type : {0, 21}) {
    auto recorder = std::make_shared<Recorder>();
    helper().setListener(recorder);
    helper().setOperationForTesting(type);
    logs_->clear();
    helper().tranFailed_v2(nullptr, 18, std::nullopt);
    EXPECT_FALSE(helper().inProgress());
    EXPECT_TRUE(recorder->calls().empty()) << type;
    EXPECT_TRUE(logs_->appears("unknown optype " + std::to_string(type)));
  }
  // A listener that does not adopt the operation's protocol hears nothing.
  struct OnlyGuest : SGNGuestLoginListener {};
  helper().setListener(std::make_shared<OnlyGuest>());
  helper().setOperationForTesting(SGNHelper::kOpExchangeTicket);
  helper().tranFailed_v2(nullptr, 16, "engine text");
  EXPECT_FALSE(helper().inProgress());
  EXPECT_TRUE(logs_->appears("OnExchangeTicketFail: result=16, errorengine text"));
  helper().setListener(nullptr);
  helper().setOperationForTesting(SGNHelper::kOpOpenBind);
  helper().tranFailed_v2(nullptr, 18, std::nullopt);
  EXPECT_FALSE(helper().inProgress());
  EXPECT_TRUE(logs_->appears("OnOpenBindTimeout: result=18, error"));
}

std::string OidbReply(uint32_t result, const google::protobuf::MessageLite& body) {
  return sgntest::OidbFrame(kSGNOidbCmdExchange, 2, result, body);
}

TEST_F(SGNHelperTest, RepliesAreReadAsOidbFramesOfTheOperation) {
  helper().init(1400, "1.0");
  corvane::im::oidb::cmd0xa0b::RspBody tickets;
  tickets.set_uin(12345);
  corvane::im::oidb::cmd0x602::RspBody query;
  struct Case {
    int32_t type;
    std::string data;
    std::vector<std::string> expected;
    std::string log;  // the handler's line for a failed result
  };
  const Case table[] = {
      {1, "not a frame", {"OnExchangeTicketFail 16 Pack error"}, ""},
      {1, OidbReply(70003, tickets), {"OnExchangeTicketFail 70003 Invalid UserSig"},
       "tranSuccess0xa0b ret 70003"},
      {2, OidbReply(70017, tickets), {"OnOpenLoginFail 70017 Invalid AccessToken"},
       "tranSuccess0xa0b ret 70017"},
      {3, OidbReply(70216, query), {"OnOpenQueryFail 70216 Has bind other account"},
       "tranSuccessOpenQuery ret 70216"},
      {4, OidbReply(70019, query),
       {"OnOpenAccessTokenFail 70019 Server busy, please try again later"},
       "tranSuccessOpenAccessToken ret 70019"},
      {5, std::string("(\0\0\0\0\0\0\0\0", 9), {"OnOpenBindFail 16 Pack error"}, ""},
      {0, OidbReply(0, tickets), {}, ""},
      {21, OidbReply(0, tickets), {}, ""},
  };
  for (const Case& c : table) {
    auto recorder = std::make_shared<Recorder>();
    helper().setListener(recorder);
    helper().setOperationForTesting(c.type);
    logs_->clear();
    helper().tranSuccess_v2(nullptr, c.data);
    EXPECT_FALSE(helper().inProgress()) << c.type;
    EXPECT_EQ(recorder->calls(), c.expected) << c.type;
    if (!c.log.empty()) {
      EXPECT_TRUE(logs_->appears(c.log)) << c.log;
    }
    if (c.expected.empty()) {
      EXPECT_TRUE(logs_->appears("unknown optype " + std::to_string(c.type)));
    }
  }
}

TEST_F(SGNHelperTest, AReplyWithoutDataReachesNoListener) {
  helper().init(1400, "1.0");
  auto recorder = std::make_shared<Recorder>();
  helper().setListener(recorder);
  helper().setOperationForTesting(SGNHelper::kOpExchangeTicket);
  helper().tranSuccess_v2(nullptr, "");
  EXPECT_FALSE(helper().inProgress());
  EXPECT_EQ(helper().operationType(), SGNHelper::kOpExchangeTicket);
  EXPECT_TRUE(recorder->calls().empty());
  EXPECT_TRUE(logs_->appears("ExchangeTicket get nil data"));
}

TEST_F(SGNHelperTest, RecordsDescribeThemselves) {
  SGNErrInfo error;
  error.dwErrorCode = -2200;
  error.sErrorTitle = "t";
  error.sErrorMsg = "m";
  error.sExtraMsg = "x";
  EXPECT_EQ(error.description(), "errcode:-2200 title:t msg:m extra:x");
  SGNUserInfo user;
  user.identifier = "alice";
  EXPECT_EQ(user.description(), "acctype:0 userid:alice");
}

}  // namespace
