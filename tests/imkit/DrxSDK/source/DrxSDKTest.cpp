// The facade: sequence numbers, the send path through the main thread to
// "drxthread", the time-out rules, account notifications and the small
// operations answered on the caller's thread. The connection manager is
// the pending one, so accepted requests stay queued where the test reads
// them.
#include <gtest/gtest.h>

#include <thread>

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxSDK.h"
#include "imkit/DrxSDK/source/DrxSafeRunloop.h"
#include "imkit/DrxSDK/source/NetSeqIdMgr.h"
#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "imkit/DrxSDK/source/net/DRXParamMgr.h"
#include "imkit/DrxSDK/source/service/AuthModule.h"
#include "platform/AppPaths.h"
#include "platform/MainLoop.h"
#include "tests/imkit/DrxSDK/source/DrxLogCapture.h"
#include "tests/imkit/DrxSDK/source/net/PacketTestSupport.h"

namespace {

// Values copied out on "drxthread", so that a test can compare them after that thread has moved on
// and may have changed its queue.
struct Queued {
  int32_t seq;
  int32_t timeout;
  uint8_t answerFlag;
};

class DrxSDKTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own thread becomes the main thread, so a sendPacket from a test body reaches
    // "drxthread" without the main loop being run.
    plat::MainLoop::main().bindToCurrentThread();
    sdk_ = std::make_unique<DrxSDK>(1400012345, &callback_);
  }
  void TearDown() override {
    // The facade goes first, then what it left on the main loop runs while callback_ and home_
    // still exist; nothing is carried into the next test.
    sdk_.reset();
    plat::MainLoop::main().runUntilIdle();
  }
  // The default command is queued without any signatures, which lets most tests skip the login.
  // The explicit length 5 keeps the zero bytes in the data: without it the string would end at the
  // first one and be empty, and empty data is refused.
  Json::Value Packet(const std::string& type = "1", const std::string& cmd = "nalvo64.login") {
    Json::Value p;
    p["type"] = type;
    p["uin"] = "10001";
    p["cmd"] = cmd;
    p["data"] = std::string("\0\0\0\5x", 5);
    return p;
  }
  // Fills a local by reference, so it depends on OnDrxThread returning only after the block has
  // run. That wait also lets sends queued earlier on "drxthread" finish before the queue is read.
  std::vector<Queued> QueuedRequests() {
    std::vector<Queued> out;
    OnDrxThread([&] {
      for (const auto* r : DrxGlobals::shared().packetModule->queuedRequests()) {
        out.push_back({r->seq, r->timeout, r->answerFlag});
      }
    });
    return out;
  }

  // Members are destroyed in reverse order, so the home and the callback outlive the facade that
  // was given the callback's address.
  plat::ScopedTestHome home_;
  pathtest::RecordingCallback callback_;
  std::unique_ptr<DrxSDK> sdk_;
};

TEST_F(DrxSDKTest, SequenceNumbersStartAboveTheFirstApplicationNumber) {
  EXPECT_EQ(DrxSDK::sharedInstance(), sdk_.get());
  const int32_t first = NetSeqIdMgr::shared().GetFirstAppSeq();
  EXPECT_EQ(sdk_->sendPacket(Packet()), first + 1);
  EXPECT_EQ(sdk_->sendPacket(Packet()), first + 2);
  Json::Value given = Packet();
  given["seqId"] = "77";
  EXPECT_EQ(sdk_->sendPacket(given), 77);
  // A number given by the caller does not use up one of the counter's: the sends yield first + 1,
  // first + 2, 77, first + 3.
  EXPECT_EQ(sdk_->sendPacket(Packet()), first + 3);
  const auto queued = QueuedRequests();
  ASSERT_EQ(queued.size(), 4u);
  EXPECT_EQ(queued[0].seq, first + 1);
  EXPECT_EQ(queued[2].seq, 77);  // numbers below the network range pass unchanged on accept
}

TEST_F(DrxSDKTest, BackgroundCallReturnsAtOnceAndPassesThroughTheMainThread) {
  int32_t seq = 0;
  std::thread caller([&] { seq = sdk_->sendPacket(Packet()); });
  // The main thread is blocked here and its loop is not running, so the join ends only if
  // sendPacket returns without waiting for the main thread.
  caller.join();
  EXPECT_EQ(seq, NetSeqIdMgr::shared().GetFirstAppSeq() + 1);
  // The number is already handed out, but the request waits on the main loop until runUntilIdle
  // passes it on.
  EXPECT_TRUE(QueuedRequests().empty());
  plat::MainLoop::main().runUntilIdle();
  const auto queued = QueuedRequests();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].seq, seq);
}

TEST_F(DrxSDKTest, TimeoutRules) {
  struct Case {
    const char* timeout;
    int32_t queuedTimeout;  // after the packet module's 5 s grace for 30 or less
    uint8_t answerFlag;
  };
  // 600 and 481 are cut to 480; 45 is above 30 and gets no grace; 2 becomes 2 + 5 = 7. The values
  // 1, 0 and -1 count as 30 and end as 35, and -1 also clears the answer flag although the packet
  // asks for an answer.
  const Case cases[] = {{"600", 480, 1}, {"481", 480, 1}, {"45", 45, 1}, {"2", 7, 1},
                        {"1", 35, 1},    {"0", 35, 1},    {"-1", 35, 0}};
  for (const Case& c : cases) {
    Json::Value p = Packet();
    p["timeout"] = c.timeout;
    p["answerFlag"] = "1";
    sdk_->sendPacket(p);
  }
  const auto queued = QueuedRequests();
  // The loop below pairs requests with cases by index, which needs every case accepted and the
  // queue in sending order.
  ASSERT_EQ(queued.size(), std::size(cases));
  for (size_t i = 0; i < queued.size(); ++i) {
    EXPECT_EQ(queued[i].timeout, cases[i].queuedTimeout) << cases[i].timeout;
    EXPECT_EQ(queued[i].answerFlag, cases[i].answerFlag) << cases[i].timeout;
  }
}

TEST_F(DrxSDKTest, RefusedDescriptionsSendNothing) {
  DrxLogCapture log;
  sdk_->sendPacket(Packet("4"));
  sdk_->sendPacket(Packet("9"));
  Json::Value noData = Packet();
  noData["data"] = "";
  sdk_->sendPacket(noData);
  Json::Value signedPacket = Packet("2", "im_open_msg.msg_send");
  signedPacket["a2"] = "A2";
  signedPacket["d2"] = "D2";
  // Type 2 needs all three signature parts. The numbers in the expected log line are their
  // lengths: 2, 2 and 0 for the empty key.
  signedPacket["key"] = "";
  sdk_->sendPacket(signedPacket);
  EXPECT_TRUE(QueuedRequests().empty());
  EXPECT_TRUE(log.contains("sendPacketImpl, afterLogoutEnd"));
  EXPECT_TRUE(log.contains("send packet, param error: cmd or data is nil"));
  EXPECT_TRUE(log.contains("send packet with uin, auth error, a2:2, d2:2, key:0"));
  // Callbacks arrive on "drxsafethread", which runs its calls in order; waiting for an empty one
  // proves that no earlier report is still on its way.
  DrxSafeRunloop::instance().thread()->perform([] {}, true);
  EXPECT_TRUE(callback_.entries("packetState").empty());
}

TEST_F(DrxSDKTest, TypeTwoStoresTheSignaturesItCarries) {
  Json::Value p = Packet("2", "im_open_msg.msg_send");
  p["a2"] = "A2";
  p["d2"] = "D2";
  p["key"] = "0123456789abcdef";
  sdk_->sendPacket(p);
  OnDrxThread([] {
    // The signatures are stored under the packet's own uin, with no login notification, and the
    // packet goes straight to the send queue.
    const SigInfo* sigs = DrxGlobals::shared().authModule->FindSigs("10001");
    ASSERT_NE(sigs, nullptr);
    EXPECT_EQ(sigs->d2, "D2");
    EXPECT_EQ(DrxGlobals::shared().packetModule->sendQueueSize(), 1u);
  });
}

TEST_F(DrxSDKTest, AccountNotifications) {
  Json::Value login;
  login["uin"] = "10001";
  login["a2"] = "A2";
  login["d2"] = "D2";
  login["key"] = "0123456789abcdef";
  sdk_->notifyLoginSuccess(login);
  const int32_t seq = sdk_->sendPacket(Packet("1", "im_open_msg.msg_send"));
  OnDrxThread([] {
    EXPECT_EQ(DrxGlobals::shared().authModule->currentUin(), "10001");
    // The packet and the clock correction of the account's readiness.
    const auto queued = DrxGlobals::shared().packetModule->queuedRequests();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0]->event.cmd, "Client.CorrectTime");
    EXPECT_EQ(queued[1]->event.cmd, "im_open_msg.msg_send");
  });
  // Logout drops both queued requests and reports each as failed with reason 3, the clock
  // correction included, hence two states below.
  sdk_->notifyLogout(Json::Value());
  OnDrxThread([] {
    EXPECT_TRUE(DrxGlobals::shared().authModule->currentUin().empty());
    EXPECT_EQ(DrxGlobals::shared().packetModule->sendQueueSize(), 0u);
  });
  DrxSafeRunloop::instance().thread()->perform([] {}, true);
  const auto states = callback_.entries("packetState");
  ASSERT_EQ(states.size(), 2u);
  bool found = false;
  for (const auto& state : states) {
    EXPECT_EQ(state.info["failReason"], "3");
    EXPECT_EQ(state.thread, "drxsafethread");
    // The order of the two reports is not assumed; one of them must carry the sent packet's
    // number.
    found |= state.info["seq"].asString() == std::to_string(seq);
  }
  EXPECT_TRUE(found);
}

TEST_F(DrxSDKTest, ClientSecurityText) {
  Json::Value info;
  info["uin"] = "abc";
  info["a2"] = "anything";
  EXPECT_EQ(sdk_->getClientSecurity(info), "5dca6c035c021c1156715b157496c03f");
  info["a2"] = "";
  EXPECT_FALSE(sdk_->getClientSecurity(info));
}

TEST_F(DrxSDKTest, SmallOperations) {
  Json::Value sigs(Json::objectValue);
  // The answer is false, yet the dictionary is still filled in, with "ret" as "0".
  EXPECT_FALSE(sdk_->checkDRXHistorySigs("10001", &sigs));
  EXPECT_EQ(sigs["account"], "10001");
  EXPECT_EQ(sigs["ret"], "0");
  // A text must be a number as a whole: "12x" is not read as 12, and the id stays 0.
  for (const char* text : {"0", "abc", "12x"}) sdk_->setOpenAppid(text);
  OnDrxThread([] { EXPECT_EQ(DrxGlobals::shared().openAppId, 0u); });
  sdk_->setOpenAppid("77");
  sdk_->setLanguageLCID("1033");
  OnDrxThread([] {
    EXPECT_EQ(DrxGlobals::shared().openAppId, 77u);
    EXPECT_EQ(DrxGlobals::shared().languageId, 1033);
  });
  EXPECT_FALSE(sdk_->isConnected());
  EXPECT_EQ(sdk_->getCurrentConnMode(), 1);
  EXPECT_FALSE(sdk_->SSOPack(Packet()));
}

TEST_F(DrxSDKTest, ParametersPassOnlyWhenTheirSumIsPositive) {
  Json::Value none;
  // The sum 0 + 0 is not positive, so neither time-out is passed on, but tcpCheck1 in the same
  // dictionary still takes effect.
  none["wifiConnTimeout"] = 0;
  none["xgConnTimeout"] = 0;
  none["tcpCheck1"] = 50;
  sdk_->updateDRXParam(none);
  Json::Value both;
  // The sum 0 + 15 lets both through; each is then checked against its own range, so the WiFi
  // value keeps its 10 while the other becomes 15.
  both["wifiConnTimeout"] = 0;
  both["xgConnTimeout"] = 15;
  sdk_->updateDRXParam(both);
  OnDrxThread([] {
    const DRXParamMgr& p = *DrxGlobals::shared().paramMgr;
    EXPECT_EQ(p.wifiConnTimeout, 10);  // 0 is out of range
    EXPECT_EQ(p.xgConnTimeout, 15);
    EXPECT_EQ(p.tcpCheckInterval, 50);
  });
}

TEST_F(DrxSDKTest, RegisteredProxyCommandsRefuseTheOtherLink) {
  Json::Value reg;
  reg["only.http"] = "HTTP";
  reg["only.tcp"] = "TCP";
  sdk_->updateRegProxyInDRX(reg);
  const int32_t seq = sdk_->sendPacket(Packet("1", "only.http"));
  sdk_->sendPacket(Packet("1", "only.tcp"));
  // The order of the two waits matters: the refusal is decided on "drxthread" and only then
  // reported on "drxsafethread".
  OnDrxThread([] {});
  DrxSafeRunloop::instance().thread()->perform([] {}, true);
  const auto states = callback_.packetStates(seq);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["failReason"], "11");
  // The TCP command is accepted (it waits for its account's signatures).
  OnDrxThread([] { EXPECT_EQ(DrxGlobals::shared().packetModule->waitSigListSize(), 1u); });
}

}  // namespace
