// The registration screen against the loopback account service: the
// password bounds, the double MD5 on the wire, the number check before any
// code, the countdown after the server's confirmation, the refusals and
// the sign-in of the new account.
#include <gtest/gtest.h>

#include "app/account/RegisterViewController.h"
#include "app/core/LangUtil.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextField.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/account/AccountScreenTestSupport.h"

namespace registerscreentest {

// Not known to the loopback service at the start; the test of a taken number adds an account for
// it first.
constexpr const char* kNewPhone = "13911112222";
// The path as answer() and countOf() take it; requestsTo() needs it with /liveapi/ in front.
constexpr const char* kSubmit = "account/register/submit";

// Shows the screen in a navigation stack and fills it as a user would, by taps and single
// characters. The tests then read the toasts, the button titles and the requests that reached the
// loopback service.
class RegisterScreenTest : public accounttest::AccountScreenTest {
 protected:
  std::shared_ptr<RegisterViewController> show() {
    screen_ = std::make_shared<RegisterViewController>();
    nav_ = presented(screen_);
    return screen_;
  }
  // Taps the field first so that it has the focus, then inserts one character at a time, so the
  // screen's length checks run on each step as they do with a keyboard. The text is split by
  // bytes, so it has to be ASCII. A failed tap ends only this helper, not the calling test.
  void typeInto(plat::ui::TextField& field, const std::string& text) {
    ASSERT_TRUE(finger_->tapView(field));
    pass(0.5);
    for (char c : text) field.insertText(std::string(1, c));
  }
  std::string sendTitle() { return screen_->sendBtn()->titleForState(plat::ui::kControlStateNormal).value_or(""); }
  // Reads the code from the service's own record, as the user would from the message. An empty
  // text means that none was recorded, which lets a test poll this until the code exists.
  std::string recordedCode(const std::string& phone) {
    return service_.lastAuthCode(testnet::AccountService::kRegisterCode, "86", phone).value_or("");
  }
  void fillForm(const std::string& phone, const std::string& code, const std::string& password) {
    typeInto(*screen_->phoneText(), phone);
    // Opens the code field by hand, so a test can submit any code without first asking the server
    // for one.
    screen_->codeText()->setEnabled(true);
    typeInto(*screen_->codeText(), code);
    typeInto(*screen_->passwordText(), password);
  }

  std::shared_ptr<RegisterViewController> screen_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
};

TEST_F(RegisterScreenTest, ThePasswordNeedsSixCharactersAndKeepsTwelve) {
  // The scripted refusal is in place before the form is sent, so the later valid attempt ends in a
  // known failure toast and the screen stays open for the upper bound.
  answer(kSubmit, 999);
  show();
  fillForm(kNewPhone, "1234", "12345");
  // Five characters don't disable the button: the lower bound is checked on the tap, which answers
  // with a toast.
  ASSERT_TRUE(screen_->loginBtn()->isEnabled());
  ASSERT_TRUE(finger_->tapView(*screen_->loginBtn()));
  // Gives a request sent by mistake the time to arrive; a count of zero taken right after the tap
  // would prove little.
  settle();
  EXPECT_EQ(toastText(), "密码长度不能小于6！");
  EXPECT_EQ(countOf(kSubmit), 0u);

  // The sixth character is added to the five already there, which makes 123456, the shortest
  // password that is sent.
  screen_->passwordText()->insertText("6");
  ASSERT_TRUE(finger_->tapView(*screen_->loginBtn()));
  ASSERT_TRUE(runUntil([&] { return countOf(kSubmit) == 1; }));
  ASSERT_TRUE(runUntil([&] { return toastText() == "注册失败"; }));

  // Six characters plus these seven would make thirteen. The twelfth, f, still fits; the 7 is
  // refused with the toast and the text stays at 123456abcdef.
  typeInto(*screen_->passwordText(), "abcdef7");
  EXPECT_EQ(toastText(), "密码不能超过12位");
  EXPECT_EQ(screen_->passwordText()->text(), "123456abcdef");
}

TEST_F(RegisterScreenTest, ThePasswordLeavesAsItsDoubleMd5) {
  answer(kSubmit, 999);
  show();
  fillForm(kNewPhone, "1234", "123456");
  ASSERT_TRUE(finger_->tapView(*screen_->loginBtn()));
  ASSERT_TRUE(runUntil([&] { return countOf(kSubmit) == 1; }));
  // The wait above has seen one submission, so front() has an element to return.
  const auto sent = requestsTo(std::string("/liveapi/") + kSubmit).front();
  // MD5("123456") is e10adc3949ba59abbe56e057f20f883e; its own MD5:
  EXPECT_EQ(fieldOf(sent, "password"), "14285bca89f1ad3426e0b3ffcfd88b2a");
  EXPECT_EQ(fieldOf(sent, "phone"), kNewPhone);
  EXPECT_EQ(fieldOf(sent, "auth_code"), "1234");
  // No region was chosen in this test, so 86 is the calling code the screen starts with.
  EXPECT_EQ(fieldOf(sent, "nation_code"), "86");
}

TEST_F(RegisterScreenTest, ATakenNumberIsToldAndGetsNoCode) {
  // Makes the number a registered one before the screen asks, so the number check is what stops
  // the code.
  ASSERT_TRUE(service_.addPhoneAccount(accounttest::kUid, "86", kNewPhone, ""));
  show();
  typeInto(*screen_->phoneText(), kNewPhone);
  ASSERT_TRUE(screen_->sendBtn()->isEnabled());
  ASSERT_TRUE(finger_->tapView(*screen_->sendBtn()));
  ASSERT_TRUE(runUntil([&] { return toastText() == "This phone number is already registered"; }));
  settle();
  // Counted after settling: the refusal must end the sequence, with no code request following the
  // toast. The unchanged title below shows that no countdown began either.
  EXPECT_EQ(countOf("account/register/sendAuthCode"), 0u);
  EXPECT_EQ(sendTitle(), "Send");
}

TEST_F(RegisterScreenTest, TheCountdownStartsOnlyOnceTheServerSentTheCode) {
  show();
  typeInto(*screen_->phoneText(), kNewPhone);
  ASSERT_TRUE(finger_->tapView(*screen_->sendBtn()));
  // The loopback answers may already be in by now: what must hold at every
  // turn of the loop is that nothing counts before the code was sent.
  auto countingEarly = [&] { return sendTitle() != "Send" && toastText() != "发送验证码成功"; };
  // Sampled once before the loop and again in each turn, and kept in a flag, so a countdown that
  // started early is caught even if the success toast follows soon after.
  bool early = countingEarly();
  ASSERT_TRUE(runUntil([&] {
    early = early || countingEarly();
    return toastText() == "发送验证码成功";
  }));
  EXPECT_FALSE(early) << "nothing counts before the answers";
  EXPECT_EQ(sendTitle(), "60s");
  EXPECT_FALSE(screen_->sendBtn()->isEnabled());
  EXPECT_TRUE(screen_->codeText()->isEnabled());
  // One tap makes one number check, and the code is asked for after it.
  EXPECT_EQ(countOf("account/register/checkPhone"), 1u);
  EXPECT_FALSE(recordedCode(kNewPhone).empty());
  // The title stood at 60s when the toast was seen; once these 59 seconds have passed the button
  // must offer Resend and take taps again.
  pass(59);
  EXPECT_EQ(sendTitle(), "Resend");
  EXPECT_TRUE(screen_->sendBtn()->isEnabled());
}

TEST_F(RegisterScreenTest, WrongAndExpiredCodesAreTold) {
  const std::pair<int, const char*> cases[] = {{101, "验证码不正确！"}, {102, "验证码失效！"}};
  show();
  fillForm(kNewPhone, "1234", "123456");
  for (const auto& [code, toast] : cases) {
    // Clears the toast of the round before, so the wait below can be met only by this round's
    // answer.
    plat::ui::Toast::resetForTesting();
    answer(kSubmit, code);
    // Submits directly, without a tap, so the rounds don't depend on the button or on what covers
    // it.
    screen_->doFinish();
    // The toast is captured under its own name because a C++17 lambda can't capture a structured
    // binding directly.
    ASSERT_TRUE(runUntil([&, toast = toast] { return toastText() == toast; })) << code;
  }
  // A refused code leaves the stack presented, so the user can correct the form.
  EXPECT_EQ(root_->presentedViewController(), nav_);
}

TEST_F(RegisterScreenTest, ShowingThePasswordAgainPutsTheKeptTextBackOnlyFromThePasswordField) {
  show();
  typeInto(*screen_->passwordText(), "abc");
  screen_->secureTextEntry();  // visible
  EXPECT_FALSE(screen_->passwordText()->isSecureTextEntry());
  screen_->secureTextEntry();  // hidden again: the text is kept
  EXPECT_TRUE(screen_->passwordText()->isSecureTextEntry());
  // A change of another field does not restore it.
  screen_->passwordText()->setText("");
  typeInto(*screen_->phoneText(), "1");
  EXPECT_EQ(screen_->passwordText()->text(), "");
  // The first change of the password field puts the kept abc back in front of the new letter,
  // giving abcd although the field was empty.
  typeInto(*screen_->passwordText(), "d");
  EXPECT_EQ(screen_->passwordText()->text(), "abcd");
  // The kept text is used once: a second restoring would show here as something other than abcde.
  typeInto(*screen_->passwordText(), "e");
  EXPECT_EQ(screen_->passwordText()->text(), "abcde");
}

TEST_F(RegisterScreenTest, SuccessDismissesTheStackAndTheNewAccountSignsIn) {
  show();
  typeInto(*screen_->phoneText(), kNewPhone);
  ASSERT_TRUE(finger_->tapView(*screen_->sendBtn()));
  // Waits for the service to have a code, as the screen's own toast doesn't tell which one was
  // sent.
  ASSERT_TRUE(runUntil([&] { return !recordedCode(kNewPhone).empty(); }));
  typeInto(*screen_->codeText(), recordedCode(kNewPhone));
  typeInto(*screen_->passwordText(), "secret1");
  ASSERT_TRUE(finger_->tapView(*screen_->loginBtn()));
  // Dismissal of the whole stack is the sign of success; the sign-in and the loading of the
  // account's information are checked after it.
  ASSERT_TRUE(runUntil([&] { return root_->presentedViewController() == nullptr; }));
  EXPECT_TRUE(LoginMgr::sharedInstance().isLogin());
  ASSERT_TRUE(runUntil([&] { return countOf("account/info/getBasic") == 1; }));
}

// The form's scroll view fills the screen, under the bar: the form stands
// below the bar, whose painted ground shows the title, and what the form
// says (its captions too) reads dark on white or white on its button.
TEST_F(RegisterScreenTest, TheFormStandsBelowTheBarAndItsTitlesRead) {
  show();
  auto drawing = apptest::drawn(*window_, "register");
  ASSERT_TRUE(drawing);
  const double barBottom = nav_->navigationBar()->frame().maxY();
  // Every part of the form: captions, fields, buttons, lines, agreement.
  ASSERT_TRUE(screen_->scrollView());
  // Guards the loop below, which would pass without checking anything if the scroll view were
  // empty.
  ASSERT_GT(screen_->scrollView()->subviews().size(), 10u);
  for (const auto& v : screen_->scrollView()->subviews()) {
    // Converting to a null view gives window coordinates, so scrolling and nesting are already
    // taken into account when the part is compared with the bar's lower edge.
    EXPECT_GE(v->convertRectToView(v->bounds(), nullptr).minY(), barBottom) << v->dumpDetails();
  }
  // pixelAt() counts device pixels, hence the scale: the point (4, 40) lies at the left edge of
  // the bar, clear of the title.
  const plat::ui::Color ground = drawing->pixelAt(static_cast<int>(4 * drawing->scale()),
                                                  static_cast<int>(40 * drawing->scale()));
  EXPECT_LT(ground.red, 0.5) << "the bar's painted ground, not the form's white: " << apptest::describeColour(ground);
  // "+86" is drawn: its button holds dark pixels.
  const auto& region = *screen_->regionCodeBtn();
  // Glyphs cover only part of the button, so it is searched in half-point steps until one dark
  // pixel turns up.
  bool dark = false;
  for (double x = 0; x < region.bounds().width() && !dark; x += 0.5) {
    for (double y = 0; y < region.bounds().height() && !dark; y += 0.5) {
      dark = apptest::pixelOfView(*drawing, region, {x, y}).red < 0.5;
    }
  }
  EXPECT_TRUE(dark) << "the calling code is drawn dark";
  EXPECT_EQ(screen_->regionCodeBtn()->titleForState(plat::ui::kControlStateNormal).value_or(""), "+86");
  EXPECT_EQ(screen_->loginBtn()->titleForState(plat::ui::kControlStateNormal).value_or(""), "Register");
  // The disabled state is checked too, since the button must keep its title while the form is
  // incomplete.
  EXPECT_EQ(screen_->loginBtn()->titleForState(plat::ui::kControlStateDisabled).value_or(""), "Register");
  // Each row's caption reads whole above its field.
  for (const auto& [caption, key] : {std::pair{screen_->phoneLabel(), "phone"}, std::pair{screen_->codeLabel(), "code"},
                                     std::pair{screen_->passwordLable(), "password"}}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), LangUtil::langForKey(key));
    // With practically unlimited room sizeThatFits() gives the text's natural width; if that
    // exceeds the label's own width, the caption is cut.
    EXPECT_LE(caption->sizeThatFits({1e4, 1e4}).width, caption->bounds().width()) << "cut";
    bool dark = false;
    const plat::ui::Rect b = caption->bounds();
    for (double x = 0; x < b.width() && !dark; x += 0.5) dark = apptest::pixelOfView(*drawing, *caption, {x, b.midY()}).red < 0.5;
    EXPECT_TRUE(dark) << "drawn";
  }
}

}  // namespace registerscreentest
