// The kit's screens driven by a finger against the loopback access point:
// the SMS sign-in from the phone to the host's report, and the SMS
// registration of a new phone signed in through the sign-in screen.
#include <gtest/gtest.h>

#include "SGNUITestSupport.h"
#include "imkit/NalvoSDKForIOS/ui/SGNUIRegViewController.h"

namespace {

class SGNUIScreensE2E : public sgnuitest::ScreenTest {
 protected:
  // Taps the view as a user would, then types into it when it is a field.
  void TapAndType(const std::shared_ptr<plat::ui::TextField>& field, const std::string& text) {
    ASSERT_TRUE(field);
    ASSERT_TRUE(finger_->tapView(*field));
    field->becomeFirstResponder();
    field->insertText(text);
    EXPECT_EQ(field->text(), text);
  }
  void TapButton(const std::shared_ptr<plat::ui::Button>& button) {
    ASSERT_TRUE(button);
    ASSERT_TRUE(finger_->tapView(*button)) << button->currentTitle();
    Settle();
  }
};

TEST_F(SGNUIScreensE2E, TheSmsSignInEndsWithTheHostsReportAndADismissedFlow) {
  AddAccount("erin", "86-13700000000", 30005);
  auto login = Present();
  TapAndType(login->usernameField(), "13700000000");
  TapButton(login->sendSMSButton());
  ASSERT_TRUE(PumpUntil([&] { return login->state() == 3; }));
  EXPECT_EQ(TakeAlerts().size(), 1u);
  const std::string code = CodeSentTo("86-13700000000");
  ASSERT_FALSE(code.empty());
  TapAndType(login->verifyCodeField(), code);
  TapButton(login->loginButton());
  ASSERT_TRUE(PumpUntil([&] { return !listener_->calls.empty(); }));
  EXPECT_EQ(listener_->calls, std::vector<std::string>{"ok 86-13700000000"});
  Advance(1);
  EXPECT_TRUE(Dismissed());
  EXPECT_EQ(helper().getSSOTicket("86-13700000000")["tinyID"].asString(), "30005");
}

TEST_F(SGNUIScreensE2E, TheSmsRegistrationSignsTheNewPhoneInThroughTheSignInScreen) {
  auto login = Present();
  TapButton(outletOf(*login, "regButton"));
  Advance(1);
  auto reg = std::dynamic_pointer_cast<SGNUIRegViewController>(navigation_->topViewController());
  ASSERT_TRUE(reg);
  TapAndType(reg->usernameField(), "13600000000");
  TapButton(reg->sendSMSButton());
  ASSERT_TRUE(PumpUntil([&] { return reg->state() == 3; }));
  TakeAlerts();
  const std::string code = CodeSentTo("86-13600000000");
  ASSERT_FALSE(code.empty());
  TapAndType(reg->verifyCodeField(), code);
  TapButton(reg->regButton());
  ASSERT_TRUE(PumpUntil([&] { return !listener_->calls.empty(); }));
  EXPECT_EQ(listener_->calls, std::vector<std::string>{"ok 86-13600000000"});
  EXPECT_EQ(reg->state(), 7);
  const auto account = server.registeredAccount("86-13600000000");
  ASSERT_TRUE(account) << "the access point registered the phone";
  Advance(1);
  EXPECT_TRUE(Dismissed());
}

}  // namespace
