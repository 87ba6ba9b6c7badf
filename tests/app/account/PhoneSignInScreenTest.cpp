// The phone sign-in screen driven as a user does: region row, send button
// and its countdown on the manual clock, the sign-in with the SMS code the
// loopback account service recorded, the server's refusals, the new
// account's way to the nickname editor, and one layout before and after
// the keyboard.
#include <gtest/gtest.h>

#include "app/account/CountryListViewController.h"
#include "app/account/LoginTableViewCell.h"
#include "app/account/LoginViewController.h"
#include "app/account/NicknameViewController.h"
#include "app/core/NotificationUtil.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "tests/app/account/AccountScreenTestSupport.h"

namespace phonesigninscreentest {

constexpr const char* kPhone = "13800001111";
constexpr const char* kSubmit = "v2/account/login/submit";

class PhoneSignInScreenTest : public accounttest::AccountScreenTest {
 protected:
  std::shared_ptr<LoginViewController> show() {
    screen_ = std::make_shared<LoginViewController>();
    nav_ = presented(screen_);
    return screen_;
  }
  LoginTableViewCell& cell() { return *screen_->loginCell(); }
  void typeInto(plat::ui::TextField& field, const std::string& text) {
    ASSERT_TRUE(finger_->tapView(field));
    pass(0.5);
    ASSERT_TRUE(field.isFirstResponder());
    for (char c : text) field.insertText(std::string(1, c));
  }
  std::string sendTitle() { return cell().sendBtn()->titleForState(plat::ui::kControlStateNormal).value_or(""); }
  // The code the service recorded for the phone's last request.
  std::string recordedCode() {
    return service_.lastAuthCode(testnet::AccountService::kLoginCode, "86", kPhone).value_or("");
  }
  void requestCodeAndType() {
    typeInto(*cell().phoneText(), kPhone);
    ASSERT_TRUE(finger_->tapView(*cell().sendBtn()));
    ASSERT_TRUE(runUntil([&] { return !recordedCode().empty(); }));
    typeInto(*cell().codeText(), recordedCode());
  }

  std::shared_ptr<LoginViewController> screen_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
};

TEST_F(PhoneSignInScreenTest, WithNothingStoredTheRegionIsChinaAndTheNumberEnablesSendInOrange) {
  show();
  ASSERT_TRUE(screen_->loginCell());
  EXPECT_EQ(cell().regionValueLabel()->text(), "China");
  EXPECT_EQ(cell().regionCodeLabel()->text(), "+86");
  EXPECT_EQ(cell().phoneText()->text(), "");
  EXPECT_FALSE(cell().loginBtn()->isEnabled());
  typeInto(*cell().phoneText(), kPhone);
  EXPECT_TRUE(cell().sendBtn()->isEnabled());
  EXPECT_EQ(cell().sendBtn()->backgroundColor(), plat::ui::Color::fromBytes(246, 171, 43));
  // Only both fields enable the sign-in.
  EXPECT_FALSE(cell().loginBtn()->isEnabled());
  typeInto(*cell().codeText(), "1");
  EXPECT_TRUE(cell().loginBtn()->isEnabled());
  EXPECT_EQ(cell().loginBtn()->backgroundColor(), plat::ui::Color::fromBytes(246, 171, 43));
}

TEST_F(PhoneSignInScreenTest, TheCountdownShowsSixtyDownToTwoThenResendAndIgnoresEditing) {
  show();
  typeInto(*cell().phoneText(), kPhone);
  ASSERT_TRUE(finger_->tapView(*cell().sendBtn()));
  // The request travels on the HTTP thread and times out on the test's
  // clock: wait (real time, bounded) until the server has it before the
  // clock runs the countdown.
  plat::MainLoop::main().runUntil(
      [this] { return countOf("v2/account/login/sendLoginAuthCode") >= 1; }, plat::seconds(10));
  for (int left = 60; left >= 2; --left) {
    ASSERT_EQ(sendTitle(), std::to_string(left) + "s") << left;
    ASSERT_FALSE(cell().sendBtn()->isEnabled());
    if (left == 30) {
      // Editing during the countdown leaves the button alone.
      cell().phoneText()->deleteBackward();
      EXPECT_FALSE(cell().sendBtn()->isEnabled());
      EXPECT_EQ(sendTitle(), "30s");
    }
    pass(1);
  }
  EXPECT_EQ(sendTitle(), "Resend");
  EXPECT_TRUE(cell().sendBtn()->isEnabled());
  EXPECT_EQ(cell().sendBtn()->backgroundColor(), plat::ui::Color::fromBytes(246, 171, 43));
  settle();
  EXPECT_EQ(countOf("v2/account/login/sendLoginAuthCode"), 1u);
}

TEST_F(PhoneSignInScreenTest, AnEmptyNumberSendsNoCodeRequest) {
  show();
  ASSERT_TRUE(cell().sendBtn());
  screen_->requestCode();
  settle();
  EXPECT_EQ(countOf("v2/account/login/sendLoginAuthCode"), 0u);
  EXPECT_FALSE(cell().sendBtn()->isEnabled());
  EXPECT_EQ(cell().sendBtn()->backgroundColor(), plat::ui::Color::fromBytes(178, 178, 178));
  EXPECT_EQ(shownTip(), "Please enter your phone number");
}

TEST_F(PhoneSignInScreenTest, TheRecordedCodeSignsInAndTheStackIsDismissedOnTheUsersInformation) {
  ASSERT_TRUE(service_.addPhoneAccount(accounttest::kUid, "86", kPhone, ""));
  int ready = 0;
  NotificationUtil::registerNotification(this, [&](const plat::Notification&) { ++ready; }, kNotificationUserInfoReady);
  show();
  requestCodeAndType();
  ASSERT_TRUE(finger_->tapView(*cell().loginBtn()));
  // A second sign-in while the first is out does nothing.
  EXPECT_TRUE(screen_->isRequesting());
  screen_->login();
  ASSERT_TRUE(runUntil([&] { return ready == 1; }));
  pass(1);
  EXPECT_EQ(countOf(kSubmit), 1u);
  const auto sent = requestsTo(std::string("/liveapi/") + kSubmit).front();
  EXPECT_EQ(fieldOf(sent, "nation_code"), "86");
  EXPECT_EQ(fieldOf(sent, "nationCode"), "China");
  EXPECT_EQ(fieldOf(sent, "nationText"), "中国");
  EXPECT_FALSE(root_->presentedViewController()) << "the sign-in stack is dismissed";
  EXPECT_EQ(LoginMgr::sharedInstance().getLoginId(), accounttest::kUid);
  NotificationUtil::removeObserver(this);
}

struct RefusedSignIn {
  int code;
  const char* tip;
};

TEST_F(PhoneSignInScreenTest, RefusalsClearTheCodeWithTheirTips) {
  const RefusedSignIn cases[] = {
      {101, "The code is wrong"},
      {102, "The code has expired"},
      {204, "This account has been blocked"},
      {500, "code:500 Unknown error, sign-in failed"},
  };
  show();
  typeInto(*cell().phoneText(), kPhone);
  for (const auto& c : cases) {
    answer(kSubmit, c.code);
    typeInto(*cell().codeText(), "123456");
    ASSERT_TRUE(cell().loginBtn()->isEnabled());
    ASSERT_TRUE(finger_->tapView(*cell().loginBtn()));
    ASSERT_TRUE(runUntil([&] { return !screen_->isRequesting(); })) << c.code;
    EXPECT_EQ(shownTip(), c.tip) << c.code;
    EXPECT_EQ(cell().codeText()->text(), "") << c.code;
    EXPECT_FALSE(cell().loginBtn()->isEnabled()) << c.code;
    EXPECT_EQ(cell().loginBtn()->backgroundColor(), plat::ui::Color::fromBytes(178, 178, 178));
    pass(3);
  }
  EXPECT_EQ(root_->presentedViewController(), nav_);
}

TEST_F(PhoneSignInScreenTest, ANewAccountWithoutANicknameGoesToTheEditorWithAnEmptyList) {
  Json::Value content(Json::objectValue);
  content["login_uid"] = 5002;
  content["login_token"] = "tok-5002";
  content["nickname"] = "";
  answer(kSubmit, 0, content);
  show();
  typeInto(*cell().phoneText(), kPhone);
  typeInto(*cell().codeText(), "123456");
  ASSERT_TRUE(finger_->tapView(*cell().loginBtn()));
  ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<NicknameViewController>(nav_->topViewController()) != nullptr; }));
  auto editor = std::dynamic_pointer_cast<NicknameViewController>(nav_->topViewController());
  EXPECT_EQ(editor->nickname(), "");
  EXPECT_TRUE(editor->dataList().isArray());
  EXPECT_EQ(editor->dataList().size(), 0u);
  // The send button is usable again.
  EXPECT_TRUE(cell().sendBtn()->isEnabled());
  EXPECT_EQ(sendTitle(), "Resend");
}

TEST_F(PhoneSignInScreenTest, BackFromTheRegionListTheKeyboardNoLongerMovesTheTable) {
  show();
  auto table = screen_->tableView();
  ASSERT_TRUE(table);
  table->setContentOffset({0, 0});
  NotificationUtil::postNotification(plat::ui::kKeyboardWillHideNotification);
  EXPECT_EQ(table->contentOffset().y, -64) << "observed while shown first";

  ASSERT_TRUE(finger_->tapView(*cell().codeView()));
  pass(1);
  ASSERT_TRUE(std::dynamic_pointer_cast<CountryListViewController>(nav_->topViewController()));
  nav_->popViewControllerAnimated(false);
  pass(1);
  ASSERT_EQ(nav_->topViewController(), screen_);
  table->setContentOffset({0, 0});
  NotificationUtil::postNotification(plat::ui::kKeyboardWillHideNotification);
  NotificationUtil::postNotification(plat::ui::kKeyboardDidShowNotification);
  EXPECT_EQ(table->contentOffset().y, 0);
}

// One layout: the form starts where the keyboard's going leaves it, below
// the bar (its title clear of the back arrow), so each field is at the
// same place before and after the keyboard.
TEST_F(PhoneSignInScreenTest, TheFieldsStandWhereTheyAreBeforeAndAfterTheKeyboard) {
  show();
  pass(0.5);
  auto table = screen_->tableView();
  ASSERT_TRUE(table);
  const auto inWindow = [](const std::shared_ptr<plat::ui::View>& view) {
    return view->convertRectToView(view->bounds(), nullptr);
  };
  const std::vector<std::shared_ptr<plat::ui::View>> parts = {cell().titleLabel(), cell().phoneText(),
                                                              cell().codeText(), cell().sendBtn(), cell().loginBtn()};
  std::vector<plat::ui::Rect> before;
  for (const auto& part : parts) {
    ASSERT_TRUE(part);
    before.push_back(inWindow(part));
  }
  const auto bar = nav_->navigationBar();
  EXPECT_GE(before[0].minY(), inWindow(bar).maxY()) << "the title below the bar";
  // The keyboard comes with a tap on the number and goes with the end of
  // editing.
  typeInto(*cell().phoneText(), kPhone);
  NotificationUtil::postNotification(plat::ui::kKeyboardDidShowNotification);
  pass(0.5);
  screen_->endEditing();
  NotificationUtil::postNotification(plat::ui::kKeyboardWillHideNotification);
  pass(0.5);
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(inWindow(parts[i]), before[i]) << "part " << i;
  }
  EXPECT_EQ(table->contentOffset().y, -64);
}

TEST_F(PhoneSignInScreenTest, AChosenRegionSetsTheCallingCodeAndTheNameByLanguage) {
  show();
  LocalModel region;
  region.name = "日本";
  region.name_fanti = "日本國";
  region.code = "Japan";
  region.areanumber = "81";
  screen_->countryListDidSelected(region);
  EXPECT_EQ(cell().regionValueLabel()->text(), "Japan");
  EXPECT_EQ(cell().regionCodeLabel()->text(), "+81");
  EXPECT_EQ(screen_->areaNumber(), "81");
  EXPECT_EQ(screen_->nationCode(), "Japan");
  EXPECT_EQ(screen_->nationTextFanti(), "日本國");
}

}  // namespace phonesigninscreentest
