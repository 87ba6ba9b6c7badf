// The sign-in entry screen: the WeChat button by the client kit, the Weibo
// scopes by its application, the information record of each platform, the
// outside sign-in's answers against the loopback account service and the
// single dismissal on "10007".
#include <gtest/gtest.h>

#include "app/account/LoginMainViewController.h"
#include "app/account/LoginViewController.h"
#include "app/account/NicknameViewController.h"
#include "app/core/NotificationUtil.h"
#include "platform/LocalShareKit.h"
#include "platform/LocalWeChatKit.h"
#include "platform/WeiboKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/app/account/AccountScreenTestSupport.h"
#include "tests/app/core/WindowTestSupport.h"

namespace signinentryscreentest {

// The two steps of an outside sign-in: the first tries the account, the second registers it when
// the service doesn't know it. Tests count the requests to each to see how far the sequence went.
constexpr const char* kOtherSubmit = "v2/account/login/otherSubmit";
constexpr const char* kOtherRegister = "v2/account/login/otherRegister";

class SignInEntryScreenTest : public accounttest::AccountScreenTest {
 protected:
  void SetUp() override {
    accounttest::AccountScreenTest::SetUp();
    // The kits are shared by the whole process and have to be in place before show() builds the
    // screen, which looks at them for its buttons.
    share_ = std::make_shared<plat::LocalShareKit>();
    plat::ShareKit::setShared(share_);
    wechat_ = std::make_shared<plat::LocalWeChatKit>();
    plat::WeChatKit::setShared(wechat_);
    weibo_ = std::make_shared<plat::LocalWeiboKit>();
    plat::WeiboKit::setShared(weibo_);
  }
  // Takes the local kits out before the base fixture is taken down, so no later test finds an
  // application installed or an outcome prepared by this one.
  void TearDown() override {
    plat::ShareKit::setShared(nullptr);
    plat::WeChatKit::setShared(nullptr);
    plat::WeiboKit::setShared(nullptr);
    accounttest::AccountScreenTest::TearDown();
  }
  // Can be called twice in a test: it builds a fresh screen and replaces screen_ and nav_, which
  // is how a changed installation state gets into the layout.
  std::shared_ptr<LoginMainViewController> show() {
    screen_ = std::make_shared<LoginMainViewController>();
    nav_ = presented(screen_);
    return screen_;
  }
  // A complete answer of an outside platform, with a credential. Only the nickname varies, because
  // it decides between registering at once and opening the editor first.
  static plat::ShareUser profile(const std::string& nickname) {
    plat::ShareUser user;
    user.uid = "open-1";
    user.nickname = nickname;
    user.gender = plat::ShareGender::kMale;
    user.credential = plat::ShareCredential{"tok-1"};
    return user;
  }
  // The names of the calls made to the share kit so far, in order. They add up over a test and
  // aren't cleared between clicks.
  std::vector<std::string> kitCalls() const { return share_->recorder().ops(); }

  std::shared_ptr<plat::LocalShareKit> share_;
  std::shared_ptr<plat::LocalWeChatKit> wechat_;
  std::shared_ptr<plat::LocalWeiboKit> weibo_;
  std::shared_ptr<LoginMainViewController> screen_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
};

TEST_F(SignInEntryScreenTest, WithoutWeChatItsButtonHidesAndQQFollowsThePhoneButton) {
  show();
  ASSERT_TRUE(screen_->wechatBtn());
  EXPECT_TRUE(screen_->wechatBtn()->isHidden());
  // With the WeChat button hidden its place is closed up: QQ stands 15 points below the phone
  // button, with no gap left where the hidden one would be.
  EXPECT_EQ(screen_->QQBtn()->frame().minY() - screen_->phoneBtn()->frame().maxY(), 15);
  EXPECT_EQ(screen_->phoneBtn()->titleForState(plat::ui::kControlStateNormal).value_or(""), "Phone");

  // Set before the second show(), so the new screen is built with WeChat present.
  wechat_->setInstalled(true);
  show();
  EXPECT_FALSE(screen_->wechatBtn()->isHidden());
  // WeChat sits between them.
  EXPECT_GT(screen_->QQBtn()->frame().minY(), screen_->wechatBtn()->frame().maxY());
  EXPECT_GT(screen_->wechatBtn()->frame().minY(), screen_->phoneBtn()->frame().maxY());
}

TEST_F(SignInEntryScreenTest, TheButtonsMarksFormOneColumnAndTheirTitlesAnotherOnALightScreen) {
  wechat_->setInstalled(true);
  show();
  // Frames are read from here on, so the layout has to be complete first.
  window_->layoutTree();
  // Marks and titles lie inside different buttons; only in window coordinates can their columns be
  // compared.
  const auto inWindow = [](const plat::ui::View& v) { return v.convertRectToView(v.bounds(), nullptr); };
  const std::shared_ptr<plat::ui::Button> buttons[] = {screen_->phoneBtn(), screen_->wechatBtn(), screen_->QQBtn(),
                                                       screen_->weiboBtn()};
  // The phone button's mark and title are the reference that the other buttons are measured
  // against.
  const plat::ui::Rect phoneMark = inWindow(*buttons[0]->imageView());
  const plat::ui::Rect phoneTitle = inWindow(*buttons[0]->titleLabel());
  ASSERT_TRUE(buttons[0]->currentImage()) << "the phone button shows its mark";
  EXPECT_GT(phoneMark.width(), 0);
  for (const auto& b : buttons) {
    const std::string title = b->currentTitle();
    const plat::ui::Rect mark = inWindow(*b->imageView());
    const plat::ui::Rect label = inWindow(*b->titleLabel());
    // Marks are aligned by their centres, as their widths may differ, and titles by their left
    // edges.
    EXPECT_NEAR(mark.midX(), phoneMark.midX(), 0.01) << title;
    EXPECT_NEAR(label.minX(), phoneTitle.minX(), 0.01) << title;
    EXPECT_NEAR(label.minX() - mark.maxX(), 15, 0.01) << title << ": the room between mark and title";
    // The mark and its title side by side within the button, not over
    // one another.
    EXPECT_TRUE(inWindow(*b).containsRect(mark)) << title;
    EXPECT_TRUE(inWindow(*b).containsRect(label)) << title;
  }
  // The phone button's mark and title together sit in its middle: the
  // shift of its content centres them.
  const plat::ui::Rect phone = inWindow(*buttons[0]);
  // Equal room on both sides: from the button's left edge to the mark, and from the end of the
  // title to the right edge.
  EXPECT_NEAR(phoneMark.minX() - phone.minX(), phone.maxX() - phoneTitle.maxX(), 0.01);

  // The logo of the session's language, and the caption dark on the
  // screen's light ground.
  ASSERT_TRUE(screen_->logoView()->image());
  EXPECT_EQ(screen_->logoView()->image()->name(), "logo_en");
  const auto picture = apptest::drawn(*window_, "sign-in-choice");
  const auto caption = screen_->chooseLabel();
  const plat::ui::Rect c = inWindow(*caption);
  // The mean of the three channels, from 0 for black to 1 for white.
  const auto brightness = [](const plat::ui::Color& p) { return (p.red + p.green + p.blue) / 3; };
  double darkest = 1;
  // A single point could fall between two letters, so the caption's middle line is searched along
  // its whole width for the darkest spot.
  for (double x = c.minX(); x < c.maxX(); x += 0.5) {
    darkest = std::min(darkest, brightness(apptest::pixelOfView(*picture, *window_, {x, c.midY()})));
  }
  // Taken four points above the caption, outside its letters, so this is the ground alone.
  const double ground = brightness(apptest::pixelOfView(*picture, *window_, {c.minX() + 2, c.minY() - 4}));
  EXPECT_GT(ground, 0.9) << "a light ground";
  EXPECT_LT(darkest, 0.5) << "the caption is drawn dark on it";
}

TEST_F(SignInEntryScreenTest, TheWeiboScopesAreAskedOnlyWithItsApplication) {
  show();
  screen_->weiboBtnClick();
  pass();
  // Without the application the old authorisation is cancelled and the user's information is asked
  // for directly, with no scopes.
  EXPECT_EQ(kitCalls(), (std::vector<std::string>{"cancelAuthorize", "getUserInfo"}));

  weibo_->setInstalled(true);
  screen_->weiboBtnClick();
  pass();
  const auto calls = share_->recorder().calls();
  // The recorder still holds the two calls of the first click, so the second click's calls are at
  // 2 and 3.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[2].op, "cancelAuthorize");
  EXPECT_EQ(calls[3].op, "authorize");
  Json::Value scopes(Json::arrayValue);
  scopes.append("follow_app_official_microblog");
  EXPECT_EQ(calls[3].args["settings"]["scopes"], scopes);
  EXPECT_EQ(calls[3].args["platform"].asString(), "SinaWeibo");
}

// One profile and the record expected from it. The names ending in an underscore are expected
// texts, while gender and birthday without it are what goes in.
struct RecordCase {
  plat::SharePlatform platform;
  plat::ShareGender gender;
  std::optional<double> birthday;
  bool credential;
  // Expected: absent keys are empty texts here.
  const char* gender_;
  // The birthday in whole seconds, rounded to the nearest: 1000.4 gives 1000 and 86400.6 gives
  // 86401. A profile without one gives 0, not an absent key.
  const char* birthday_;
  const char* accessToken;
  const char* unionId;
  const char* verified;
};

TEST_F(SignInEntryScreenTest, TheInformationRecordByPlatform) {
  const RecordCase cases[] = {
      {plat::SharePlatform::kWeChat, plat::ShareGender::kMale, 1000.4, true, "1", "1000", "tok", "u-9", ""},
      {plat::SharePlatform::kSinaWeibo, plat::ShareGender::kFemale, std::nullopt, true, "0", "0", "tok", "", "3"},
      {plat::SharePlatform::kQQ, plat::ShareGender::kUnknown, 86400.6, false, "0", "86401", "", "", ""},
      {plat::SharePlatform::kFacebook, plat::ShareGender::kMale, std::nullopt, false, "1", "0", "", "", ""},
  };
  for (const auto& c : cases) {
    plat::ShareUser user;
    user.uid = "open-7";
    user.nickname = "Nick";
    user.icon = "http://127.0.0.1/a.png";
    user.gender = c.gender;
    user.birthday = c.birthday;
    if (c.credential) user.credential = plat::ShareCredential{"tok"};
    // Both raw entries are given to each platform, so the test shows that union_id is taken only
    // for WeChat and verified only for Sina Weibo.
    user.rawData["unionid"] = "u-9";
    user.rawData["verified_type"] = 3;
    const Json::Value info = LoginMainViewController::dealWithUserInfo(c.platform, user);
    const std::string what = plat::sharePlatformName(c.platform);
    // Turns an absent key into an empty text so the rows can be compared simply. That hides the
    // difference between absent and empty, which is why isMember() is checked separately for the
    // optional keys.
    auto text = [&](const char* key) { return info.isMember(key) ? info[key].asString() : std::string(); };
    EXPECT_EQ(text("nickname"), "Nick") << what;
    EXPECT_EQ(text("avatar"), "http://127.0.0.1/a.png") << what;
    EXPECT_EQ(text("open_id"), "open-7") << what;
    // Male gives 1; female and unknown both give 0.
    EXPECT_EQ(text("gender"), c.gender_) << what;
    EXPECT_EQ(text("birthday"), c.birthday_) << what;
    EXPECT_EQ(info.isMember("access_token"), c.credential) << what;
    EXPECT_EQ(text("access_token"), c.accessToken) << what;
    EXPECT_EQ(text("union_id"), c.unionId) << what;
    // Tests the first character of the expected text: an empty one means that the key itself must
    // be missing.
    EXPECT_EQ(info.isMember("union_id"), *c.unionId != 0) << what;
    EXPECT_EQ(text("verified"), c.verified) << what;
    EXPECT_EQ(info.isMember("verified"), *c.verified != 0) << what;
  }
  // A profile without a nickname leaves the key out.
  EXPECT_FALSE(LoginMainViewController::dealWithUserInfo(plat::SharePlatform::kQQ, plat::ShareUser{}).isMember("nickname"));
}

TEST_F(SignInEntryScreenTest, AnUnknownAccountWithAnAllowedNicknameRegistersThenOpensTheEditor) {
  // The outcome is prepared before the click, as the kit answers with whatever is set when it is
  // asked.
  share_->setOutcome(plat::SharePlatform::kQQ, plat::ShareResponseState::kSuccess, profile("Mei"));
  show();
  screen_->qqBtnClick();
  ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<NicknameViewController>(nav_->topViewController()) != nullptr; }));
  EXPECT_EQ(countOf(kOtherSubmit), 1u);
  // The wait ended when the editor came up, so a count of one here shows that the registration
  // request had already gone out by then.
  EXPECT_EQ(countOf(kOtherRegister), 1u) << "registered before the editor opens";
  auto editor = std::dynamic_pointer_cast<NicknameViewController>(nav_->topViewController());
  EXPECT_EQ(editor->nickname(), "Mei");
  // The account is registered, so the editor gets no record to register; compare the forbidden
  // nickname below, where it carries one.
  EXPECT_TRUE(editor->dic().isNull());
}

TEST_F(SignInEntryScreenTest, AForbiddenNicknameOpensTheEditorWithoutARegistration) {
  ASSERT_TRUE(service_.setReferenceList(testnet::AccountService::kNicknameLimits, *plat::json::parse(R"(["admin"])")));
  int done = 0;
  // The limits have to be loaded before the click. Otherwise admin would not be known as forbidden
  // and would be registered like any other name.
  LoginMgr::sharedInstance().loadNicknameLimit([&] { ++done; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done == 1; }));
  share_->setOutcome(plat::SharePlatform::kQQ, plat::ShareResponseState::kSuccess, profile("admin"));
  show();
  screen_->qqBtnClick();
  ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<NicknameViewController>(nav_->topViewController()) != nullptr; }));
  // Gives a registration sent by mistake the time to arrive before it is counted as absent.
  settle();
  EXPECT_EQ(countOf(kOtherRegister), 0u);
  auto editor = std::dynamic_pointer_cast<NicknameViewController>(nav_->topViewController());
  EXPECT_EQ(editor->threeParty(), kPlatformQQ);
  // The editor holds the platform and the whole information record, since the registration is
  // still to be made once an allowed name is chosen.
  EXPECT_EQ(editor->dic()["open_id"].asString(), "open-1");
}

TEST_F(SignInEntryScreenTest, RefusalsAndFailedAuthorisationsShowTheirTips) {
  const std::pair<int, const char*> cases[] = {
      {204, "This account has been blocked"},
      {216, "The outside account could not be authorised"},
      {999, "Unknown error, sign-in failed"},
  };
  share_->setOutcome(plat::SharePlatform::kQQ, plat::ShareResponseState::kSuccess, profile("Mei"));
  show();
  for (const auto& [code, tip] : cases) {
    // Replaces the scripted answer on each round while the screen stays the same, so a refusal
    // must also leave the screen ready for the next attempt.
    answer(kOtherSubmit, code);
    screen_->qqBtnClick();
    ASSERT_TRUE(runUntil([&, tip = tip] { return shownTip() == tip; })) << code;
    // Keeps one refusal's tip apart from the next.
    pass(3);
  }
  share_->setOutcome(plat::SharePlatform::kQQ, plat::ShareResponseState::kCancel, plat::ShareUser{});
  screen_->qqBtnClick();
  ASSERT_TRUE(runUntil([&] { return shownTip() == "Authorisation failed"; }));
  // One request for each of the three refusals and none for the cancelled authorisation, which
  // ends before the account service is asked.
  EXPECT_EQ(countOf(kOtherSubmit), 3u);
  EXPECT_EQ(nav_->topViewController(), screen_);
}

TEST_F(SignInEntryScreenTest, TwoUserInformationNoticesDismissTheStackOnce) {
  show();
  NotificationUtil::postNotification(kNotificationUserInfoReady);
  pass(1);
  EXPECT_FALSE(root_->presentedViewController());
  // The flag stays set after the dismissal, and it is what makes the screen ignore the second
  // notice below.
  EXPECT_TRUE(screen_->isDismiss());
  // The same stack shown again stays on the second notice.
  root_->presentViewController(nav_, false);
  pass(1);
  NotificationUtil::postNotification(kNotificationUserInfoReady);
  pass(1);
  // Checked a second after the notice, enough for the first one to have dismissed the stack above.
  EXPECT_EQ(root_->presentedViewController(), nav_);
}

TEST_F(SignInEntryScreenTest, ThePhoneButtonOpensThePhoneSignIn) {
  show();
  // A real tap, unlike the direct calls for QQ and Weibo, so it also shows that the button can be
  // reached and is wired.
  ASSERT_TRUE(finger_->tapView(*screen_->phoneBtn()));
  pass(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(nav_->topViewController()));
}

}  // namespace signinentryscreentest
