// Registration and password reset through SGNHelper against the loopback
// access point's account service: the checks and order of the steps, what
// each request carries, the replies reaching the listener, the commit a
// string account's register reply sends by itself, and what never reaches
// a log line.
#include <gtest/gtest.h>

#include "SGNTestSupport.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_RegisterCmd.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "platform/BuildSettings.h"
#include "testnet/imserver/ImServer.h"
#include "tests/imkit/YORSDK/YorWireTestSupport.h"

namespace {

using sgntest::Bytes;
using sgntest::Recorder;

// A plain listener: it answers none of the registration operations.
class Mute : public SGNListener {};

class SGNRegistration : public sgntest::KitWireTest {
 protected:
  void TearDown() override {
    sgntest::KitWireTest::TearDown();
    plat::BuildSettings::shared().resetForTesting();
  }
  // Waits until the recorder heard `n` calls and nothing is in flight.
  bool WaitCalls(const std::shared_ptr<Recorder>& r, size_t n) {
    return PumpUntil([&] { return r->calls().size() >= n && !helper().inProgress(); });
  }
  bool WaitIdle() { return PumpUntil([&] { return !helper().inProgress(); }); }
  // The registration requests the access point read, in order.
  std::vector<testnet::TransferRecord> Sent() {
    std::vector<testnet::TransferRecord> out;
    for (const auto& r : server.transferRecords())
      if (r.role == SGNHelper::kRoleRegister) out.push_back(r);
    return out;
  }
  std::string LastCode() {
    const auto codes = server.sentSmsCodes();
    return codes.empty() ? "" : codes.back().second;
  }

  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

TEST_F(SGNRegistration, AStringAccountRegistersInSmallLettersAndCommitsAtOnce) {
  ASSERT_EQ(helper().SGNStrAccountReg("Alice.SMITH", "password1", recorder_), 0);
  ASSERT_TRUE(WaitCalls(recorder_, 1));
  EXPECT_EQ(recorder_->calls(), std::vector<std::string>{"OnStrAccountRegSuccess"});
  EXPECT_EQ(helper().flowAccount(), "alice.smith");
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].innerCommand, 0x61u);
  EXPECT_NE(sent[0].body.find(Bytes({11}) + "alice.smith" + Bytes({4})), std::string::npos);
  EXPECT_EQ(sent[1].innerCommand, 0x66u);
  EXPECT_EQ(helper().operationType(), SGNHelper::kOpStrAccountRegLast);
  const auto account = server.registeredAccount("alice.smith");
  ASSERT_TRUE(account);
  EXPECT_EQ(account->passwordKey, Nalvo64_RegisterCmd::passwordKey("password1", account->uin));
}

TEST_F(SGNRegistration, NameAndPasswordLengthsAreCountedInUtf16Units) {
  struct Case {
    std::string name;
    std::string password;
    int32_t result;
  };
  const Case table[] = {
      {std::string(25, 'a'), "password1", -2003},
      {"", "password1", -2003},
      {"bob", "1234567", -2003},
      {"bob", std::string(17, 'p'), -2003},
      {"bob", "", -2003},
      // 24 characters of two bytes each: 48 bytes, 24 units.
      {[] {
         std::string s;
         for (int i = 0; i < 24; ++i) s += "\xc3\xa9";
         return s;
       }(),
       "password1", 0},
      {std::string(24, 'c'), "12345678", 0},
      {"dave", std::string(16, 'p'), 0},
  };
  for (const Case& c : table) {
    auto listener = std::make_shared<Recorder>();
    EXPECT_EQ(helper().SGNStrAccountReg(c.name, c.password, listener), c.result)
        << c.name.size() << " " << c.password.size();
    if (c.result == 0) {
      ASSERT_TRUE(WaitCalls(listener, 1));
      EXPECT_EQ(listener->calls(), std::vector<std::string>{"OnStrAccountRegSuccess"});
    }
  }
  EXPECT_TRUE(logs_->appears("check account fail"));
  EXPECT_TRUE(logs_->appears("check password failed"));
  EXPECT_EQ(helper().SGNStrAccountReg("erin", "password1", nullptr), -2003);
  EXPECT_TRUE(logs_->appears("listener is nil"));
}

TEST_F(SGNRegistration, StepsOutOfOrderAreRefused) {
  EXPECT_EQ(helper().SGNPwdRegReaskCode(recorder_), -2001);
  EXPECT_TRUE(logs_->appears("Has in Process, return error"));
  EXPECT_EQ(helper().SGNPwdRegVerifyCode("1", recorder_), -2001);
  EXPECT_EQ(helper().SGNPwdRegCommit("password1", recorder_), -2001);
  EXPECT_EQ(helper().SGNStrAccountRegCommit("password1", 1, "tok", nullptr), -2001);
  EXPECT_EQ(helper().SGNPwdRegAskCode("", recorder_), -2001);
  EXPECT_TRUE(logs_->appears("check phone and ID account fail"));
  EXPECT_EQ(helper().SGNPwdRegAskCode("13800000001", nullptr), -2003);
  EXPECT_TRUE(Sent().empty());

  // Ask, then a verify whose reply fails: only the commit is accepted.
  ASSERT_EQ(helper().SGNPwdRegAskCode("13800000001", recorder_), 0);
  ASSERT_TRUE(WaitCalls(recorder_, 1));
  EXPECT_EQ(recorder_->calls().back(), "OnPwdRegAskCodeSuccess 60 300");
  ASSERT_EQ(helper().SGNPwdRegReaskCode(nullptr), 0);
  EXPECT_EQ(helper().operationType(), 7);
  ASSERT_TRUE(WaitCalls(recorder_, 2));
  EXPECT_EQ(recorder_->calls().back(), "OnPwdRegReaskCodeSuccess 60 300");
  EXPECT_EQ(Sent().size(), 2u) << "one request for the ask again";
  EXPECT_EQ(Sent().back().innerCommand, 0x34u);
  ASSERT_EQ(helper().SGNPwdRegVerifyCode("wrong", nullptr), 0);
  ASSERT_TRUE(WaitCalls(recorder_, 3));
  EXPECT_EQ(recorder_->calls().back(), "OnPwdRegFail 4 wrong code");
  EXPECT_EQ(helper().SGNPwdRegVerifyCode(LastCode(), nullptr), -2001);
  EXPECT_EQ(helper().SGNPwdRegReaskCode(nullptr), -2001);
  EXPECT_EQ(helper().SGNPwdRegCommit("password1", nullptr), 0);
  ASSERT_TRUE(WaitCalls(recorder_, 4));
  EXPECT_EQ(recorder_->calls().back(), "OnPwdRegFail 5 no session for this step");
}

TEST_F(SGNRegistration, TheOutsideAccountVariantsNeedAllFourAndSendThemAsRecords) {
  logs_->clear();
  EXPECT_EQ(helper().SGNPwdRegAskCode("13800000002", 0, "app1", "openid", "tok", recorder_), -2003);
  EXPECT_EQ(helper().SGNPwdRegAskCode("13800000002", 7, "app1", "", "tok", recorder_), -2003);
  EXPECT_EQ(helper().SGNSmsRegAskCode("13800000002", 7, "", "openid", "tok", recorder_), -2003);
  EXPECT_EQ(helper().SGNStrAccountReg("frank", "password1", 7, "app1", "openid", "", recorder_),
            -2003);
  EXPECT_FALSE(logs_->has("enter")) << "refused before the step begins";
  EXPECT_TRUE(Sent().empty());

  ASSERT_EQ(helper().SGNPwdRegAskCode("13800000002", 7, "app1", "openid", "tok", recorder_), 0);
  ASSERT_TRUE(WaitCalls(recorder_, 1));
  const std::string body = Sent().at(0).body;
  const std::string records = Bytes({2, 4, 0, 0, 0, 7}) + Bytes({3, 4}) + "app1" + Bytes({4, 6}) +
                              "openid" + Bytes({5, 3}) + "tok" + Bytes({3});
  ASSERT_GT(body.size(), records.size());
  EXPECT_EQ(body.substr(body.size() - records.size()), records);
}

TEST_F(SGNRegistration, AnSmsCommitStoresThePhoneEvenForAListenerWithoutTheOperation) {
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  ASSERT_EQ(helper().SGNSmsRegAskCode("13800000003", recorder_), 0);
  ASSERT_TRUE(WaitCalls(recorder_, 1));
  ASSERT_EQ(helper().SGNSmsRegVerifyCode(LastCode(), nullptr), 0);
  ASSERT_TRUE(WaitCalls(recorder_, 2));
  EXPECT_EQ(recorder_->calls().back(), "OnSmsRegVerifyCodeSuccess");
  EXPECT_EQ(info.ddwSmsVerifyLoginMUin(), 40001u);

  // The commit's reply reaches a listener that answers nothing.
  helper().setListener(std::make_shared<Mute>());
  helper().setOperationForTesting(17);
  std::string body = Bytes({0, 0, 0, 1}) + "t" + Bytes({0, 0});
  helper().tranSuccess_v2(nullptr, Bytes({2, 0, int(body.size() + 13), 0, 1, 0, 0x26, 4, 0, 0, 0,
                                          0}) +
                                       body + Bytes({3}));
  EXPECT_EQ(info.SmsVerifyLoginPhone(), "13800000003");
  EXPECT_TRUE(logs_->appears("no OnSmsRegCommitSuccess 0"));
}

TEST_F(SGNRegistration, ACommitWithoutATokenNeedsTheFallbackKey) {
  // The verify step's reply leaves an empty token.
  const std::string body = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0});
  server.setTransferHandler(0x25, [body](const testnet::TransferRecord&) {
    return testnet::TransferAnswer{
        0, Bytes({2, 0, int(body.size() + 13), 0, 1, 0, 0x25, 4, 0, 0, 0, 0}) + body + Bytes({3}),
        {}};
  });
  ASSERT_EQ(helper().SGNSmsRegAskCode("13800000006", recorder_), 0);
  ASSERT_TRUE(WaitCalls(recorder_, 1));
  ASSERT_EQ(helper().SGNSmsRegVerifyCode(LastCode(), nullptr), 0);
  ASSERT_TRUE(WaitCalls(recorder_, 2));
  EXPECT_EQ(helper().flowToken(), std::string());
  const std::string setting = SGNHelper::settingPath(Nalvo64_RegisterCmd::kFallbackKeySetting);
  plat::BuildSettings::shared().overrideForTesting(setting, "");
  EXPECT_EQ(helper().SGNSmsRegCommit(nullptr), -2002);
  EXPECT_EQ(helper().operationType(), 16) << "nothing was sent";
  plat::BuildSettings::shared().overrideForTesting(setting, "00112233445566FF");
  ASSERT_EQ(helper().SGNSmsRegCommit(nullptr), 0);
  ASSERT_TRUE(WaitCalls(recorder_, 3));
  const std::string sent = Sent().back().body;
  ASSERT_EQ(sent[12], '\0');
  const size_t sealedLength = (uint8_t(sent[13]) << 8) | uint8_t(sent[14]);
  const auto plain = Nalvo64_TeaDecryptBytes(sent.substr(15, sealedLength), "00112233445566FF");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->substr(0, 2), Bytes({0, 16}));
}

TEST_F(SGNRegistration, RepliesThatDoNotReadOrCarryAFailure) {
  struct Case {
    int32_t type;
    std::string reply;
    std::string heard;
  };
  const std::string failedAsk = Bytes({2, 0, 22, 0, 1, 0, 0x40, 4, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3}) +
                                "bad" + Bytes({3});
  const Case table[] = {
      {6, "garbage", "OnPwdRegFail none"},
      {10, failedAsk, "OnPwdResetFail 3 bad"},
      {19, Bytes({2, 0, 5}), "OnStrAccountRegFail none"},
      {20, "", ""},  // no data: no listener call
  };
  for (const Case& c : table) {
    auto listener = std::make_shared<Recorder>();
    helper().setListener(listener);
    helper().setOperationForTesting(c.type);
    helper().tranSuccess_v2(nullptr, c.reply);
    EXPECT_FALSE(helper().inProgress());
    EXPECT_EQ(listener->calls(),
              c.heard.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.heard})
        << c.type;
  }
  // The guest reply: its result code and prompt are the reply's code and
  // notice; a success files the registration time and the salt.
  auto guest = [](int result) {
    const std::string body = Bytes({result, 0, 0, 0, 0, 0, 0, 0x9c, 0x42, 0, 0, 0, 0, 0x69, 0, 0,
                                    0, 5}) +
                             "guest" + Bytes({0, 0, 4}) + "full";
    return Bytes({2, 0, int(body.size() + 13), 0, 1, 0, 0x76, 4, 0, 0, 0, 0}) + body + Bytes({3});
  };
  auto listener = std::make_shared<Recorder>();
  helper().setListener(listener);
  helper().setOperationForTesting(20);
  helper().tranSuccess_v2(nullptr, guest(7));
  helper().setOperationForTesting(20);
  helper().tranSuccess_v2(nullptr, guest(0));
  EXPECT_EQ(listener->calls(),
            (std::vector<std::string>{"OnGuestRegFail 7 full", "OnGuestRegSuccess guest"}));
  EXPECT_EQ(Nalvo64_NalvoPlatformInfo::shared().ddwRegTime(), 0x69000000u);
  EXPECT_EQ(Nalvo64_NalvoPlatformInfo::shared().ddwSmsVerifyLoginMUin(), 40002u);

  // Without a listener the failure is only logged.
  helper().setListener(std::make_shared<Mute>());
  helper().setOperationForTesting(8);
  helper().tranSuccess_v2(nullptr, "garbage");
  EXPECT_TRUE(logs_->appears("OnPwdRegFail, return:"));
}

TEST_F(SGNRegistration, NoLogLineCarriesAPasswordACodeOrAToken) {
  server.setSmsCode("13800000004", "918273");
  ASSERT_EQ(helper().SGNPwdRegAskCode("13800000004", recorder_), 0);
  ASSERT_TRUE(WaitCalls(recorder_, 1));
  ASSERT_EQ(helper().SGNPwdRegVerifyCode("918273", nullptr), 0);
  ASSERT_TRUE(WaitCalls(recorder_, 2));
  const std::string token = helper().flowToken().value_or("");
  ASSERT_FALSE(token.empty());
  ASSERT_EQ(helper().SGNPwdRegCommit("Secret-Pass-77", nullptr), 0);
  ASSERT_TRUE(WaitCalls(recorder_, 3));
  EXPECT_EQ(recorder_->calls().back(), "OnPwdRegCommitSuccess 13800000004");
  ASSERT_EQ(helper().SGNStrAccountReg("grace", "Other-Pass-88", recorder_), 0);
  ASSERT_TRUE(WaitCalls(recorder_, 4));
  EXPECT_TRUE(logs_->appears("SGNPwdRegCommit enter"));
  EXPECT_FALSE(logs_->has("Secret-Pass-77"));
  EXPECT_FALSE(logs_->has("Other-Pass-88"));
  EXPECT_FALSE(logs_->has("918273"));
  EXPECT_FALSE(logs_->has(token));
  EXPECT_FALSE(logs_->has(Nalvo64_BytesToHex(token.data(), token.size())));
}

TEST_F(SGNRegistration, ABusyHelperRefusesEveryStart) {
  helper().setOperationForTesting(SGNHelper::kOpExchangeTicket);
  EXPECT_EQ(helper().SGNSmsRegAskCode("13800000005", recorder_), -2001);
  EXPECT_EQ(helper().SGNPwdResetAskCode("13800000005", recorder_), -2001);
  EXPECT_EQ(helper().SGNStrAccountReg("henry", "password1", recorder_), -2001);
  EXPECT_TRUE(Sent().empty());
}

}  // namespace
