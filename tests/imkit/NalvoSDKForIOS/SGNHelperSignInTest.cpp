// The login kit's password and SMS sign-in against the loopback access
// point's sign-in service: what the starts send, the process they file,
// the listener operations the engine's results become (on the main loop),
// the picture and SMS steps, a ticket refresh after a sign-in, and the
// refusals.
#include <gtest/gtest.h>

#include <thread>

#include "SGNTestSupport.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvySdk.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/NalvoSDKForIOS/SGNLoginHelper.h"
#include "testnet/imserver/ImServer.h"
#include "tests/imkit/YORSDK/YorWireTestSupport.h"

namespace {

constexpr const char* kSignInPhone = "13800000000";

// Every operation it hears, as "<name> <values>", with whether it came on
// the main thread.
class Listener : public SGNPwdLoginListener,
                 public SGNSmsLoginListener,
                 public SGNRefreshTicketListener {
 public:
  void OnPwdLoginNeedImgcode(const std::string& picture, const SGNErrInfo& e) override {
    pictures.push_back(picture);
    Add("OnPwdLoginNeedImgcode " + Err(e));
  }
  void OnPwdLoginReaskImgcodeSuccess(const std::string& picture) override {
    pictures.push_back(picture);
    Add("OnPwdLoginReaskImgcodeSuccess");
  }
  void OnPwdLoginSuccess(const SGNUserInfo& u) override { Add("OnPwdLoginSuccess " + User(u)); }
  void OnPwdLoginFail(const SGNErrInfo& e) override { Add("OnPwdLoginFail " + Err(e)); }
  void OnPwdLoginTimeout(const SGNErrInfo& e) override { Add("OnPwdLoginTimeout " + Err(e)); }
  void OnSmsLoginAskCodeSuccess(int32_t reask, int32_t expire) override {
    Add("OnSmsLoginAskCodeSuccess " + std::to_string(reask) + " " + std::to_string(expire));
  }
  void OnSmsLoginReaskCodeSuccess(int32_t reask, int32_t expire) override {
    Add("OnSmsLoginReaskCodeSuccess " + std::to_string(reask) + " " + std::to_string(expire));
  }
  void OnSmsLoginVerifyCodeSuccess() override { Add("OnSmsLoginVerifyCodeSuccess"); }
  void OnSmsLoginSuccess(const SGNUserInfo& u) override { Add("OnSmsLoginSuccess " + User(u)); }
  void OnSmsLoginFail(const SGNErrInfo& e) override { Add("OnSmsLoginFail " + Err(e)); }
  void OnSmsLoginTimeout(const SGNErrInfo& e) override { Add("OnSmsLoginTimeout " + Err(e)); }
  void OnRefreshTicketSuccess(const SGNUserInfo& u) override {
    Add("OnRefreshTicketSuccess " + User(u));
  }
  void OnRefreshTicketFail(const SGNErrInfo& e) override { Add("OnRefreshTicketFail " + Err(e)); }

  std::vector<std::string> calls;  // touched on the main thread only
  std::vector<std::string> pictures;
  bool offMain = false;

 private:
  static std::string Err(const SGNErrInfo& e) {
    return std::to_string(e.dwErrorCode) + " " + e.sErrorMsg;
  }
  static std::string User(const SGNUserInfo& u) {
    return std::to_string(u.accountType) + " " + u.identifier;
  }
  void Add(const std::string& call) {
    if (std::this_thread::get_id() != mainThread_) offMain = true;
    calls.push_back(call);
  }
  std::thread::id mainThread_ = std::this_thread::get_id();
};

// Only the SMS protocol: password results have nowhere to go.
class SmsOnly : public SGNSmsLoginListener {};

class SGNSignIn : public sgntest::KitWireTest {
 protected:
  void SetUp() override {
    sgntest::KitWireTest::SetUp();
    testnet::LoginAccount alice;
    alice.account = "alice";
    alice.password = "secret";
    alice.uin = 10001;
    server.addLoginAccount(alice);
  }
  // Waits for the listener's next call (on the main loop) and answers it.
  std::string Next() {
    const size_t wanted = seen_ + 1;
    EXPECT_TRUE(PumpUntil([&] { return listener_->calls.size() >= wanted; }));
    if (listener_->calls.size() < wanted) return "<none>";
    return listener_->calls[seen_++];
  }
  // The custom data of the sign-in process, read where the engine keeps it.
  Nalvo64_NalvoCustomDataForV2 Process() {
    Nalvo64_NalvoCustomDataForV2 data;
    helper().runOnQueue([&] { data = helper().loginSDK()->customDataByTag(0); });
    return data;
  }

  std::shared_ptr<Listener> listener_ = std::make_shared<Listener>();
  size_t seen_ = 0;
};

TEST_F(SGNSignIn, APasswordSignInTrimsAndLowerCasesTheAccount) {
  ASSERT_EQ(helper().SGNPwdLogin("  ALice \t", "secret", listener_), 0);
  EXPECT_TRUE(helper().inProgress());
  const Nalvo64_NalvoCustomDataForV2 data = Process();
  EXPECT_TRUE(data.isInProcoess_v2);
  EXPECT_EQ(data.loginUserAccount, "alice");
  EXPECT_EQ(data.ddErodiAppid, uint32_t(yortest::kSdkAppid));
  EXPECT_EQ(data.ddErodiBitmap, 0x40040u);
  EXPECT_EQ(data.loginType, 1);
  EXPECT_EQ(Next(), "OnPwdLoginSuccess 0 alice");
  EXPECT_FALSE(listener_->offMain);
  EXPECT_FALSE(helper().inProgress());
  EXPECT_FALSE(Process().isInProcoess_v2);
  // The first request learnt alice's number, the second signed in.
  const auto records = server.loginRequests();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].account, "alice");
  EXPECT_EQ(records[1].bitmap, 0x40040u);
  EXPECT_EQ(records[1].flags, 1u);
  EXPECT_TRUE(logs_->appears("OnPwdLoginSuccess return and call, tag:0"));

  // Its tickets are the SSO ticket now, and a refresh signs in with them.
  const auto issued = server.issuedLogin(10001);
  ASSERT_TRUE(issued);
  const Json::Value ticket = helper().getSSOTicket("alice");
  EXPECT_EQ(ticket["D2"].asString(), issued->d2);
  EXPECT_EQ(ticket["D2Key"].asString(), issued->d2Key);
  EXPECT_EQ(ticket["A2"].asString(), issued->tgt);
  EXPECT_EQ(ticket["tinyID"].asString(), "10001");
  EXPECT_FALSE(helper().needLogin("alice")) << "a picture-free signature is held";
  ASSERT_EQ(helper().SGNRefreshTicket(" alice", listener_), 0);
  EXPECT_EQ(Next(), "OnRefreshTicketSuccess 0 alice");
  EXPECT_FALSE(helper().inProgress());
}

// The screens' facade reaches the same sign-in and the same accounts.
TEST_F(SGNSignIn, TheFacadeSignsInListsAndForgetsTheAccount) {
  SGNLoginHelper& facade = SGNLoginHelper::getInstance();
  EXPECT_EQ(facade.SGNPwdLogin("alice", "secret", nullptr), SGNHelper::kErrNoListener);
  ASSERT_EQ(facade.SGNPwdLogin(" Alice", "secret", listener_), 0);
  EXPECT_EQ(Next(), "OnPwdLoginSuccess 0 alice");
  EXPECT_EQ(facade.getLastUserInfo().identifier, "alice");
  const std::vector<SGNUserInfo> users = facade.getAllUserInfo();
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].identifier, "alice");
  EXPECT_EQ(users[0].accountType, 0u);
  EXPECT_EQ(facade.getSSOTicket("alice")["tinyID"].asString(), "10001");
  EXPECT_FALSE(facade.needLogin("alice"));

  EXPECT_TRUE(facade.clearUserInfo("alice", true));
  EXPECT_EQ(facade.getSSOTicket("alice"), Json::Value(Json::objectValue));
  EXPECT_TRUE(facade.needLogin("alice"));
}

TEST_F(SGNSignIn, EngineFailuresReachTheFailureOrTheTimeOut) {
  ASSERT_EQ(helper().SGNPwdLogin("alice", "wrong", listener_), 0);
  const std::string fail = Next();
  EXPECT_EQ(fail.rfind("OnPwdLoginFail ", 0), 0u) << fail;
  EXPECT_TRUE(logs_->appears("OnPwdLoginFail, rst="));

  DropSignInReplies(0);
  ASSERT_EQ(helper().SGNPwdLogin("alice", "secret", listener_), 0);
  ASSERT_TRUE(PumpUntil([&] { return ServerCount("nalvo64.login") == 2; }));
  for (int i = 0; i < 15 && listener_->calls.size() == seen_; ++i) Advance(1);
  EXPECT_EQ(Next(), "OnPwdLoginTimeout -2200 Network timeout, please try again later");
  EXPECT_TRUE(logs_->appears("OnPwdLoginTimeout, rst=-2200, code=-2200"));
  EXPECT_FALSE(listener_->offMain);
}

TEST_F(SGNSignIn, APictureCodeIsAskedShownAgainAndPassed) {
  testnet::LoginAccount bob;
  bob.account = "bob";
  bob.password = "pw";
  bob.uin = 20002;
  bob.pictureCheck = true;
  bob.pictureCode = "ABCD";
  server.addLoginAccount(bob);
  ASSERT_EQ(helper().SGNPwdLogin("Bob", "pw", listener_), 0);
  EXPECT_EQ(Next(), "OnPwdLoginNeedImgcode 2 enter the code in the picture");
  EXPECT_FALSE(helper().inProgress());
  ASSERT_EQ(helper().SGNPwdLoginReaskImgCode(nullptr), 0) << "the sign-in's listener hears it";
  EXPECT_EQ(Next(), "OnPwdLoginReaskImgcodeSuccess");
  ASSERT_EQ(listener_->pictures.size(), 2u);
  EXPECT_NE(listener_->pictures[0], listener_->pictures[1]);
  ASSERT_EQ(helper().SGNPwdLoginVerifyImgCode("ABCD", nullptr), 0);
  EXPECT_EQ(Next(), "OnPwdLoginSuccess 0 bob");
  EXPECT_EQ(server.loginRequests().back().code, "ABCD");

  // A picture whose wording has no reason: code 2, no text.
  helper().showPicture("picture", Json::Value(Json::objectValue), 0);
  EXPECT_EQ(Next(), "OnPwdLoginNeedImgcode 2 ");
}

TEST_F(SGNSignIn, TheSmsStepsThenTheSmsSignIn) {
  testnet::LoginAccount carol;
  carol.account = "carol";
  carol.password = "unused";
  carol.phone = kSignInPhone;
  carol.uin = 30003;
  server.addLoginAccount(carol);
  server.setSmsCode(kSignInPhone, "123456");
  server.setSmsIntervals(60, 300);

  EXPECT_EQ(helper().SGNSmsLogin(kSignInPhone, listener_), SGNHelper::kErrInProgress);
  EXPECT_TRUE(logs_->appears("Phone err 13800000000 vs , flag 0 lenth 0"));
  EXPECT_FALSE(helper().inProgress());

  ASSERT_EQ(helper().SGNSmsAskCode(kSignInPhone, listener_), 0);
  EXPECT_EQ(Process().loginType, 2);
  EXPECT_EQ(Process().loginUserAccount, kSignInPhone);
  EXPECT_EQ(Next(), "OnSmsLoginAskCodeSuccess 60 300");
  ASSERT_EQ(helper().SGNSmsReaskCode("another phone", nullptr), 0);
  EXPECT_EQ(Next(), "OnSmsLoginReaskCodeSuccess 60 300");
  ASSERT_EQ(helper().SGNSmsVerifyCode("another phone", "654321", nullptr), 0);
  EXPECT_EQ(Next().rfind("OnSmsLoginFail 4", 0), 0u);
  ASSERT_EQ(helper().SGNSmsVerifyCode("another phone", "123456", nullptr), 0);
  EXPECT_EQ(Next(), "OnSmsLoginVerifyCodeSuccess");
  EXPECT_TRUE(logs_->appears("OnSmsLoginVerifyCodeSuccess, tag:0."));

  ASSERT_EQ(helper().SGNSmsLogin(std::string(" ") + kSignInPhone + " ", nullptr), SGNHelper::kErrNoListener);
  ASSERT_EQ(helper().SGNSmsLogin(std::string(" ") + kSignInPhone + " ", listener_), 0);
  EXPECT_TRUE(logs_->appears("login usercount  13800000000  ddwSalt 30003   Md5:\n"));
  EXPECT_EQ(Next(), std::string("OnSmsLoginSuccess 0 ") + kSignInPhone);
  const auto records = server.loginRequests();
  EXPECT_EQ(records.back().account, kSignInPhone);
  EXPECT_EQ(records.back().flags, 32u);
  EXPECT_EQ(records.back().bitmap, 0x40040u);
  EXPECT_EQ(helper().getSSOTicket(kSignInPhone)["tinyID"].asString(), "30003");
  EXPECT_FALSE(listener_->offMain);
}

TEST_F(SGNSignIn, RefusedStartsAndUndeliveredResults) {
  EXPECT_EQ(helper().SGNPwdLogin("alice", "secret", nullptr), SGNHelper::kErrNoListener);
  EXPECT_EQ(helper().SGNSmsAskCode(kSignInPhone, nullptr), SGNHelper::kErrNoListener);
  EXPECT_TRUE(logs_->appears("listener is nil"));
  EXPECT_TRUE(server.loginRequests().empty());

  DropSignInReplies(1);
  ASSERT_EQ(helper().SGNPwdLogin("alice", "secret", listener_), 0);
  EXPECT_EQ(helper().SGNPwdLogin("alice", "secret", listener_), SGNHelper::kErrInProgress);
  EXPECT_EQ(helper().SGNSmsAskCode(kSignInPhone, listener_), SGNHelper::kErrInProgress);
  EXPECT_EQ(helper().SGNPwdLoginReaskImgCode(nullptr), SGNHelper::kErrInProgress);
  EXPECT_TRUE(logs_->appears("In progress"));

  ASSERT_TRUE(PumpUntil([&] { return ServerCount("nalvo64.login") == 1; }));
  for (int i = 0; i < 15 && listener_->calls.empty(); ++i) Advance(1);
  EXPECT_EQ(Next(), "OnPwdLoginTimeout -2200 Network timeout, please try again later");

  // A listener without the password protocol: a password result is dropped.
  auto sms = std::make_shared<SmsOnly>();
  ASSERT_EQ(helper().SGNSmsAskCode("10000000000", sms), 0);
  ASSERT_TRUE(PumpUntil([&] { return logs_->has("OnSmsLoginFail, tag:0."); }));
  helper().showPicture("picture", Json::Value(Json::objectValue), 0);
  Settle();
  EXPECT_TRUE(logs_->appears("need OnPwdLoginNeedImgcode."));
  EXPECT_EQ(listener_->calls.size(), 1u);
}

}  // namespace
