// The login kit's facade against the loopback IM access point: the key it
// agreed at set-up, transfers read there under that key, the plain resend
// after a refused key agreement and the failures that reach the
// operation's listener. The access proxy runs on a real TCP engine in the
// connection manager's place, on a manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "SGNTestSupport.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/NalvoSDKForIOS/SGNOidb.h"
#include "oidb/cmd0x602.pb.h"
#include "oidb/cmd0xa0b.pb.h"
#include "testnet/imserver/ImServer.h"
#include "testnet/imserver/LoginServiceKey.h"
#include "tests/imkit/YORSDK/YorWireTestSupport.h"

namespace {

using corvane::im::oidb::OIDBHead;

std::string ExchangeRequest() {
  corvane::im::oidb::cmd0xa0b::ReqBody body;
  body.set_sdk_appid(uint32_t(yortest::kSdkAppid));
  body.set_account("alice");
  body.set_credential("user-sig");
  return sgntest::OidbFrame(kSGNOidbCmdExchange, 2, 0, body);
}

std::string QueryRequest() {
  corvane::im::oidb::cmd0x602::ReqBody body;
  body.add_open_accounts()->set_open_id("open-1");
  return sgntest::OidbFrame(kSGNOidbCmdOpenQuery, 2, 0, body);
}

class SGNWire : public sgntest::KitWireTest {
 protected:
  void SetUp() override {
    sgntest::KitWireTest::SetUp();
    helper().setListener(recorder_);
  }
  bool WaitForCall() {
    return PumpUntil([&] { return !recorder_->calls().empty() && !helper().inProgress(); });
  }

  std::shared_ptr<sgntest::Recorder> recorder_ = std::make_shared<sgntest::Recorder>();
};

TEST_F(SGNWire, ATransferUnderTheAgreedKeyIsReadByTheAccessPoint) {
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  ASSERT_TRUE(info.ecdhEnabled());
  const std::string ourKey = info.ecdhPubKey();
  ASSERT_EQ(ourKey.size(), 25u);
  EXPECT_TRUE(ourKey[0] == 2 || ourKey[0] == 3);
  ASSERT_EQ(server.loginServicePublicKey().size(), 49u);
  const auto serviceKey = testnet::LoginServiceKey::fromSettings("local");
  ASSERT_TRUE(serviceKey);
  EXPECT_EQ(serviceKey->shareKey(ourKey), info.ecdhShareKey());

  corvane::im::oidb::cmd0xa0b::RspBody empty;
  // The answer waits until the test has seen the transfer in progress.
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  server.setTransferHandler(kSGNOidbCmdExchange, [&, released](const testnet::TransferRecord&) {
    released.wait_for(std::chrono::seconds(10));
    return testnet::TransferAnswer{0, sgntest::OidbFrame(kSGNOidbCmdExchange, 2, 70001, empty), {}};
  });
  const std::string request = ExchangeRequest();
  ASSERT_EQ(helper().SendTrans(request, 6269, SGNHelper::kOpExchangeTicket), 0);
  EXPECT_TRUE(helper().inProgress());
  release->set_value();
  ASSERT_TRUE(WaitForCall());
  EXPECT_EQ(recorder_->calls(),
            std::vector<std::string>{"OnExchangeTicketFail 70001 Invalid UserSig"});

  const auto records = server.transferRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].command, "nalvo64.trans_emp");
  EXPECT_TRUE(records[0].keyAgreement);
  EXPECT_EQ(records[0].clientPublicKey, ourKey);
  EXPECT_EQ(records[0].body, request);  // deciphered there with its share key
  EXPECT_EQ(records[0].role, 6269);
  EXPECT_EQ(records[0].appid, 0u);
  EXPECT_EQ(records[0].innerCommand, kSGNOidbCmdExchange);
}

TEST_F(SGNWire, RefusedKeyAgreementResendsARequestWithoutCredentialInPlainForm) {
  int answers = 0;
  corvane::im::oidb::cmd0x602::RspBody empty;
  server.setTransferHandler(kSGNOidbCmdOpenQuery, [&](const testnet::TransferRecord&) {
    if (answers++ == 0) return testnet::TransferAnswer{180, "", {}};
    return testnet::TransferAnswer{0, sgntest::OidbFrame(kSGNOidbCmdOpenQuery, 2, 70216, empty), {}};
  });
  const std::string request = QueryRequest();
  ASSERT_EQ(helper().SendTrans(request, 6161, SGNHelper::kOpOpenQuery), 0);
  ASSERT_TRUE(WaitForCall());
  EXPECT_EQ(recorder_->calls(),
            std::vector<std::string>{"OnOpenQueryFail 70216 Has bind other account"});
  EXPECT_EQ(helper().lastTransPkg(), request);
  EXPECT_EQ(helper().lastRole(), 6161);
  const auto records = server.transferRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(records[0].keyAgreement);
  EXPECT_FALSE(records[1].keyAgreement);
  EXPECT_EQ(records[1].body, request);
  EXPECT_EQ(records[1].role, 6161);
}

TEST_F(SGNWire, RefusedKeyAgreementFailsARequestThatCarriesACredential) {
  server.setTransferHandler(kSGNOidbCmdExchange, [&](const testnet::TransferRecord&) {
    return testnet::TransferAnswer{180, "", {}};
  });
  ASSERT_EQ(helper().SendTrans(ExchangeRequest(), 6269, SGNHelper::kOpExchangeTicket), 0);
  ASSERT_TRUE(WaitForCall());
  EXPECT_EQ(recorder_->calls(), std::vector<std::string>{"OnExchangeTicketFail 16 Pack error"});
  Settle();
  EXPECT_EQ(server.transferRecords().size(), 1u) << "never sent again in plain form";
}

TEST_F(SGNWire, AnUnansweredTransferTimesOut) {
  server.setTransferHandler(kSGNOidbCmdExchange,
                             [&](const testnet::TransferRecord&) { return std::nullopt; });
  ASSERT_EQ(helper().SendTrans(ExchangeRequest(), 6269, SGNHelper::kOpExchangeTicket), 0);
  ASSERT_TRUE(PumpUntil([&] { return server.transferRecords().size() == 1; }));
  for (int second = 0; second < 30 && recorder_->calls().empty(); ++second) {
    clock_->advanceSeconds(1);
    Settle();
  }
  ASSERT_TRUE(WaitForCall());
  const auto calls = recorder_->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "OnExchangeTicketTimeout 18 Network timeout, please try again later");
}

TEST_F(SGNWire, ASecondSendWhileOneIsInFlightIsRefused) {
  server.setTransferHandler(kSGNOidbCmdExchange,
                             [&](const testnet::TransferRecord&) { return std::nullopt; });
  ASSERT_EQ(helper().SendTrans(ExchangeRequest(), 6269, SGNHelper::kOpExchangeTicket), 0);
  EXPECT_EQ(helper().SendTrans(QueryRequest(), 6161, SGNHelper::kOpOpenQuery),
            Nalvo64_NalvyTranSdk::kResultInProcess);
  EXPECT_TRUE(helper().inProgress()) << "the first transfer is still awaited";
}

}  // namespace
