// The kit's sign-in screen against the loopback access point: the toolbar
// the host's offers leave, the SMS steps and their states, the countdown
// on the manual clock, refusals and failures, and the guest sign-in.
#include <gtest/gtest.h>

#include "SGNUITestSupport.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "nalvo64_login.pb.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUILoginSetting.h"
#include "platform/LocalQQKit.h"
#include "platform/LocalWeChatKit.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"

namespace {

constexpr const char* kLoginScreenPhone = "13800000000";
constexpr const char* kLoginScreenAccount = "86-13800000000";

class SGNUILoginScreen : public sgnuitest::ScreenTest {
 protected:
  void SetUp() override {
    sgnuitest::ScreenTest::SetUp();
    AddAccount("carol", kLoginScreenAccount, 30003);
    server.setSmsCode(kLoginScreenAccount, "123456");
    server.setSmsIntervals(60, 119);
  }
  // Asks for the code of the phone and waits for it to be sent.
  void CodeSent(const std::shared_ptr<SGNUILoginViewController>& login) {
    Type(login->usernameField(), kLoginScreenPhone);
    Tap(login->sendSMSButton());
    EXPECT_EQ(login->state(), 2);
    EXPECT_FALSE(login->sendSMSButton()->isEnabled());
    ASSERT_TRUE(PumpUntil([&] { return login->state() == 3; }));
  }
  // From a sent code to state 6, the code's check answered as usual and
  // the sign-in after it as the fault says.
  void VerifiedWithSignIn(const std::shared_ptr<SGNUILoginViewController>& login,
                          testnet::Fault fault) {
    CodeSent(login);
    TakeAlerts();
    Type(login->verifyCodeField(), "123456");
    fault.command = "nalvo64.login";
    fault.skip = 1;
    fault.times = 0;
    server.addFault(fault);
    Tap(login->loginButton());
    EXPECT_EQ(login->state(), 5);
    ASSERT_TRUE(PumpUntil([&] { return login->state() == 6; }));
  }
};

TEST_F(SGNUILoginScreen, TheToolbarKeepsWhatTheHostOffers) {
  struct Case {
    bool qq;
    const char* wx;
    bool guest;
    bool hidden;
    std::vector<int64_t> tags;  // the sign-in items left, in order
    size_t items;
  };
  const Case table[] = {
      {false, "", false, true, {}, 0},
      {false, "", true, false, {3}, 2},
      {true, "", false, false, {1}, 4},
      {false, "snsapi_userinfo", true, false, {2, 3}, 6},
      {true, "snsapi_userinfo", true, false, {1, 2, 3}, 10},
  };
  for (const Case& c : table) {
    SGNUILoginSetting setting;
    auto qq = std::make_shared<plat::LocalQQAuthorization>();
    if (c.qq) setting.setOpenQQ(qq);
    setting.setWxScope(c.wx);
    setting.setEnableGuest(c.guest);
    auto login = Present([&](SGNUILoginViewController& s) { s.applySetting(setting); });
    auto bar = login->toolbar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->isHidden(), c.hidden) << c.tags.size();
    if (!c.hidden) {
      EXPECT_EQ(bar->items().size(), c.items);
      std::vector<int64_t> tags;
      for (const auto& item : bar->items())
        if (item->tag() != 0) tags.push_back(item->tag());
      EXPECT_EQ(tags, c.tags);
    }
    // The screen took the QQ object's session over.
    EXPECT_EQ(qq->sessionDelegate() != nullptr, c.qq);
    host_->dismissViewControllerAnimated(false);
    Settle();
  }
}

TEST_F(SGNUILoginScreen, TheSameNumberAsksAgainAndAChangedDigitAsksAFirstCode) {
  auto login = Present();
  CodeSent(login);
  EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"发送短信成功|1分钟后过期"});
  EXPECT_TRUE(login->loginButton()->isEnabled());
  EXPECT_EQ(login->curCountry(), "86");
  EXPECT_EQ(login->curPhone(), kLoginScreenPhone);
  Advance(60);
  ASSERT_TRUE(login->sendSMSButton()->isEnabled());

  const size_t sent = server.sentSmsCodes().size();
  Tap(login->sendSMSButton());
  EXPECT_EQ(login->state(), 4) << "the same number asks again";
  ASSERT_TRUE(PumpUntil([&] { return login->state() == 3; }));
  EXPECT_EQ(server.sentSmsCodes().size(), sent + 1);
  EXPECT_EQ(server.loginRequests().back().step, uint32_t(nalvo64::login::STEP_SMS_REASK));
  TakeAlerts();

  Advance(60);
  Type(login->usernameField(), "13800000001");
  Tap(login->sendSMSButton());
  EXPECT_EQ(login->state(), 2) << "a changed digit asks a first code";
  EXPECT_EQ(login->curPhone(), "13800000001");
  // No account has that phone: the failure returns to state 1.
  ASSERT_TRUE(PumpUntil([&] { return login->state() == 1; }));
  EXPECT_EQ(server.loginRequests().back().account, "86-13800000001");
  EXPECT_EQ(server.loginRequests().back().step, uint32_t(nalvo64::login::STEP_SMS_ASK));
  EXPECT_TRUE(login->sendSMSButton()->isEnabled());
}

TEST_F(SGNUILoginScreen, TheCountdownCountsOnTheButtonAndEndsAtItsTime) {
  auto login = Present();
  auto send = login->sendSMSButton();
  // The access point asks for 60 s before the next code.
  CodeSent(login);
  EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"发送短信成功|1分钟后过期"});
  EXPECT_EQ(login->state(), 3);
  ASSERT_FALSE(send->isEnabled());
  for (int left = 59; left >= 1; --left) {
    Advance(1);
    EXPECT_EQ(send->titleForState(plat::ui::kControlStateDisabled).value_or(""),
              std::to_string(left));
    EXPECT_FALSE(send->isEnabled()) << left;
  }
  Advance(1);
  EXPECT_TRUE(send->isEnabled());
  EXPECT_FALSE(login->countingDown());
  // The normal title is back once the button is enabled.
  EXPECT_EQ(send->currentTitle(), "获取验证码");
}

TEST_F(SGNUILoginScreen, EmptyFieldsAndRefusedCallsAreCaughtOnTheScreen) {
  auto login = Present();
  Tap(login->sendSMSButton());
  EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"|请输入手机号"});
  EXPECT_EQ(login->state(), 1);
  EXPECT_TRUE(server.loginRequests().empty());

  // Another operation is in flight: the kit refuses at once.
  helper().setOperationForTesting(SGNHelper::kOpExchangeTicket);
  Type(login->usernameField(), kLoginScreenPhone);
  Tap(login->sendSMSButton());
  EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"内部错误|-2201"});
  EXPECT_EQ(login->state(), 1);
  EXPECT_TRUE(login->sendSMSButton()->isEnabled());

  login->loginButton()->setEnabled(true);
  Tap(login->loginButton());
  EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"|请输入验证码"});
  Type(login->verifyCodeField(), "123456");
  Tap(login->loginButton());
  EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"内部错误|-2201"});
  EXPECT_EQ(login->state(), 3);
  EXPECT_FALSE(login->loginButton()->isEnabled());
}

TEST_F(SGNUILoginScreen, AFailedSignInAfterAVerifiedCodeReturnsToStateOne) {
  auto login = Present();
  // The sign-in after the code stays unanswered; the kit then reports
  // the service's refusal.
  testnet::Fault silent;
  silent.kind = testnet::FaultKind::DropReply;
  VerifiedWithSignIn(login, silent);
  SGNErrInfo error;
  error.dwErrorCode = 1;
  error.sErrorTitle = "登录失败";
  error.sErrorMsg = "wrong password";
  error.sExtraMsg = "extra";
  logs_->clear();
  login->OnSmsLoginFail(error);
  EXPECT_EQ(login->state(), 1);
  EXPECT_TRUE(login->loginButton()->isEnabled());
  EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"登录失败|wrong password"});
  EXPECT_TRUE(logs_->appears("OnSmsLoginFail:1 extra"));
  EXPECT_TRUE(listener_->calls.empty());
  EXPECT_FALSE(Dismissed());
}

TEST_F(SGNUILoginScreen, ATimedOutSignInAfterAVerifiedCodeReturnsToStateThree) {
  auto login = Present();
  helper().setTimeOut(3000);
  testnet::Fault silent;
  silent.kind = testnet::FaultKind::DropReply;
  VerifiedWithSignIn(login, silent);
  // The kit arms the request's time-out on its own threads once the request
  // is on its way, which a loaded machine may do after some manual seconds:
  // the seconds go on until the time-out has come back to the screen.
  ASSERT_TRUE(PumpUntil([&] {
    if (login->state() != 6) return true;
    Advance(1);
    return false;
  }));
  EXPECT_EQ(login->state(), 3);
  EXPECT_TRUE(login->loginButton()->isEnabled());
  EXPECT_TRUE(listener_->calls.empty());
}

TEST_F(SGNUILoginScreen, FailuresInStatesWithoutARequestChangeNothing) {
  auto login = Present();
  SGNErrInfo error;
  error.dwErrorCode = 9;
  error.sErrorTitle = "title";
  error.sErrorMsg = "message";
  logs_->clear();
  login->OnSmsLoginFail(error);
  EXPECT_EQ(login->state(), 1);
  EXPECT_TRUE(logs_->appears("timeout callback invalid state:1"));
  EXPECT_TRUE(logs_->appears("OnSmsLoginFail:9 "));
  EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"title|message"});
}

TEST_F(SGNUILoginScreen, AStoredGuestWithValidTicketsIsReportedWithoutARequest) {
  auto login = Present([](SGNUILoginViewController& s) { s.setEnableGuest(true); });
  // A first guest sign-in registers and signs in.
  login->GuestLogin();
  EXPECT_FALSE(login->guestLoginButton()->isEnabled());
  ASSERT_TRUE(PumpUntil([&] { return !listener_->calls.empty(); }));
  ASSERT_EQ(listener_->calls.size(), 1u);
  const std::string first = listener_->calls[0];
  ASSERT_EQ(first.rfind("ok guest", 0), 0u) << first;
  Advance(1);
  EXPECT_TRUE(Dismissed());

  // The next flow finds it with valid tickets and asks nothing.
  const size_t transfers = server.transferRecords().size();
  const size_t signIns = server.loginRequests().size();
  auto again = Present([](SGNUILoginViewController& s) { s.setEnableGuest(true); });
  again->GuestLogin();
  ASSERT_EQ(listener_->calls.size(), 2u);
  EXPECT_EQ(listener_->calls[1], first);
  Settle();
  EXPECT_EQ(server.transferRecords().size(), transfers);
  EXPECT_EQ(server.loginRequests().size(), signIns);
  Advance(1);
  EXPECT_TRUE(Dismissed());
}

TEST_F(SGNUILoginScreen, AFailedGuestSignInEnablesTheButtonAgain) {
  auto login = Present([](SGNUILoginViewController& s) { s.setEnableGuest(true); });
  helper().setOperationForTesting(SGNHelper::kOpExchangeTicket);
  login->GuestLogin();
  // Refused at once: the result is not looked at; the button stays off.
  EXPECT_FALSE(login->guestLoginButton()->isEnabled());
  SGNErrInfo error;
  error.dwErrorCode = -2002;
  error.sErrorTitle = "guest";
  error.sErrorMsg = "no guest";
  login->OnGuestLoginFail(error);
  EXPECT_TRUE(login->guestLoginButton()->isEnabled());
  EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"guest|no guest"});
}

TEST_F(SGNUILoginScreen, BackAndTheOutsideClientsReportToTheHost) {
  auto qq = std::make_shared<plat::LocalQQAuthorization>();
  struct Earlier : plat::QQSessionDelegate {};
  auto earlier = std::make_shared<Earlier>();
  qq->setSessionDelegate(earlier);
  auto login = Present([&](SGNUILoginViewController& s) {
    s.setOpenQQ(qq);
    s.setQqScope({"get_user_info"});
    s.setNeedBack(true);
  });
  EXPECT_EQ(qq->sessionDelegate().get(), static_cast<plat::QQSessionDelegate*>(login.get()));
  qq->setAnswer(plat::LocalQQAuthorization::Answer::NotLogin);
  login->QQLogin();
  Settle();
  EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"登录失败|登录失败"});
  qq->setAnswer(plat::LocalQQAuthorization::Answer::Cancelled);
  login->QQLogin();
  EXPECT_TRUE(TakeAlerts().empty());
  qq->setAnswer(plat::LocalQQAuthorization::Answer::NoNetwork);
  login->QQLogin();
  EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"登录失败|网络错误"});
  const auto asked = qq->recorder().callsOf("authorize");
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].args["permissions"][0].asString(), "get_user_info");

  auto back = login->navigationItem()->leftBarButtonItem();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->title(), "返回");
  back->perform();
  EXPECT_EQ(listener_->calls, std::vector<std::string>{"cancel"});
  EXPECT_EQ(qq->sessionDelegate(), earlier) << "the old delegate is back";
  Advance(1);
  EXPECT_TRUE(Dismissed());
}

TEST_F(SGNUILoginScreen, WeChatAndQQSuccessesReachTheHostAndCloseTheFlow) {
  auto wechat = std::make_shared<plat::LocalWeChatKit>();
  plat::WeChatKit::setShared(wechat);
  auto login = Present([](SGNUILoginViewController& s) { s.setWxScope("snsapi_userinfo"); });
  // No WeChat to send to: the send is refused.
  login->WXLogin();
  EXPECT_EQ(TakeAlerts(), std::vector<std::string>{"登录失败|登录失败"});
  const auto sent = wechat->recorder().callsOf("sendAuthReq");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].args["scope"].asString(), "snsapi_userinfo");
  EXPECT_EQ(sent[0].args["state"].asString(), "123");
  // A response with another code is ignored; code 0 is reported.
  plat::WeChatResp denied;
  denied.errCode = -4;
  wechat->setAuthAnswer(true, denied);
  login->WXLogin();
  Settle();
  EXPECT_TRUE(listener_->calls.empty());
  EXPECT_TRUE(TakeAlerts().empty());
  plat::WeChatResp granted;
  wechat->setAuthAnswer(true, granted);
  login->WXLogin();
  Settle();
  EXPECT_EQ(listener_->calls, std::vector<std::string>{"wx 0"});
  Advance(1);
  EXPECT_TRUE(Dismissed());
  plat::WeChatKit::setShared(nullptr);

  auto qq = std::make_shared<plat::LocalQQAuthorization>();
  qq->setAnswer(plat::LocalQQAuthorization::Answer::Login);
  auto second = Present([&](SGNUILoginViewController& s) { s.setOpenQQ(qq); });
  second->QQLogin();
  Settle();
  EXPECT_EQ(listener_->calls.back(), "qq");
  EXPECT_EQ(qq->sessionDelegate(), nullptr) << "its delegate before the screen";
  Advance(1);
  EXPECT_TRUE(Dismissed());
}

}  // namespace
