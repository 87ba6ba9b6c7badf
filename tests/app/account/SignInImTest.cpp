// The sign-in with its IM hand-over against both loopback servers: the
// application server's account service issues the sign-in and the user
// signatures, each signature registered at the loopback IM access point,
// where the kit's own transport, login kit and core sign in. Also the
// sign-out from the IM kit and the rate-limited teacher notice.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/account/UserUtil.h"
#include "app/chat/GroupMgr.h"
#include "app/chat/IMMgr.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/UserConfig.h"
#include "app/money/MoneyMgr.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/Vossa/source/ZELGlobalConfig.h"
#include "imkit/Vossa/source/ZELManager.h"
#include "imkit/YORSDK/SGNSDKProxy.h"
#include "platform/Json.h"
#include "platform/LocalPushClient.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "testnet/appserver/AccountService.h"
#include "testnet/appserver/AppServer.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/app/core/AppClientTestSupport.h"
#include "tests/imkit/Vossa/source/VossaTestSupport.h"
#include "tests/imkit/YORSDK/YorWireTestSupport.h"

namespace signinimtest {

constexpr const char* kUid = "5001";
constexpr const char* kToken = "token-5001";
constexpr uint64_t kTinyId = 30001;
constexpr const char* kPhone = "13900000009";
constexpr const char* kTeacherA = "7001";
constexpr const char* kTeacherB = "7002";
constexpr const char* kSendCommand = "im_open_msg.msg_send";
constexpr const char* kStatusCommand = "im_open_status.stat_reg";

class SignInImTest : public yortest::WireTest {
 protected:
  void SetUp() override {
    yortest::WireTest::SetUp();
    // Wall time at the real time: the response cache dates its files by the
    // file system, and a file it takes for newer than the clock counts as
    // fresh.
    clock_->setWallTime(std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now()));
    vossatest::ResetKitAboveTransport();
    apptest::resetClient();
    std::string error;
    ASSERT_TRUE(appServer_.start(apptest::manualClockServerOptions(), &error)) << error;
    apptest::useAppServerAt("127.0.0.1:" + std::to_string(appServer_.port()));
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value("10"), "SAVE_SERVER_TYPE_KEY");
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value("en"), kUserLanguageKey);
    LangUtil::initUserLanguage();
    for (const char* api : {"base/bug/gather", "base/report/active", "base/report/device"}) {
      appServer_.setAnswer(std::string("/liveapi/") + api,
                           testnet::Answer::envelope(0, "", Json::Value(Json::objectValue)));
    }
    appServer_.setAnswer("/liveapi/superstudent/group/getList",
                         testnet::Answer::envelope(0, "", Json::Value(Json::arrayValue)));
    ASSERT_TRUE(service_.install(&error)) << error;
    seed(kUid, kToken, kTinyId, R"({"nickname": "Ann", "phone": "13900000009"})");
    seed(kTeacherA, "t-a", 40001, R"({"nickname": "Teacher A", "user_type": "2"})");
    seed(kTeacherB, "t-b", 40002, R"({"nickname": "Teacher B", "user_type": "2"})");
    ASSERT_TRUE(service_.addPhoneAccount(kUid, "86", kPhone, ""));
    // Each issued signature reaches the access point unless a test holds
    // some back.
    service_.setSignatureObserver([this](const testnet::LocalAccount& account, const std::string& sig) {
      if (heldBack_ > 0) {
        --heldBack_;
        return;
      }
      testnet::LocalAccount issued = account;
      issued.imUserSig = sig;
      testnet::LocalContent::registerImAccount(server, issued);
    });

    push_ = std::make_shared<plat::LocalPushClient>();
    plat::PushClient::setShared(push_);
    IMMgr::resetForTesting();
    GroupMgr::resetForTesting();
    LoginMgr::sharedInstance().resetForTesting();
    UserMgr::sharedInstance().resetForTesting();
    MoneyMgr::sharedInstance().resetForTesting();
    UserConfig::shareConfig().resetForTesting();
    SGNSDKProxy::setTicketSourceForTesting({});
    ZELGlobalConfig::sharedInstance().setEnableIM(true);
    ASSERT_EQ(ZELManager::sharedInstance().initSdk(static_cast<int32_t>(IMMgr::imAppId()), IMMgr::imAccountType()),
              0);
  }
  void TearDown() override {
    Settle();
    service_.setSignatureObserver(nullptr);
    vossatest::ResetKitAboveTransport();
    IMMgr::resetForTesting();
    GroupMgr::resetForTesting();
    LoginMgr::sharedInstance().resetForTesting();
    UserMgr::sharedInstance().resetForTesting();
    MoneyMgr::sharedInstance().resetForTesting();
    plat::PushClient::setShared(nullptr);
    LangUtil::resetForTesting();
    appServer_.stop();
    apptest::resetClient();
    yortest::WireTest::TearDown();
  }
  void seed(const std::string& uid, const std::string& token, uint64_t tinyId, const std::string& profile) {
    testnet::LocalAccount account;
    account.uid = uid;
    account.loginToken = token;
    account.imIdentifier = uid;
    account.imTinyId = tinyId;
    account.profile = *plat::json::parse(profile);
    std::string error;
    ASSERT_TRUE(testnet::LocalData(appServer_.store()).putAccount(account, &error)) << error;
    // Known to the access point (identifier and tiny id), no signature yet.
    testnet::ImAccountId id;
    id.accountType = IMMgr::imAccountType();
    id.appId = static_cast<uint32_t>(IMMgr::imAppId());
    id.identifier = uid;
    id.tinyid = tinyId;
    id.uin = tinyId;
    server.addAccount(id);
  }
  size_t countOf(const std::string& api) const {
    size_t n = 0;
    for (const auto& r : appServer_.recordedRequests()) n += r.path == "/liveapi/" + api ? 1 : 0;
    return n;
  }
  std::vector<std::string> reportsOf(const std::string& className, const std::string& part) const {
    std::vector<std::string> texts;
    for (const auto& r : appServer_.recordedRequests()) {
      if (r.path != "/liveapi/base/bug/gather") continue;
      const std::string text = r.field("text").value_or("");
      if (text.find("-页面：" + className + "-") != std::string::npos && text.find(part) != std::string::npos) {
        texts.push_back(text);
      }
    }
    return texts;
  }
  // Signs the seeded user in by SMS code; true once the IM login is done.
  bool phoneSignIn() {
    bool sent = false;
    LoginMgr::sharedInstance().sendLoginAuthCode(kPhone, "86", [&](const Json::Value&) { sent = true; }, nullptr);
    if (!PumpUntil([&] { return sent; })) return false;
    Json::Value params(Json::objectValue);
    params["phone"] = kPhone;
    params["auth_code"] = service_.lastAuthCode(testnet::AccountService::kLoginCode, "86", kPhone).value_or("");
    params["nation_code"] = "86";
    params["nationText"] = "中国";
    params["nationTextFanti"] = "中國";
    params["nationCode"] = "China";
    params["device_id"] = "DEV";
    LoginMgr::sharedInstance().login(params, [&](const Json::Value&) { completed_ = true; }, nullptr);
    return PumpUntil([] { return LoginMgr::sharedInstance().isSgnImStart(); });
  }
  size_t messagesTo(uint64_t tinyId) const {
    size_t n = 0;
    for (const auto& m : server.sentMessages()) n += m.command == kSendCommand && m.toTinyId == tinyId ? 1 : 0;
    return n;
  }

  testnet::AppServer appServer_;
  testnet::AccountService service_{appServer_};
  std::shared_ptr<plat::LocalPushClient> push_;
  int heldBack_ = 0;
  bool completed_ = false;
};

TEST_F(SignInImTest, APhoneSignInLoadsTheUserAndSignsTheImKitIn) {
  std::vector<std::string> posted;
  for (const char* name : {"10001", "10003", "10007"}) {
    plat::NotificationCenter::defaultCenter().addObserver(
        &posted, name, [&posted](const plat::Notification& n) { posted.push_back(n.name); });
  }
  MoneyMgr::addPendingPaypalId("PAYID-KEPT");
  ASSERT_TRUE(phoneSignIn());
  plat::NotificationCenter::defaultCenter().removeObserver(&posted);
  EXPECT_FALSE(completed_) << "a user with a nickname is finished by the load";
  EXPECT_EQ(posted, (std::vector<std::string>{"10007", "10001"}));

  const LoginUserModel record = LoginMgr::sharedInstance().getLoginUserInfo();
  const testnet::LocalAccount account = *testnet::LocalData(appServer_.store()).account(kUid);
  EXPECT_EQ(record.login_uid, kUid);
  EXPECT_EQ(record.login_token, account.loginToken);
  EXPECT_NE(record.login_token, kToken) << "the sign-in issued a new token";
  EXPECT_EQ(record.nickname, "Ann");
  EXPECT_EQ(record.phone, kPhone);
  EXPECT_EQ(record.sgn_usersin, account.imUserSig);
  EXPECT_EQ(LoginMgr::sharedInstance().getLoginLocalModel().areanumber, "86");
  const auto alias = push_->recorder().callsOf("setAlias");
  ASSERT_FALSE(alias.empty());
  EXPECT_EQ(alias[0].args["alias"].asString(), kUid);
  const Json::Value current = UserConfig::shareConfig().currentUser();
  EXPECT_EQ(current["id"].asString(), kUid);
  EXPECT_EQ(current["token"].asString(), account.imUserSig);
  EXPECT_EQ(current["name"].asString(), kUid);

  EXPECT_TRUE(ZELManager::sharedInstance().isLogin());
  EXPECT_EQ(ZELManager::sharedInstance().user()->tinyId, kTinyId);
  EXPECT_TRUE(DeviceMgr::sharedInstance().isReportTimerRunning());
  ASSERT_TRUE(UserMgr::sharedInstance().getUserInfoById(kUid));
  // The PayPal id kept before is verified at the sign-in.
  ASSERT_TRUE(PumpUntil([&] { return countOf("/bank/paypal/verify") == 1; }));
  for (const auto& r : appServer_.recordedRequests()) {
    if (r.path == "/liveapi//bank/paypal/verify") { EXPECT_EQ(r.field("paypal_id"), "PAYID-KEPT"); }
  }
  EXPECT_FALSE(LoginMgr::sharedInstance().isLogining());
  EXPECT_TRUE(LoginMgr::sharedInstance().isSgnImStart());
  EXPECT_TRUE(reportsOf("LoginMgr", "").empty());
}

TEST_F(SignInImTest, AnImLoginThatFailsTwiceIsReportedOnceWhenItSucceeds) {
  apptest::signIn(kUid, kToken);
  // The first two signatures never reach the access point.
  heldBack_ = 2;
  LoginMgr::sharedInstance().getSgnSigAndStartIM();
  for (size_t failures = 1; failures <= 2; ++failures) {
    ASSERT_TRUE(PumpUntil([&] { return reportsOf("IMMgr", "Login Failed").size() == failures; })) << failures;
    EXPECT_FALSE(LoginMgr::sharedInstance().isSgnImStart());
    EXPECT_EQ(countOf("account/login/getSgnSig"), failures);
    Advance(static_cast<int>(kSignInRetrySeconds) + 1);
  }
  ASSERT_TRUE(PumpUntil([] { return LoginMgr::sharedInstance().isSgnImStart(); }));
  EXPECT_EQ(countOf("account/login/getSgnSig"), 3u);
  ASSERT_TRUE(PumpUntil([&] { return !reportsOf("LoginMgr", "重新尝试登录成功").empty(); }));
  Settle();
  const auto reports = reportsOf("LoginMgr", "重新尝试登录成功");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("重新尝试登录成功 id:5001"), std::string::npos) << reports[0];
  EXPECT_TRUE(ZELManager::sharedInstance().isLogin());
}

TEST_F(SignInImTest, SigningOutPostsFirstThenSignsTheImKitOut) {
  ASSERT_TRUE(phoneSignIn());
  ASSERT_TRUE(ZELManager::sharedInstance().isLogin());
  const size_t statusBefore = ServerCount(kStatusCommand);
  std::vector<std::string> posted;
  plat::NotificationCenter::defaultCenter().addObserver(
      &posted, "10002", [&posted](const plat::Notification& n) { posted.push_back(n.name); });
  LoginMgr::sharedInstance().logout();
  plat::NotificationCenter::defaultCenter().removeObserver(&posted);
  EXPECT_EQ(posted, std::vector<std::string>{"10002"});
  EXPECT_FALSE(LoginMgr::sharedInstance().isSgnImStart());
  EXPECT_FALSE(ZELManager::sharedInstance().isLogin());
  EXPECT_EQ(LoginMgr::sharedInstance().getLoginUserInfo().phone, kPhone);
  EXPECT_FALSE(LoginMgr::sharedInstance().isLogin());
  // The kit takes its status off the access point.
  ASSERT_TRUE(PumpUntil([&] { return ServerCount(kStatusCommand) == statusBefore + 1; }));
  Settle();
  EXPECT_FALSE(IMMgr::sharedInstance().isLogin());
  EXPECT_TRUE(reportsOf("LoginMgr", "IM 退出失败").empty());
}

TEST_F(SignInImTest, TheTeacherNoticeGoesOncePerTargetInFiveMinutes) {
  ASSERT_TRUE(phoneSignIn());
  UserUtil::sharedInstance().sendMsg("call_offline_teacher_send_msg", kTeacherA);
  ASSERT_TRUE(PumpUntil([&] { return messagesTo(40001) == 1; }));
  UserUtil::sharedInstance().sendMsg("call_offline_teacher_send_msg", kTeacherA);
  UserUtil::sharedInstance().sendMsg("call_offline_teacher_send_msg", kTeacherB);
  ASSERT_TRUE(PumpUntil([&] { return messagesTo(40002) == 1; }));
  Settle();
  EXPECT_EQ(messagesTo(40001), 1u) << "the second notice within 300 s";
  // The time is kept per signed-in user and target.
  const Json::Value times = plat::UserDefaults::standardUserDefaults().objectForKey("USER_CALL_TEARCHER_TIME5001");
  ASSERT_TRUE(times.isObject());
  EXPECT_TRUE(times.isMember(kTeacherA));
  EXPECT_TRUE(times.isMember(kTeacherB));

  clock_->advanceSeconds(static_cast<double>(kTeacherNoticeIntervalSeconds) + 1);
  Settle();
  UserUtil::sharedInstance().sendMsg("call_offline_teacher_send_msg", kTeacherA);
  ASSERT_TRUE(PumpUntil([&] { return messagesTo(40001) == 2; }));
}

}  // namespace signinimtest
