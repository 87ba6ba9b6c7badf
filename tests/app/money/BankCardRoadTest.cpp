// The card screens against the local money service: the first withdrawal
// (add card, card information, SMS code, the password twice, then the card
// added and the money withdrawn), the card rules, the SMS button's
// countdown on the platform clock, and the forgotten-password reset back
// to the same withdrawal screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account/CountryListViewController.h"
#include "app/money/BQAddBankCardViewController.h"
#include "app/money/BQBankCardInfoViewController.h"
#include "app/money/BQBankCardVerifyViewController.h"
#include "app/money/BQPwdAlertView.h"
#include "app/money/BQResetWithDrawInfoViewController.h"
#include "app/money/BQResetWithDrawPwdViewController.h"
#include "app/money/BQWithdrawCashDoneViewController.h"
#include "app/money/BQWithdrawCashPwdViewController.h"
#include "app/money/BQWithdrawCashViewController.h"
#include "app/ui/BQActionSheet.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/BQTitleAndTextField.h"
#include "platform/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/money/WithdrawTestSupport.h"

namespace bankcardroadtest {

using namespace withdrawtest;

// Searches depth first, the view itself before its subviews, and gives the first button whose
// normal title equals `title`. A button with another title does not end the search, as its own
// subviews are still tried. An untitled button counts as "". The pointer is borrowed from the view
// tree, so use it only while the view is still held there; null means no match.
plat::ui::Button* buttonTitled(plat::ui::View& view, const std::string& title) {
  if (auto* b = dynamic_cast<plat::ui::Button*>(&view)) {
    if (b->titleForState(plat::ui::kControlStateNormal).value_or("") == title) return b;
  }
  for (const auto& sub : view.subviews()) {
    if (auto* found = buttonTitled(*sub, title)) return found;
  }
  return nullptr;
}

std::string title(const plat::ui::Button& b) { return b.titleForState(plat::ui::kControlStateNormal).value_or(""); }

// Helpers shared by the card tests. Their ASSERT checks return from the helper alone: a failure
// marks the test as failed, but the test body runs on, so later lines can meet a screen that never
// came.
class BankCardRoadTest : public WithdrawTest {
 protected:
  // The window drawn (written as `name` when pictures are kept) with the
  // colour 0xRRGGBB `left` points left of the view's middle.
  void pictured(const std::string& name, plat::ui::View& view, uint32_t colour, double left = 40) {
    settle();
    auto picture = apptest::drawn(*window_, name);
    ASSERT_TRUE(picture);
    // The pixel is taken beside the middle, where a centred title would otherwise be hit instead
    // of the background. Points become pixels through the scale: a middle at x 160 with `left` 40
    // and scale 2 reads column 240.
    const plat::ui::Point at = plat::ui::TouchInjector::centerInWindow(view);
    const plat::ui::Color pixel = picture->pixelAt(static_cast<int>((at.x - left) * picture->scale()),
                                                   static_cast<int>(at.y * picture->scale()));
    EXPECT_TRUE(apptest::nearColour(pixel, colour))
        << name << ": " << pixel.red * 255 << " " << pixel.green * 255 << " " << pixel.blue * 255;
  }

  void openWithdrawal(const std::string& amount) {
    // Counted before the screen exists, so the wait below is for this screen's own loadCard and
    // not for an earlier one.
    const size_t before = sent("loadCard");
    withdrawal_ = std::make_shared<BQWithdrawCashViewController>();
    nav_->pushViewController(withdrawal_, false);
    // The request's arrival alone does not show that the screen has handled the answer, so the
    // button must accept touches as well before the amount is typed.
    ASSERT_TRUE(runUntil([&] { return sent("loadCard") == before + 1 && withdrawal_->btn()->isUserInteractionEnabled(); }));
    type(*withdrawal_->moneyText(), amount);
  }
  // The sheet on the key window: its row with `choice` tapped.
  void choose(const std::string& choice) {
    advance(0.5);
    plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
    ASSERT_TRUE(key);
    plat::ui::Button* row = nullptr;
    // There is no break: a later sheet overwrites the result of an earlier one, so with two sheets
    // up the one added last decides.
    for (const auto& v : key->subviews()) {
      if (dynamic_cast<BQActionSheet*>(v.get())) row = buttonTitled(*v, choice);
    }
    ASSERT_TRUE(row) << "no sheet row " << choice;
    ASSERT_TRUE(tap(*row));
    advance(0.5);
  }
  // The six digits into the password screen, twice.
  void setPassword(BQWithdrawCashPwdViewController& screen, const std::string& digits) {
    // Both rounds type into the same field, the first entry and then its repetition. The pause
    // lets the screen move on to the second round before more digits come.
    for (int i = 0; i < 2; ++i) {
      type(*screen.pwdView()->textField(), digits);
      advance(0.3);
    }
    // Callers tap this button next, so it has to be showing once the two equal entries are in.
    ASSERT_FALSE(screen.doneBtn()->isHidden());
  }
  // A code sent, then typed and checked: the password screen comes.
  void proveThePhone(const std::string& uid) {
    auto verify = top<BQBankCardVerifyViewController>();
    ASSERT_TRUE(verify);
    EXPECT_FALSE(verify->btn()->isEnabled()) << "an empty code cannot be sent";
    pictured("bank-card-verify", *verify->sendBtn(), 0xF2AD2E);
    ASSERT_TRUE(tap(*verify->sendBtn()));
    // Counting starts on an accepted sending and not on a refused one, so from here the service
    // holds a code to read.
    ASSERT_TRUE(runUntil([&] { return verify->counting(); })) << hud();
    // The code comes from the local service, so `uid` must be the teacher the test runs as. A
    // missing code becomes "" and fails the length check.
    const std::string code = money_.lastWithdrawAuthCode(uid).value_or("");
    ASSERT_EQ(code.size(), 6u);
    type(*verify->verifyText(), code);
    EXPECT_TRUE(verify->btn()->isEnabled());
    ASSERT_TRUE(tap(*verify->btn()));
    ASSERT_TRUE(runUntil([&] { return top<BQWithdrawCashPwdViewController>() != nullptr; })) << hud();
    EXPECT_EQ(lastField("verifyAuthCode", "auth_code"), code);
  }

  // Held by the test as well as by the navigation stack, so a test can check that the user comes
  // back to this very screen. Null until openWithdrawal has run.
  std::shared_ptr<BQWithdrawCashViewController> withdrawal_;
};

// Follows one set of entries through four screens. Each screen adds its part to WithdrawCashMgr,
// and the card goes to the server in a single addCard after the password is set; the withdrawal
// request follows it.
TEST_F(BankCardRoadTest, AFirstWithdrawalAddsTheCardWithEveryKeyThenWithdraws) {
  signInAs(kNewTeacher, kNewTeacherToken);
  readBalance();
  openWithdrawal("50");
  ASSERT_TRUE(tap(*withdrawal_->btn()));
  settle();
  auto add = top<BQAddBankCardViewController>();
  ASSERT_TRUE(add);
  EXPECT_FALSE(add->btn()->isEnabled());
  pictured("add-bank-card", *add->btn(), 0xB2B2B2);
  // The spaces around the name are deliberate: addCard must carry it trimmed.
  type(*add->nameTextField()->textField(), " Grace Miller ");
  type(*add->cardTextField()->textField(), "6222020200005678");
  type(*add->bankCardName()->textField(), "Bank of China");
  // Three of the four fields are filled, which is not enough; the branch typed next completes the
  // form.
  EXPECT_FALSE(add->btn()->isEnabled());
  type(*add->bankCardSubName()->textField(), "Hangzhou");
  EXPECT_TRUE(add->btn()->isEnabled());
  pictured("add-bank-card-filled", *add->btn(), 0xF2AD2E);
  ASSERT_TRUE(tap(*add->btn()));
  settle();
  EXPECT_EQ(sent("addCard") + sent("checkCard"), 0u) << "the card screens send nothing";

  auto info = top<BQBankCardInfoViewController>();
  ASSERT_TRUE(info);
  EXPECT_EQ(title(*info->countryBtn()), "+86");
  // Typed in capitals, but stored and sent in lower case as "ab12".
  type(*info->noTextField()->textField(), "AB12");
  type(*info->phoneTextField(), "7700900123");
  EXPECT_FALSE(info->btn()->isEnabled());
  // The type chosen last enables the button at once.
  ASSERT_TRUE(tap(*info->typeButton()));
  choose(quilm("passport"));
  EXPECT_EQ(info->noTypeTextField()->textField()->text(), quilm("passport"));
  EXPECT_EQ(info->cardType(), "2");
  EXPECT_TRUE(info->btn()->isEnabled());
  // The area-code list: the choice of +44.
  ASSERT_TRUE(tap(*info->countryBtn()));
  settle();
  auto list = top<CountryListViewController>();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->listStyle(), kAreaCodeListStyle);
  // The choice is handed to the screen directly instead of tapping a row, so the test also closes
  // the list itself. The model holds "44" without a plus sign; the button's title adds it, while
  // the stored nation_code stays "44".
  LocalModel uk;
  uk.areanumber = "44";
  info->countryListDidSelected(uk);
  nav_->popViewControllerAnimated(false);
  settle();
  EXPECT_EQ(title(*info->countryBtn()), "+44");
  pictured("bank-card-info", *info->btn(), 0xF2AD2E);
  ASSERT_TRUE(tap(*info->btn()));
  settle();
  EXPECT_EQ(WithdrawCashMgr::sharedInstance().pram("nation_code"), "44");
  EXPECT_EQ(WithdrawCashMgr::sharedInstance().pram("certificate_no"), "ab12");

  proveThePhone(kNewTeacher);
  EXPECT_EQ(lastField("sendAuthCode", "nation_code"), "44");
  EXPECT_EQ(lastField("sendAuthCode", "phone"), "7700900123");
  auto pwd = top<BQWithdrawCashPwdViewController>();
  setPassword(*pwd, "246802");
  pictured("withdrawal-password-screen", *pwd->doneBtn(), 0xF2AD2E);
  ASSERT_TRUE(tap(*pwd->doneBtn()));
  ASSERT_TRUE(runUntil([&] { return top<BQWithdrawCashDoneViewController>() != nullptr; })) << hud();

  const auto added = requestsTo(path("addCard"));
  ASSERT_EQ(added.size(), 1u);
  // The amount typed as "50" travels as "5000", in hundredths. If the service has no code, "?"
  // stands in for it, so the comparison fails instead of matching an empty field.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"nation_code", "44"},
      {"money", "5000"},
      {"username", "Grace Miller"},
      {"card_no", "6222020200005678"},
      {"bank_name", "Bank of China"},
      {"branch_bank_name", "Hangzhou"},
      {"certificate_type", "2"},
      {"certificate_no", "ab12"},
      {"phone_number", "7700900123"},
      {"auth_code", money_.lastWithdrawAuthCode(kNewTeacher).value_or("?")},
      {"password", "c812fdd566ab936f842e7c437488337c"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(fieldOf(added[0], key), value) << key;
  // Then the withdrawal, after the card.
  const auto withdrawn = requestsTo(path("request"));
  ASSERT_EQ(withdrawn.size(), 1u);
  // Compares with the moment addCard was answered, not sent: a withdrawal started while the card
  // was still being added would fail here.
  EXPECT_GT(withdrawn[0].sequence, added[0].answeredSequence);
  EXPECT_EQ(fieldOf(withdrawn[0], "password"), "c812fdd566ab936f842e7c437488337c");
  // The balance starts at 8000, so one withdrawal of 5000 leaves 3000; a repeated one would show.
  EXPECT_EQ(money_.ledger().balance(kNewTeacher).withdraw, 8000 - 5000);
  auto done = top<BQWithdrawCashDoneViewController>();
  // The done page names the card by its last four digits, 5678 here.
  EXPECT_EQ(done->bankInfo(), WithdrawCard::descriptionOf("Bank of China", "5678"));
  ASSERT_TRUE(money_.cardOnFile(kNewTeacher));
  EXPECT_EQ((*money_.cardOnFile(kNewTeacher))["password_hash"].asString(), "c812fdd566ab936f842e7c437488337c");
}

TEST_F(BankCardRoadTest, CardRulesRefuseWithTheirTextsAndFocus) {
  auto add = std::make_shared<BQAddBankCardViewController>();
  nav_->pushViewController(add, false);
  settle();
  struct Case {
    const char* name;
    const char* card;
    const char* bank;
    const char* branch;
    std::string refusal;
  };
  // Each refused row breaks one rule, in the order the form's fields stand. A lone space counts as
  // empty, and the card rows mark the limit: three digits are refused, four pass. The accepted row
  // has to stay last, because it pushes the next screen and `add` is then no longer on top.
  const std::vector<Case> cases = {
      {" ", "1234", "B", "S", quilm("enter_account_name")},
      {"N", " ", "B", "S", quilm("enter_card_num")},
      {"N", "123", "B", "S", quilm("enter_correct_card_num")},
      {"N", "1234", " ", "S", quilm("enter_bank_of_deposit")},
      {"N", "1234", "B", " ", quilm("enter_subbranch")},
      {"N", "1234", "B", "S", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    // Cleared for each row, so a text left by the row before cannot pass for this one's.
    plat::ui::ProgressHUD::resetForTesting();
    for (auto [row, text] : {std::pair{add->nameTextField(), c.name}, std::pair{add->cardTextField(), c.card},
                             std::pair{add->bankCardName(), c.bank}, std::pair{add->bankCardSubName(), c.branch}}) {
      row->textField()->setText(text);
    }
    // Called directly, so the refusals are reached whatever state the button is in.
    add->next();
    if (c.refusal.empty()) {
      EXPECT_TRUE(top<BQBankCardInfoViewController>());
      EXPECT_EQ(WithdrawCashMgr::sharedInstance().pram("card_no"), "1234");
    } else {
      EXPECT_EQ(hud(), c.refusal);
      EXPECT_EQ(nav_->topViewController(), add);
    }
  }
  // A 21st digit cannot be typed.
  nav_->popToViewController(add, false);
  add->cardTextField()->textField()->setText("");
  // Of the 21 digits typed, the first 20 stay and the last is dropped.
  type(*add->cardTextField()->textField(), "123456789012345678901");
  EXPECT_EQ(add->cardTextField()->textField()->text(), "12345678901234567890");

  // The reset form's own texts.
  auto form = std::make_shared<BQResetWithDrawPwdViewController>();
  form->setBankInfo("B (1234)");
  nav_->pushViewController(form, false);
  settle();
  EXPECT_EQ(form->cardTextField()->textField()->placeholder(), "B (1234)");
  // Unlike the add-card form, this button is enabled while the fields are empty; next() does the
  // checking and names the first thing wrong.
  EXPECT_TRUE(form->btn()->isEnabled());
  form->cardTextField()->textField()->setText("123");
  form->next();
  EXPECT_EQ(hud(), "请输入正确的卡号");
  EXPECT_TRUE(form->cardTextField()->textField()->isFirstResponder());
  form->cardTextField()->textField()->setText("1234");
  // With the card number and name now good, the check gets as far as the certificate type, which
  // has not been chosen.
  form->nameTextField()->textField()->setText("N");
  form->next();
  EXPECT_EQ(hud(), "请选择证件类型");
  // 17 digits are typed and 16 are kept.
  type(*form->phoneTextField()->textField(), "12345678901234567");
  EXPECT_EQ(form->phoneTextField()->textField()->text().size(), 16u);
  EXPECT_EQ(sent("checkCard"), 0u);
}

TEST_F(BankCardRoadTest, TheSmsButtonCountsDownAndAFailedSendingLeavesItUsable) {
  // The card screens are skipped here, so the values they would have stored are put in by hand
  // before the screen opens.
  WithdrawCashMgr::sharedInstance().setPram("phone_number", kPhone);
  WithdrawCashMgr::sharedInstance().setPram("nation_code", "86");
  auto verify = std::make_shared<BQBankCardVerifyViewController>();
  nav_->pushViewController(verify, false);
  settle();
  auto send = verify->sendBtn();
  EXPECT_EQ(title(*send), quilm("send_code"));

  // A refused sending: its text, and the button at once usable.
  // The refusal waits until the button has been looked at.
  apptest::HeldAnswer held(server_, "/liveapi/bank/withdraw/sendAuthCode",
                            testnet::Answer::envelope(315, "wrong phone number", Json::nullValue));
  ASSERT_TRUE(tap(*send));
  EXPECT_FALSE(send->isUserInteractionEnabled()) << "no second sending while one runs";
  held.release();
  ASSERT_TRUE(runUntil([&] { return send->isUserInteractionEnabled(); }));
  EXPECT_EQ(hud(), "wrong phone number");
  EXPECT_EQ(title(*send), quilm("send_code"));
  EXPECT_FALSE(verify->counting());

  // The service's own answer: the countdown.
  std::string error;
  // Installing the service again replaces the refusal set above with its real answers.
  ASSERT_TRUE(money_.install(&error)) << error;
  ASSERT_TRUE(tap(*send));
  ASSERT_TRUE(runUntil([&] { return verify->counting(); }));
  EXPECT_EQ(title(*send), quilm("send_code")) << "the title stays until the first tick";
  EXPECT_FALSE(send->isUserInteractionEnabled());
  // The countdown runs for 60 seconds: 59 is shown after 1 s, 2 after 58 s, 1 after 59 s, and the
  // resend title after 60 s, when the button takes touches again.
  advance(1);
  EXPECT_EQ(title(*send), LangUtil::fill(quilm("get_code"), {"59"}));
  advance(57);
  EXPECT_EQ(title(*send), LangUtil::fill(quilm("get_code"), {"2"}));
  advance(1);
  EXPECT_EQ(title(*send), LangUtil::fill(quilm("get_code"), {"1"}));
  EXPECT_FALSE(send->isUserInteractionEnabled());
  advance(1);
  EXPECT_EQ(title(*send), quilm("resend"));
  EXPECT_TRUE(send->isUserInteractionEnabled());
  settle();
  EXPECT_FALSE(verify->counting());
  // Further time must not change the title, which shows that the ticking has stopped.
  advance(5);
  EXPECT_EQ(title(*send), quilm("resend"));
  // One sending was refused and one accepted; the countdown sent nothing by itself.
  EXPECT_EQ(sent("sendAuthCode"), 2u);

  // A wrong code is the server's to refuse; the screen stays.
  type(*verify->verifyText(), "  ");
  ASSERT_TRUE(tap(*verify->btn()));
  // Waits for the button as well as the request, so the refusal has been handled before the top
  // screen is checked.
  ASSERT_TRUE(runUntil([&] { return sent("verifyAuthCode") == 1 && verify->btn()->isUserInteractionEnabled(); }));
  EXPECT_EQ(lastField("verifyAuthCode", "auth_code"), "  ") << "a code of spaces goes as typed";
  EXPECT_EQ(nav_->topViewController(), verify);
}

TEST_F(BankCardRoadTest, AForgottenPasswordIsResetAndTheSameScreenWithdrawsWithTheNewOne) {
  openWithdrawal("50");
  withdrawal_->next();
  advance(0.4);
  auto alert = withdrawal_->pwdAlert();
  ASSERT_TRUE(alert);
  type(*alert->pwdView().textField(), "000000");
  advance(0.5);
  ASSERT_TRUE(runUntil([&] { return withdrawal_->wrongPasswordAlert() != nullptr; }));
  advance(0.4);
  ASSERT_TRUE(tap(*buttonTitled(*withdrawal_->wrongPasswordAlert(), quilm("forgot_password"))));
  advance(0.5);
  auto info = top<BQResetWithDrawInfoViewController>();
  ASSERT_TRUE(info);
  // The white row at its left edge, before its text.
  pictured("reset-withdrawal-info", *info->cardRow(), 0xFFFFFF, info->cardRow()->bounds().width() / 2 - 5);
  ASSERT_TRUE(tap(*info->cardRow()));
  settle();
  auto form = top<BQResetWithDrawPwdViewController>();
  ASSERT_TRUE(form);
  // The form gets the card's description from the withdrawal screen by way of the information
  // screen.
  EXPECT_EQ(form->bankInfo(), withdrawal_->bankInfo());
  pictured("reset-withdrawal-form", *form->btn(), 0xF2AD2E);

  // Details that do not match the card: the server's text, the form stays.
  type(*form->cardTextField()->textField(), kCardNo);
  type(*form->nameTextField()->textField(), "Dan");
  ASSERT_TRUE(tap(*form->typeButton()));
  choose("护照");
  EXPECT_EQ(form->cardType(), "2");
  // One character off the number on file, so the server refuses. The corrected " GB1 " below is
  // trimmed and lower-cased to "gb1" before it is sent.
  type(*form->noTextField()->textField(), "GB2");
  type(*form->phoneTextField()->textField(), kPhone);
  ASSERT_TRUE(tap(*form->btn()));
  ASSERT_TRUE(runUntil([&] { return sent("checkCard") == 1 && form->btn()->isUserInteractionEnabled(); }));
  EXPECT_EQ(hud(), "the details do not match the card");
  EXPECT_EQ(nav_->topViewController(), form);
  form->noTextField()->textField()->setText(" GB1 ");
  ASSERT_TRUE(tap(*form->btn()));
  ASSERT_TRUE(runUntil([&] { return top<BQBankCardVerifyViewController>() != nullptr; })) << hud();
  EXPECT_EQ(lastField("checkCard", "certificate_no"), "gb1");
  EXPECT_EQ(lastField("checkCard", "money"), "5000");
  EXPECT_EQ(lastField("checkCard", "nation_code"), "86");
  // The code and password screens serve both roads. With this flag set, the password screen ends
  // in resetPassword instead of addCard and a withdrawal.
  EXPECT_TRUE(WithdrawCashMgr::sharedInstance().isresetPassword());

  proveThePhone(kCardTeacher);
  auto pwd = top<BQWithdrawCashPwdViewController>();
  setPassword(*pwd, "246802");
  ASSERT_TRUE(tap(*pwd->doneBtn()));
  ASSERT_TRUE(runUntil([&] { return pwd->successAlert() != nullptr; })) << hud();
  EXPECT_EQ(lastField("resetPassword", "password"), "c812fdd566ab936f842e7c437488337c");
  EXPECT_EQ(sent("addCard"), 0u);
  // The one request counted is the first attempt with the wrong password.
  EXPECT_EQ(sent("request"), 1u) << "the reset withdraws nothing";
  advance(0.4);
  ASSERT_TRUE(tap(*buttonTitled(*pwd->successAlert(), quilm("tip_comfirm_text"))));
  advance(0.5);
  EXPECT_EQ(nav_->topViewController(), withdrawal_);
  EXPECT_EQ(withdrawal_->moneyText()->text(), "50");

  // The same screen, the new password.
  withdrawal_->next();
  advance(0.4);
  // Fetched again, since the pointer held so far belongs to the alert of the first attempt.
  alert = withdrawal_->pwdAlert();
  ASSERT_TRUE(alert);
  type(*alert->pwdView().textField(), "246802");
  advance(0.5);
  ASSERT_TRUE(runUntil([&] { return top<BQWithdrawCashDoneViewController>() != nullptr; })) << hud();
  // Exactly one 5000 has gone: the attempt with the wrong password took nothing.
  EXPECT_EQ(money_.ledger().balance(kCardTeacher).withdraw, kWithdrawableFen - 5000);
}

}  // namespace bankcardroadtest
