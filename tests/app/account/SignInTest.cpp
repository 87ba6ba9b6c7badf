// Sign-in, registration, password reset, the user's information load and
// the sign-outs against the loopback application server's account service,
// on a manual clock. (The IM login itself, against the loopback access
// point, is in SignInImTest.cpp; here the IM kit is not started, so its
// login fails and waits 5 s before it tries again.)
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/account/LoginMgr.h"
#include "app/account/UserMgr.h"
#include "app/core/BQTabBarController.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/TipsUtil.h"
#include "app/core/UserConfig.h"
#include "app/money/MoneyMgr.h"
#include "app/money/ReceiptModel.h"
#include "app/ui/NSStringUtils.h"
#include "platform/ConsoleLog.h"
#include "platform/Json.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"
#include "tests/app/account/AccountTestSupport.h"

namespace signintest {

constexpr const char* kPhone = "13900000001";
constexpr const char* kNation = "86";

// The account notifications posted while it lives, in order.
class SignInNotices {
 public:
  SignInNotices() {
    for (const char* name : {"10001", "10002", "10003", "10006", "10007", kNotificationTabBarDidClick}) {
      plat::NotificationCenter::defaultCenter().addObserver(
          this, name, [this](const plat::Notification& n) { posted.push_back(n); });
    }
  }
  ~SignInNotices() { plat::NotificationCenter::defaultCenter().removeObserver(this); }
  SignInNotices(const SignInNotices&) = delete;
  SignInNotices& operator=(const SignInNotices&) = delete;
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& n : posted) out.push_back(n.name);
    return out;
  }
  std::vector<plat::Notification> posted;
};

class SignInTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    accounttest::AccountTest::SetUp();
    window_ = plat::ui::make<plat::ui::Window>(plat::ui::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
    MoneyMgr::sharedInstance().resetForTesting();
    UserConfig::shareConfig().resetForTesting();
    plat::UserDefaults::standardUserDefaults().setObject(Json::Value("en"), kUserLanguageKey);
    LangUtil::initUserLanguage();
  }
  void TearDown() override {
    MoneyMgr::sharedInstance().resetForTesting();
    UserConfig::shareConfig().resetForTesting();
    window_.reset();
    accounttest::AccountTest::TearDown();
  }
  // The text of the tip on the key window now, empty when none shows.
  std::string shownTip() const { return accounttest::shownTipOn(*window_); }
  std::string toastText() const { return accounttest::shownToastText(); }
  // Asks for an SMS code of `purpose` and answers the one the server recorded.
  std::string loginCode(const std::string& phone) {
    bool done = false;
    LoginMgr::sharedInstance().sendLoginAuthCode(phone, kNation, [&](const Json::Value&) { done = true; }, nullptr);
    EXPECT_TRUE(runUntil([&] { return done; }));
    return service_.lastAuthCode(testnet::AccountService::kLoginCode, kNation, phone).value_or("");
  }
  Json::Value phoneParams(const std::string& phone, const std::string& code) const {
    Json::Value params(Json::objectValue);
    params["phone"] = phone;
    params["auth_code"] = code;
    params["nation_code"] = kNation;
    params["nationText"] = "中国";
    params["nationTextFanti"] = "中國";
    params["nationCode"] = "China";
    params["device_id"] = "DEVICE-1";
    return params;
  }
  // Sends the phone sign-in and waits for its completion's envelope.
  Json::Value phoneSignIn(const Json::Value& params) {
    Json::Value envelope;
    bool done = false;
    LoginMgr::sharedInstance().login(
        params,
        [&](const Json::Value& e) {
          envelope = e;
          done = true;
        },
        nullptr);
    EXPECT_TRUE(runUntil([&] { return done; }));
    return envelope;
  }
  // Moves the clock past a 5-second retry and lets it run.
  void passRetry() {
    clock_->advanceSeconds(kSignInRetrySeconds + 0.1);
  }
  // Tries of a request: a closed connection is sent again by the HTTP
  // client at once, with the same time stamp, so tries are told apart by
  // "qrzt_ct" (the clock moves between them).
  size_t triesOf(const std::string& apiName) const {
    std::set<std::string> stamps;
    for (const auto& r : requestsTo("/liveapi/" + apiName)) stamps.insert(fieldOf(r, "qrzt_ct"));
    return stamps.size();
  }
  std::string storedToken(const std::string& uid) {
    return testnet::LocalData(server_.store()).account(uid).value_or(testnet::LocalAccount()).loginToken;
  }

  std::shared_ptr<plat::ui::Window> window_;
};

TEST_F(SignInTest, APhoneSignInWithoutANicknameStoresTheRecordsAndHandsTheEnvelopeBack) {
  // A phone seen for the first time (the server's empty nickname), and an
  // answer whose nickname is null.
  for (const bool nullNickname : {false, true}) {
    LoginMgr::sharedInstance().saveLoginUserInfo(LoginUserModel());
    SignInNotices notices;
    const std::string phone = nullNickname ? "13900000002" : kPhone;
    if (nullNickname) {
      Json::Value content(Json::objectValue);
      content["login_uid"] = 5001;
      content["login_token"] = "tok-null";
      content["nickname"] = Json::nullValue;
      server_.setAnswer("/liveapi/v2/account/login/submit", testnet::Answer::envelope(0, "", content));
    }
    const Json::Value envelope = phoneSignIn(phoneParams(phone, loginCode(phone)));
    ASSERT_EQ(envelope["code"].asInt(), 0) << nullNickname;
    settle();
    const LoginUserModel record = LoginMgr::sharedInstance().getLoginUserInfo();
    const std::string uid = envelope["content"]["login_uid"].isString()
                                ? envelope["content"]["login_uid"].asString()
                                : std::to_string(envelope["content"]["login_uid"].asInt64());
    EXPECT_EQ(record.login_uid, uid);
    EXPECT_EQ(record.login_token, nullNickname ? "tok-null" : storedToken(uid));
    EXPECT_EQ(record.nickname, "");
    EXPECT_EQ(record.phone, phone);
    const LocalModel region = LoginMgr::sharedInstance().getLoginLocalModel();
    EXPECT_EQ(region.code, "China");
    EXPECT_EQ(region.name, "中国");
    EXPECT_EQ(region.name_fanti, "中國");
    EXPECT_EQ(region.areanumber, kNation);
    EXPECT_TRUE(notices.names().empty());
    EXPECT_EQ(countOf("account/info/getBasic"), 0u);
  }
}

struct RefusedPhoneSignIn {
  const char* what;
  int wrongTries;          // wrong codes sent before the one that counts
  double waitSeconds;      // clock moved before it
  bool sendRightCode;
  int code;
};

TEST_F(SignInTest, RefusedPhoneSignInsPostTheRefusalAndStoreNothing) {
  const RefusedPhoneSignIn cases[] = {
      {"wrong code", 0, 0, false, testnet::AccountService::kWrongCode},
      {"expired code", 0, testnet::AccountService::kCodeLifetimeSeconds + 1, true,
       testnet::AccountService::kExpiredCode},
      {"code used up", testnet::AccountService::kCodeTries, 0, true, testnet::AccountService::kTooManyTries},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string phone = "1390000010" + std::to_string(n++);
    const std::string code = loginCode(phone);
    for (int i = 0; i < c.wrongTries; ++i) phoneSignIn(phoneParams(phone, "x"));
    clock_->advanceSeconds(c.waitSeconds);
    plat::ui::Toast::resetForTesting();
    SignInNotices notices;
    const Json::Value envelope = phoneSignIn(phoneParams(phone, c.sendRightCode ? code : "000000x"));
    EXPECT_EQ(envelope["code"].asInt(), c.code) << c.what;
    ASSERT_EQ(notices.names(), std::vector<std::string>{"10003"}) << c.what;
    EXPECT_EQ(notices.posted[0].userInfo["error"].asString(), "10001");
    EXPECT_FALSE(LoginMgr::sharedInstance().isLogin()) << c.what;
    EXPECT_EQ(toastText(), c.code == kSignInTooManyTriesCode
                               ? "Too many wrong codes, please request a new one"
                               : std::string())
        << c.what;
  }
}

TEST_F(SignInTest, APasswordSignInIsRefusedWithATipThenAcceptedWithTheRightDigest) {
  ASSERT_TRUE(service_.addPhoneAccount(accounttest::kUid, kNation, kPhone, NSStringUtils::secretRole("pass-123")));
  Json::Value params(Json::objectValue);
  params["phone"] = kPhone;
  params["nation_code"] = kNation;
  params["password"] = NSStringUtils::secretRole("pass-12");
  SignInNotices notices;
  bool refused = false;
  LoginMgr::sharedInstance().loginWithParams(params, [&](const Json::Value&) { refused = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return refused; }));
  EXPECT_EQ(notices.names(), std::vector<std::string>{"10003"});
  EXPECT_EQ(toastText(), "手机号或密码错误");
  EXPECT_FALSE(LoginMgr::sharedInstance().isLogin());

  params["password"] = NSStringUtils::secretRole("pass-123");
  LoginMgr::sharedInstance().loginWithParams(params, nullptr, nullptr);
  ASSERT_TRUE(runUntil([&] { return countOf("account/info/getBasic") == 1; }));
  EXPECT_EQ(LoginMgr::sharedInstance().getLoginId(), accounttest::kUid);
  EXPECT_EQ(LoginMgr::sharedInstance().getLoginUserInfo().login_token, storedToken(accounttest::kUid));
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/account/info/getBasic")[0], "target_uid"), accounttest::kUid);
}

TEST_F(SignInTest, TheLoadStoresTheUserStartsTheHandOverAndPostsInOrder) {
  signInAs(accounttest::kUid, accounttest::kToken);
  // Payments the server has not confirmed yet: the sign-in verifies them.
  MoneyMgr::addPendingPaypalId("PAYID-KEPT");
  ReceiptModel kept;
  kept.uid = accounttest::kUid;
  kept.transactionIdentifier = "T-KEPT";
  kept.receipt = "R-KEPT";
  Json::Value receipts(Json::objectValue);
  receipts["T-KEPT"] = kept.archive();
  plat::UserDefaults::standardUserDefaults().setObject(receipts, MoneyMgr::kAppleIdsKey);
  LoginMgr::sharedInstance().setIsFirst(true);
  SignInNotices notices;
  LoginMgr::sharedInstance().loadUserInfoFromServerAndStart();
  EXPECT_TRUE(LoginMgr::sharedInstance().isLogining());
  ASSERT_TRUE(runUntil([&] { return notices.posted.size() == 3; }));
  EXPECT_EQ(notices.names(), (std::vector<std::string>{"10007", "10001", kNotificationTabBarDidClick}));
  ASSERT_TRUE(notices.posted[2].object.as<int>());
  EXPECT_EQ(*notices.posted[2].object.as<int>(), 1);
  EXPECT_FALSE(LoginMgr::sharedInstance().isFirst());
  ASSERT_TRUE(runUntil([&] { return countOf("/bank/paypal/verify") == 1 && countOf("bank/applePay/verifyReceipt") == 1; }));
  EXPECT_EQ(fieldOf(requestsTo("/liveapi//bank/paypal/verify")[0], "paypal_id"), "PAYID-KEPT");
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/bank/applePay/verifyReceipt")[0], "en_receipt_data"), "R-KEPT");
  EXPECT_TRUE(DeviceMgr::sharedInstance().isReportTimerRunning());
  const LoginUserModel record = LoginMgr::sharedInstance().getLoginUserInfo();
  EXPECT_EQ(record.nickname, "Ann");
  EXPECT_EQ(record.city, "Hangzhou");
  EXPECT_EQ(record.login_uid, accounttest::kUid);
  EXPECT_EQ(record.login_token, accounttest::kToken);
  ASSERT_TRUE(UserMgr::sharedInstance().getUserInfoById(accounttest::kUid));
  EXPECT_EQ(UserMgr::sharedInstance().getUserInfoById(accounttest::kUid)->nickname, "Ann");
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/account/info/getBasic")[0], "target_uid"), accounttest::kUid);
  EXPECT_EQ(countOf("account/setting/get"), 1u);
  // The signature the server issued went to the AV settings and the record.
  ASSERT_TRUE(runUntil([] { return !LoginMgr::sharedInstance().getLoginUserInfo().sgn_usersin.empty(); }));
  const std::string sig = testnet::LocalData(server_.store()).account(accounttest::kUid)->imUserSig;
  EXPECT_EQ(LoginMgr::sharedInstance().getLoginUserInfo().sgn_usersin, sig);
  const Json::Value current = UserConfig::shareConfig().currentUser();
  EXPECT_EQ(current["id"].asString(), accounttest::kUid);
  EXPECT_EQ(current["token"].asString(), sig);
  EXPECT_EQ(current["name"].asString(), accounttest::kUid);
  // The IM kit is not started here: its login fails, so the hand-over is
  // still under way.
  EXPECT_TRUE(LoginMgr::sharedInstance().isLogining());
  EXPECT_FALSE(LoginMgr::sharedInstance().isSgnImStart());

  notices.posted.clear();
  LoginMgr::sharedInstance().loadUserInfoFromServerAndStart();
  ASSERT_TRUE(runUntil([&] { return notices.posted.size() == 2; }));
  settle();
  EXPECT_EQ(notices.names(), (std::vector<std::string>{"10007", "10001"}));
}

TEST_F(SignInTest, ARefusedLoadShowsATipAndStaysLoading) {
  signInAs(accounttest::kUid, accounttest::kToken);
  answer("account/info/getBasic", 7, Json::Value(Json::objectValue));
  SignInNotices notices;
  LoginMgr::sharedInstance().loadUserInfoFromServerAndStart();
  ASSERT_TRUE(runUntil([&] { return !shownTip().empty(); }));
  EXPECT_EQ(shownTip(), "Operation failed");
  passRetry();
  settle();
  EXPECT_EQ(countOf("account/info/getBasic"), 1u);
  EXPECT_TRUE(notices.names().empty());
  EXPECT_TRUE(LoginMgr::sharedInstance().isLogining());
  EXPECT_EQ(LoginMgr::sharedInstance().getLoginUserInfo().nickname, "");
  EXPECT_EQ(countOf("account/login/getSgnSig"), 0u);
}

TEST_F(SignInTest, WithoutNetworkTheLoadTriesAgainEveryFiveSeconds) {
  signInAs(accounttest::kUid, accounttest::kToken);
  server_.setAnswer("/liveapi/account/info/getBasic", testnet::Answer::closed());
  SignInNotices notices;
  LoginMgr::sharedInstance().loadUserInfoFromServerAndStart();
  const std::string httpError = "Network error, please try again later";
  for (size_t tries = 1; tries <= 2; ++tries) {
    ASSERT_TRUE(runUntil([&] { return triesOf("account/info/getBasic") == tries && !shownTip().empty(); }));
    EXPECT_EQ(shownTip(), httpError);
    clock_->advanceSeconds(kSignInRetrySeconds - 0.5);
    settle();
    EXPECT_EQ(triesOf("account/info/getBasic"), tries) << "too early";
    if (tries == 2) {
      // The server is back before the third try goes out: the try leaves as
      // soon as the clock passes the retry time, on the client's own thread.
      Json::Value content(Json::objectValue);
      content["nickname"] = "Ann";
      answer("account/info/getBasic", 0, content);
    }
    clock_->advanceSeconds(0.6);
  }
  ASSERT_TRUE(runUntil([&] { return notices.posted.size() == 2; }));
  EXPECT_EQ(triesOf("account/info/getBasic"), 3u);
  EXPECT_EQ(notices.names(), (std::vector<std::string>{"10007", "10001"}));
}

TEST_F(SignInTest, ARefusedSignatureStoresNothingAndIsAskedForAgain) {
  signInAs(accounttest::kUid, accounttest::kToken);
  server_.setAnswer("/liveapi/account/login/getSgnSig",
                    testnet::Answer::envelope(5, "no signature", Json::Value("not-a-signature")));
  LoginMgr::sharedInstance().getSgnSigAndStartIM();
  ASSERT_TRUE(runUntil([&] { return countOf("account/login/getSgnSig") == 1; }));
  ASSERT_TRUE(runUntil([&] {
    for (const auto& r : requestsTo("/liveapi/base/bug/gather")) {
      if (r.field("text").value_or("").find("服务器获取SgnSign 失败  err:no signature") != std::string::npos) return true;
    }
    return false;
  }));
  EXPECT_EQ(LoginMgr::sharedInstance().getLoginUserInfo().sgn_usersin, "");
  EXPECT_FALSE(UserConfig::shareConfig().currentUser().isMember("token"));
  passRetry();
  ASSERT_TRUE(runUntil([&] { return countOf("account/login/getSgnSig") == 2; }));
}

TEST_F(SignInTest, TheSignatureRequestWaitsForASignedInUser) {
  int calls = 0;
  LoginMgr::sharedInstance().getSgnSign([&](const Json::Value&) { ++calls; }, [&](const std::string&) { ++calls; });
  LoginMgr::sharedInstance().getSgnSigAndStartIM();
  settle();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(countOf("account/login/getSgnSig"), 0u);
}

TEST_F(SignInTest, SigningOutKeepsOnlyThePhoneAndDropsPendingRetries) {
  LoginUserModel record;
  record.login_uid = accounttest::kUid;
  record.login_token = accounttest::kToken;
  record.sgn_usersin = "sig";
  record.phone = kPhone;
  record.nickname = "Ann";
  LoginMgr::sharedInstance().saveLoginUserInfo(record);
  LoginMgr::sharedInstance().setIsStartZel(true);
  // Two retries wait: a refused signature and a load without network.
  server_.setAnswer("/liveapi/account/login/getSgnSig", testnet::Answer::envelope(5, "no", Json::Value()));
  server_.setAnswer("/liveapi/account/info/getBasic", testnet::Answer::closed());
  LoginMgr::sharedInstance().getSgnSigAndStartIM();
  LoginMgr::sharedInstance().loadUserInfoFromServerAndStart();
  ASSERT_TRUE(runUntil([&] { return countOf("account/login/getSgnSig") == 1 && triesOf("account/info/getBasic") == 1; }));
  settle();

  SignInNotices notices;
  LoginMgr::sharedInstance().logout();
  // Posted before the IM kit answers.
  EXPECT_EQ(notices.names(), std::vector<std::string>{"10002"});
  EXPECT_FALSE(LoginMgr::sharedInstance().isSgnImStart());
  const LoginUserModel kept = LoginMgr::sharedInstance().getLoginUserInfo();
  EXPECT_EQ(kept.phone, kPhone);
  EXPECT_EQ(kept.login_uid, "");
  EXPECT_EQ(kept.login_token, "");
  EXPECT_EQ(kept.sgn_usersin, "");
  EXPECT_EQ(kept.nickname, "");
  EXPECT_FALSE(LoginMgr::sharedInstance().isLogin());

  passRetry();
  settle();
  passRetry();
  settle();
  EXPECT_EQ(countOf("account/login/getSgnSig"), 1u);
  EXPECT_EQ(triesOf("account/info/getBasic"), 1u);
}

TEST_F(SignInTest, TheServerSignOutAcceptedRefusedOrUnreachable) {
  // Accepted: offline, signed out, the token ended on the server.
  signInAs(accounttest::kUid, accounttest::kToken);
  DeviceMgr::sharedInstance().setIsOnline(true);
  {
    SignInNotices notices;
    Json::Value envelope;
    LoginMgr::sharedInstance().logoutWithcompletionBlock([&](const Json::Value& e) { envelope = e; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return envelope.isObject(); }));
    EXPECT_EQ(envelope["code"].asInt(), 0);
    EXPECT_EQ(notices.names(), std::vector<std::string>{"10002"});
    EXPECT_FALSE(DeviceMgr::sharedInstance().isOnline());
    EXPECT_FALSE(LoginMgr::sharedInstance().isLogin());
    EXPECT_EQ(storedToken(accounttest::kUid), "");
  }
  // Refused: signed out all the same, then "10006"; no completion.
  seed(accounttest::kUid, accounttest::kToken, R"({"nickname": "Ann"})");
  signInAs(accounttest::kUid, accounttest::kToken);
  answer("account/login/logout", 9, Json::Value());
  {
    SignInNotices notices;
    bool completed = false;
    LoginMgr::sharedInstance().logoutWithcompletionBlock([&](const Json::Value&) { completed = true; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return notices.posted.size() == 2; }));
    settle();
    EXPECT_EQ(notices.names(), (std::vector<std::string>{"10002", "10006"}));
    EXPECT_EQ(notices.posted[1].userInfo["error"].asString(), "10001");
    EXPECT_FALSE(completed);
    EXPECT_FALSE(LoginMgr::sharedInstance().isLogin());
  }
  // Unreachable: the failure hears it and the user stays signed in.
  signInAs(accounttest::kUid, accounttest::kToken);
  server_.setAnswer("/liveapi/account/login/logout", testnet::Answer::closed());
  {
    SignInNotices notices;
    bool failed = false;
    LoginMgr::sharedInstance().logoutWithcompletionBlock(nullptr, [&](const std::string&) { failed = true; });
    ASSERT_TRUE(runUntil([&] { return failed; }));
    EXPECT_TRUE(notices.names().empty());
    EXPECT_TRUE(LoginMgr::sharedInstance().isLogin());
  }
}

TEST_F(SignInTest, TheGuestKeyDigestMatchesItsVector) {
  Json::Value params(Json::objectValue);
  params["guest_key"] = "787654321";
  params["open_id"] = "oW1x";
  params["platform_type"] = "2";
  params["device_id"] = "ABCD-1234";
  params["access_token"] = "not part of it";
  EXPECT_EQ(LoginMgr::getThreePartyMD5(params), "e76800954eb1361cde3e1ace1f6a8962");
  // 2026-01-01 00:00:00.6 UTC is 788918400.6 s after 2001-01-01: rounded.
  clock_->setWallTime(plat::WallTime(std::chrono::milliseconds(1767225600600)));
  EXPECT_EQ(LoginMgr::guestKey(), "788918401");
}

struct OutsideCase {
  int type;
  const char* unionId;       // expected "union_id", null when absent
  const char* verifiedType;  // expected "verified_type", null when absent
};

TEST_F(SignInTest, OutsideSignInsSendTheirPlatformsFieldsAndAKeyTokenTheServerAccepts) {
  const OutsideCase cases[] = {
      {kPlatformWeibo, nullptr, "1"},
      {kPlatformWeChat, "un-7", nullptr},
      {kPlatformQQ, nullptr, nullptr},
      {kPlatformFacebook, nullptr, nullptr},
  };
  Json::Value info(Json::objectValue);
  info["open_id"] = "open-9";
  info["access_token"] = "acc-secret";
  info["union_id"] = "un-7";
  info["verified"] = "1";
  info["nickname"] = "Zed";
  for (const auto& c : cases) {
    plat::ConsoleLog::Capture capture;
    Json::Value envelope;
    LoginMgr::sharedInstance().loginWithType(c.type, info, [&](const Json::Value& e) { envelope = e; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return envelope.isObject(); }));
    // Not linked yet: the server knows no account for it.
    EXPECT_EQ(envelope["code"].asInt(), testnet::AccountService::kNoSuchOutsideAccount) << c.type;
    const auto sent = requestsTo("/liveapi/v2/account/login/otherSubmit").back();
    EXPECT_EQ(fieldOf(sent, "platform_type"), std::to_string(c.type));
    EXPECT_EQ(fieldOf(sent, "open_id"), "open-9");
    EXPECT_EQ(fieldOf(sent, "access_token"), "acc-secret");
    EXPECT_EQ(fieldOf(sent, "device_id"), DeviceMgr::sharedInstance().getADID());
    EXPECT_EQ(fieldOf(sent, "union_id"), c.unionId ? c.unionId : "<missing>") << c.type;
    EXPECT_EQ(fieldOf(sent, "verified_type"), c.verifiedType ? c.verifiedType : "<missing>") << c.type;
    EXPECT_EQ(fieldOf(sent, "verified"), "<missing>");
    EXPECT_EQ(fieldOf(sent, "nickname"), "<missing>");
    const double sinceReference = clock_->unixSeconds() - 978307200.0;
    EXPECT_EQ(fieldOf(sent, "guest_key"), std::to_string(std::llround(sinceReference)));
    const std::string keyToken = fieldOf(sent, "key_token");
    ASSERT_EQ(keyToken.size(), 32u);
    for (const std::string& line : capture.lines()) {
      EXPECT_EQ(line.find(keyToken), std::string::npos) << line;
      EXPECT_EQ(line.find("acc-secret"), std::string::npos) << line;
    }
  }
  ASSERT_TRUE(service_.linkOutsideAccount(kPlatformWeChat, "open-9", accounttest::kUid));
  Json::Value envelope;
  LoginMgr::sharedInstance().loginWithType(kPlatformWeChat, info, [&](const Json::Value& e) { envelope = e; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return envelope.isObject(); }));
  EXPECT_EQ(envelope["code"].asInt(), 0);
  EXPECT_EQ(LoginMgr::sharedInstance().getLoginId(), accounttest::kUid);
  ASSERT_TRUE(runUntil([&] { return countOf("account/info/getBasic") == 1; }));
}

TEST_F(SignInTest, TheServerRefusesAKeyTokenOverOtherFieldsOrAStaleGuestKey) {
  ASSERT_TRUE(service_.linkOutsideAccount(kPlatformQQ, "open-3", accounttest::kUid));
  struct Tamper {
    const char* what;
    double guestKeyShift;
    const char* signedDeviceId;
    int code;
  };
  const Tamper cases[] = {
      {"as sent", 0, "DEV-1", 0},
      {"digest over another device", 0, "DEV-2", testnet::AccountService::kOutsideAuthFailed},
      {"guest key an hour old", -3600, "DEV-1", testnet::AccountService::kOutsideAuthFailed},
  };
  for (const auto& c : cases) {
    Json::Value params(Json::objectValue);
    params["open_id"] = "open-3";
    params["platform_type"] = "3";
    params["device_id"] = c.signedDeviceId;
    params["guest_key"] = std::to_string(std::llround(clock_->unixSeconds() - 978307200.0 + c.guestKeyShift));
    params["key_token"] = LoginMgr::getThreePartyMD5(params);
    params["device_id"] = "DEV-1";
    Json::Value envelope;
    LoginMgr::sharedInstance().queryApiName("v2/account/login/otherSubmit", &params, 0, 0,
                                            [&](const Json::Value& e) { envelope = e; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return envelope.isObject(); }));
    EXPECT_EQ(envelope["code"].asInt(), c.code) << c.what;
  }
}

TEST_F(SignInTest, PasswordResetHandsOnWhatEachRequestPromises) {
  ASSERT_TRUE(service_.addPhoneAccount(accounttest::kUid, kNation, kPhone, NSStringUtils::secretRole("old-pass")));
  // An unknown phone: the whole envelope; no server: the error text.
  Json::Value refusal;
  LoginMgr::sharedInstance().getFindPwdAuth("13911112222", kNation, nullptr, [&](const Json::Value& e) { refusal = e; });
  ASSERT_TRUE(runUntil([&] { return !refusal.isNull(); }));
  ASSERT_TRUE(refusal.isObject());
  EXPECT_EQ(refusal["code"].asInt(), 1001);
  EXPECT_EQ(refusal["msg"].asString(), "no such user");

  Json::Value content;
  LoginMgr::sharedInstance().getFindPwdAuth(kPhone, kNation, [&](const Json::Value& c) { content = c; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return content.isObject(); }));
  const std::string code = service_.lastAuthCode(testnet::AccountService::kResetCode, kNation, kPhone).value_or("");
  ASSERT_FALSE(code.empty());

  std::string failure;
  LoginMgr::sharedInstance().checkAuth(kPhone, kNation, "bad", nullptr, [&](const std::string& e) { failure = e; });
  ASSERT_TRUE(runUntil([&] { return !failure.empty(); }));
  EXPECT_EQ(failure, "code refused");

  plat::ui::Toast::resetForTesting();
  failure.clear();
  LoginMgr::sharedInstance().setNewPwd(kPhone, kNation, "bad", "new-pass", nullptr,
                                       [&](const std::string& e) { failure = e; });
  ASSERT_TRUE(runUntil([&] { return !failure.empty(); }));
  EXPECT_EQ(failure, "code refused");
  EXPECT_EQ(toastText(), "验证码超时");

  bool changed = false;
  LoginMgr::sharedInstance().setNewPwd(kPhone, kNation, code, "new-pass", [&](const Json::Value&) { changed = true; },
                                       nullptr);
  ASSERT_TRUE(runUntil([&] { return changed; }));
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/account/login/setNewPassword").back(), "password"),
            NSStringUtils::secretRole("new-pass"));
  Json::Value params(Json::objectValue);
  params["phone"] = kPhone;
  params["password"] = NSStringUtils::secretRole("new-pass");
  LoginMgr::sharedInstance().loginWithParams(params, nullptr, nullptr);
  ASSERT_TRUE(runUntil([] { return LoginMgr::sharedInstance().isLogin(); }));

  server_.setAnswer("/liveapi/account/login/sendRetrievePasswordAuthCode", testnet::Answer::closed());
  refusal = Json::Value();
  LoginMgr::sharedInstance().getFindPwdAuth(kPhone, kNation, nullptr, [&](const Json::Value& e) { refusal = e; });
  ASSERT_TRUE(runUntil([&] { return !refusal.isNull(); }));
  EXPECT_TRUE(refusal.isString());
}

TEST_F(SignInTest, PhoneRegistrationSignsTheNewAccountIn) {
  const std::string phone = "13922223333";
  Json::Value content;
  LoginMgr::sharedInstance().getCodeWithPhone(phone, kNation, [&](const Json::Value& c) { content = c; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return !content.isNull(); }));
  // A second code within the minute is refused with its "msg".
  std::string failure;
  LoginMgr::sharedInstance().getCodeWithPhone(phone, kNation, nullptr, [&](const std::string& e) { failure = e; });
  ASSERT_TRUE(runUntil([&] { return !failure.empty(); }));
  EXPECT_EQ(failure, "too many codes");

  const std::string code = service_.lastAuthCode(testnet::AccountService::kRegisterCode, kNation, phone).value_or("");
  Json::Value params(Json::objectValue);
  params["phone"] = phone;
  params["nation_code"] = kNation;
  params["password"] = NSStringUtils::secretRole("secret-1");
  // A wrong code with a picture reaches the failure ("msg").
  params["auth_code"] = "bad";
  failure.clear();
  auto picture = plat::ui::Image::imageNamed("head");
  ASSERT_TRUE(picture);
  LoginMgr::sharedInstance().registerWithParams(params, picture, nullptr, [&](const std::string& e) { failure = e; });
  ASSERT_TRUE(runUntil([&] { return !failure.empty(); }));
  EXPECT_EQ(failure, "code refused");
  EXPECT_FALSE(LoginMgr::sharedInstance().isLogin());

  params["auth_code"] = code;
  Json::Value envelope;
  LoginMgr::sharedInstance().registerWithParams(params, picture, [&](const Json::Value& e) { envelope = e; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return envelope.isObject(); }));
  EXPECT_EQ(envelope["code"].asInt(), 0);
  EXPECT_TRUE(LoginMgr::sharedInstance().isLogin());
  const auto sent = requestsTo("/liveapi/account/register/submit").back();
  ASSERT_EQ(sent.files.size(), 2u);
  const std::string avatar = fieldOf(sent, "avatar");
  EXPECT_EQ(sent.files[0].fileName, avatar);
  EXPECT_NE(avatar.find(".jpg"), std::string::npos) << avatar;
  // The load starts once the language has been sent.
  ASSERT_TRUE(runUntil([&] { return countOf("account/info/getBasic") == 1; }));
  ASSERT_EQ(countOf("account/setting/set"), 1u);
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/account/setting/set")[0], "language"), "en");
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/account/info/getBasic")[0], "target_uid"),
            LoginMgr::sharedInstance().getLoginId());
}

TEST_F(SignInTest, OutsideRegistrationStoresCachesAndLeavesTheLoadToTheCaller) {
  Json::Value info(Json::objectValue);
  info["open_id"] = "wx-1";
  info["nickname"] = "Zed";
  info["gender"] = "1";
  info["access_token"] = "acc";
  info["union_id"] = "un-1";
  auto picture = plat::ui::Image::imageNamed("head");
  Json::Value heard = Json::Value("unset");
  LoginMgr::sharedInstance().registerWithType(kPlatformWeChat, info, picture, [&](const Json::Value& e) { heard = e; },
                                              nullptr);
  ASSERT_TRUE(runUntil([&] { return !heard.isString(); }));
  // The completion hears the language request's reply.
  ASSERT_TRUE(heard.isObject());
  EXPECT_EQ(heard["code"].asInt(), 0);
  ASSERT_EQ(countOf("account/setting/set"), 1u);
  EXPECT_EQ(fieldOf(requestsTo("/liveapi/account/setting/set")[0], "language"), "en");
  const LoginUserModel record = LoginMgr::sharedInstance().getLoginUserInfo();
  EXPECT_EQ(record.nickname, "Zed");
  ASSERT_FALSE(record.login_uid.empty());
  EXPECT_EQ(record.login_token, storedToken(record.login_uid));
  ASSERT_TRUE(UserMgr::sharedInstance().getUserInfoById(record.login_uid));
  EXPECT_EQ(UserMgr::sharedInstance().getUserInfoById(record.login_uid)->nickname, "Zed");
  const auto sent = requestsTo("/liveapi/v2/account/login/otherRegister").back();
  EXPECT_EQ(fieldOf(sent, "union_id"), "un-1");
  EXPECT_EQ(fieldOf(sent, "platform_type"), "2");
  settle();
  EXPECT_EQ(countOf("account/info/getBasic"), 0u);

  // The same outside account again is refused: the failure hears "msg".
  std::string failure;
  LoginMgr::sharedInstance().registerWithType(kPlatformWeChat, info, picture, nullptr,
                                              [&](const std::string& e) { failure = e; });
  ASSERT_TRUE(runUntil([&] { return !failure.empty(); }));
  EXPECT_EQ(failure, "outside account already registered");
}

}  // namespace signintest

namespace signintest {

TEST_F(SignInTest, TheServerChecksPhonesRefusesBlockedAccountsAndEndsTokens) {
  ASSERT_TRUE(service_.addPhoneAccount(accounttest::kUid, kNation, kPhone, NSStringUtils::secretRole("pw")));
  struct PhoneCase {
    const char* phone;
    int code;
    int content;
  } phones[] = {{"12ab", testnet::AccountService::kPhoneFormat, -1}, {kPhone, 0, 1}, {"13977776666", 0, 0}};
  for (const auto& c : phones) {
    Json::Value envelope;
    LoginMgr::sharedInstance().ifRegisterWith(c.phone, kNation, [&](const Json::Value& e) { envelope = e; }, nullptr);
    ASSERT_TRUE(runUntil([&] { return envelope.isObject(); }));
    EXPECT_EQ(envelope["code"].asInt(), c.code) << c.phone;
    if (c.content >= 0) {
      EXPECT_EQ(envelope["content"].asInt(), c.content) << c.phone;
    }
  }

  ASSERT_TRUE(service_.setBlocked(accounttest::kUid, true));
  Json::Value params(Json::objectValue);
  params["phone"] = kPhone;
  params["password"] = NSStringUtils::secretRole("pw");
  Json::Value envelope;
  LoginMgr::sharedInstance().loginWithParams(params, [&](const Json::Value& e) { envelope = e; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return envelope.isObject(); }));
  EXPECT_EQ(envelope["code"].asInt(), testnet::AccountService::kBlocked);
  EXPECT_FALSE(LoginMgr::sharedInstance().isLogin());

  // After the server's sign-out the old token is refused (208), which
  // signs the user out here too.
  ASSERT_TRUE(service_.setBlocked(accounttest::kUid, false));
  signInAs(accounttest::kUid, accounttest::kToken);
  bool out = false;
  LoginMgr::sharedInstance().logoutWithcompletionBlock([&](const Json::Value&) { out = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return out; }));
  signInAs(accounttest::kUid, accounttest::kToken);
  int heard = 0;
  LoginMgr::sharedInstance().getSgnSign([&](const Json::Value&) { ++heard; }, [&](const std::string&) { ++heard; });
  ASSERT_TRUE(runUntil([] { return !LoginMgr::sharedInstance().isLogin(); }));
  settle();
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(testnet::LocalData(server_.store()).account(accounttest::kUid)->imUserSig, "");
}

}  // namespace signintest

namespace signintest {

TEST_F(SignInTest, RepliesForAUserWhoSignedOutSinceAreDropped) {
  signInAs(accounttest::kUid, accounttest::kToken);
  Json::Value content(Json::objectValue);
  content["nickname"] = "Ann";
  auto slowBasic = testnet::Answer::envelope(0, "", content);
  slowBasic.delay = std::chrono::milliseconds(300);
  server_.setAnswer("/liveapi/account/info/getBasic", slowBasic);
  auto slowSig = testnet::Answer::envelope(0, "", Json::Value("late-signature"));
  slowSig.delay = std::chrono::milliseconds(300);
  server_.setAnswer("/liveapi/account/login/getSgnSig", slowSig);
  LoginMgr::sharedInstance().loadUserInfoFromServerAndStart();
  LoginMgr::sharedInstance().getSgnSigAndStartIM();
  ASSERT_TRUE(runUntil([&] { return countOf("account/info/getBasic") == 1 && countOf("account/login/getSgnSig") == 1; }));
  SignInNotices notices;
  LoginMgr::sharedInstance().logout();
  // Both answers arrive after the sign-out.
  ASSERT_TRUE(runUntil([&] {
    const auto basic = requestsTo("/liveapi/account/info/getBasic");
    const auto sig = requestsTo("/liveapi/account/login/getSgnSig");
    return basic.size() == 1 && basic[0].status == 200 && sig.size() == 1 && sig[0].status == 200;
  }));
  settle();
  EXPECT_EQ(notices.names(), std::vector<std::string>{"10002"});
  const LoginUserModel record = LoginMgr::sharedInstance().getLoginUserInfo();
  EXPECT_EQ(record.nickname, "");
  EXPECT_EQ(record.sgn_usersin, "");
  EXPECT_FALSE(UserConfig::shareConfig().currentUser().isMember("token"));
  EXPECT_FALSE(LoginMgr::sharedInstance().isLogin());
}

}  // namespace signintest
