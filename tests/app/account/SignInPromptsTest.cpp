// The account prompts: the signed-in-elsewhere alert (a live room on top
// closed first, its button opening the sign-in stack), the sign-in stack
// on "SHOW_LOGIN_NOTIFITION", the nickname check at launch and the alert
// after a 208 answer from the loopback server.
#include <gtest/gtest.h>

#include "app/account/LoginMainViewController.h"
#include "app/account/NicknameViewController.h"
#include "app/account/UserUtil.h"
#include "app/core/NotificationUtil.h"
#include "app/live/MutilLiveViewController.h"
#include "app/live/WatchLiveViewController.h"
#include "platform/ui/AlertView.h"
#include "tests/app/account/AccountScreenTestSupport.h"

namespace signinpromptstest {

class SignInPromptsTest : public accounttest::AccountScreenTest {
 protected:
  void SetUp() override {
    accounttest::AccountScreenTest::SetUp();
    plat::ui::AlertView::resetForTesting();
    root_ = std::make_shared<plat::ui::ViewController>();
    window_->setRootViewController(root_);
    pass();
  }
  void TearDown() override {
    plat::ui::AlertView::resetForTesting();
    accounttest::AccountScreenTest::TearDown();
  }
  // The navigation stack the root screen presents, null when none.
  std::shared_ptr<plat::ui::NavigationController> presentedStack() const {
    return std::dynamic_pointer_cast<plat::ui::NavigationController>(root_->presentedViewController());
  }
  template <class Screen>
  bool stackRootIs() const {
    auto stack = presentedStack();
    return stack && !stack->viewControllers().empty() &&
           std::dynamic_pointer_cast<Screen>(stack->viewControllers().front()) != nullptr;
  }
  static std::shared_ptr<plat::ui::AlertView> onlyAlert() {
    auto alerts = plat::ui::AlertView::visibleAlerts();
    return alerts.size() == 1 ? alerts.front() : nullptr;
  }
};

TEST_F(SignInPromptsTest, TheAlertClosesALiveRoomOnTopFirstAndItsButtonOpensTheSignInStack) {
  // Both rooms, each presented in a stack of its own.
  const std::vector<plat::ui::ViewController::Ptr> rooms = {std::make_shared<MutilLiveViewController>(),
                                                            std::make_shared<WatchLiveViewController>()};
  for (const auto& room : rooms) {
    plat::ui::AlertView::resetForTesting();
    root_->presentViewController(plat::ui::NavigationController::withRootViewController(room), false);
    pass();
    ASSERT_TRUE(presentedStack());

    UserUtil::sharedInstance().alertShodErodi();
    pass();
    EXPECT_FALSE(root_->presentedViewController()) << "the room is closed before the alert";
    auto alert = onlyAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), kSignedInElsewhereAlertTag);
    EXPECT_EQ(alert->message(), "Your account has signed in on another device.");
    ASSERT_EQ(alert->numberOfButtons(), 1);

    ASSERT_TRUE(alert->clickButtonAtIndex(0));
    pass();
    EXPECT_TRUE(stackRootIs<LoginMainViewController>());
    root_->dismissViewControllerAnimated(false);
    pass();
  }
}

TEST_F(SignInPromptsTest, OnlyTheSignedInElsewhereAlertOpensTheSignInStack) {
  auto other = plat::ui::AlertView::create("", "other", {}, std::string("OK"));
  other->setTag(7);
  UserUtil::sharedInstance().alertViewClickedButtonAtIndex(*other, 0);
  pass();
  EXPECT_FALSE(root_->presentedViewController());
}

TEST_F(SignInPromptsTest, TheNotificationPresentsTheEntryScreenOnTheWindowsRootScreen) {
  // It listens from its first use on, as launch makes it; this test may be
  // the process's first.
  UserUtil::sharedInstance();
  NotificationUtil::postNotification(kShowLoginNotification);
  pass(1);
  EXPECT_TRUE(stackRootIs<LoginMainViewController>());
}

TEST_F(SignInPromptsTest, TheLaunchCheckAsksForANicknameOrLoadsTheUser) {
  answer("account/info/getBasic", 1001);
  signInAs(accounttest::kUid, accounttest::kToken);
  UserUtil::sharedInstance().checkNickNameWhenAppStart();
  pass();
  settle();
  EXPECT_TRUE(stackRootIs<NicknameViewController>());
  EXPECT_EQ(countOf("account/info/getBasic"), 0u);
  root_->dismissViewControllerAnimated(false);
  pass();

  LoginUserModel record = LoginMgr::sharedInstance().getLoginUserInfo();
  record.nickname = "Ann";
  LoginMgr::sharedInstance().saveLoginUserInfo(record);
  UserUtil::sharedInstance().checkNickNameWhenAppStart();
  ASSERT_TRUE(runUntil([&] { return countOf("account/info/getBasic") == 1; }));
  EXPECT_FALSE(root_->presentedViewController());
}

TEST_F(SignInPromptsTest, Code208FromTheServerWhileSignedInEndsInTheAlert) {
  signInAs(accounttest::kUid, accounttest::kToken);
  answer("account/info/getBasic", 208);
  LoginMgr::sharedInstance().loadUserInfoInServer();
  ASSERT_TRUE(runUntil([&] { return onlyAlert() != nullptr; }));
  EXPECT_EQ(onlyAlert()->tag(), kSignedInElsewhereAlertTag);
  EXPECT_FALSE(LoginMgr::sharedInstance().isLogin());
}

}  // namespace signinpromptstest
