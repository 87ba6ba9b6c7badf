// The withdrawal screen against the local money service: the amount checks,
// the card on file, the password alert and its double-MD5 hash on the
// wire, the wrong-password alert, the done screen with its notifications,
// money lowered once, and what a refusal or a lost answer leave; the
// six-square digit input and the password screen's two entries.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/BQTabBarController.h"
#include "app/core/CacheHelper.h"
#include "app/core/FileHelper.h"
#include "app/core/StringUtil.h"
#include "app/money/BQAddBankCardViewController.h"
#include "app/money/BQPwdAlertView.h"
#include "app/money/BQResetWithDrawInfoViewController.h"
#include "app/money/BQWithdrawCashDoneViewController.h"
#include "app/money/BQWithdrawCashPwdViewController.h"
#include "app/money/BQWithdrawCashViewController.h"
#include "app/money/BQWithdrawPwdView.h"
#include "app/money/BillCell.h"
#include "app/money/MoneyViewController.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/BQTitleAndTextField.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Snapshot.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/money/WithdrawTestSupport.h"

namespace withdrawalscreentest {

using namespace withdrawtest;

// The first button under `view` titled `title`.
plat::ui::Button* buttonTitled(plat::ui::View& view, const std::string& title) {
  // Searches depth first, starting with `view` itself, and returns null when no title matches. The
  // pointer belongs to the view tree, so it must not be kept after the view is gone.
  if (auto* b = dynamic_cast<plat::ui::Button*>(&view)) {
    // A button without a title counts as "", so it can match only an empty search text.
    if (b->titleForState(plat::ui::kControlStateNormal).value_or("") == title) return b;
  }
  // Runs for buttons as well, so a button whose own title differs doesn't hide one nested inside
  // it.
  for (const auto& sub : view.subviews()) {
    if (auto* found = buttonTitled(*sub, title)) return found;
  }
  return nullptr;
}

// The picture's pixel at a point of the window.
plat::ui::Color pixelAtPoint(const plat::ui::Image& picture, double x, double y) {
  // Window coordinates are in points and the picture in pixels: at a scale of 2, the point 10.5
  // reads pixel 21. Fractions are cut off.
  return picture.pixelAt(static_cast<int>(x * picture.scale()), static_cast<int>(y * picture.scale()));
}

// Fixture for the withdrawal screen. The usual order is open(), typeAmount(), askPassword(),
// enterDigits(); each step needs the state the one before it leaves, and screen_ must be set
// before the last three are used.
class WithdrawalScreenTest : public WithdrawTest {
 protected:
  // The withdrawal screen pushed, once its card answer is in.
  void open() {
    // The count is taken first because some tests open the screen twice, and only the new card
    // request may end the wait.
    const size_t before = sent("loadCard");
    screen_ = std::make_shared<BQWithdrawCashViewController>();
    nav_->pushViewController(screen_, false);
    // The button takes no touches until the card answer has been handled, so waiting for both
    // conditions keeps a test from tapping too early.
    ASSERT_TRUE(runUntil([&] { return sent("loadCard") == before + 1 && screen_->btn()->isUserInteractionEnabled(); }));
  }
  // Clears the field, then types one character at a time, so the field's editing handling runs as
  // it does for real keys.
  void typeAmount(const std::string& text) {
    auto field = screen_->moneyText();
    field->setText("");
    type(*field, text);
  }
  // The alert up, its opening done.
  std::shared_ptr<BQPwdAlertView> askPassword() {
    // Returns null when no alert comes up, for instance after a refused amount, and puts the
    // overlay's text in the failure message. Callers must check the result before using it.
    EXPECT_TRUE(tap(*screen_->btn()));
    auto alert = screen_->pwdAlert();
    EXPECT_TRUE(alert && alert->window()) << hud();
    if (!alert) return nullptr;
    // Lets the opening animation finish; the backdrop is visible from then on.
    advance(0.4);
    EXPECT_FALSE(alert->bgView().isHidden());
    return alert;
  }
  // Six digits into the alert: handed over 0.3 s later, as it shrinks away.
  // Types the digits and moves the clock to the hand-over 0.3 s after the
  // sixth, not past it: the request they start may be answered at once, and
  // the callers look at the screen before the answer is taken.
  void enterDigits(BQPwdAlertView& alert, const std::string& digits) {
    type(*alert.pwdView().textField(), digits);
    // The alert hands the digits over and leaves in one step of the
    // clock; stopping right there keeps the request's answer for later.
    for (int i = 0; i < 60 && alert.window(); ++i) advance(0.01);
    EXPECT_FALSE(alert.window()) << "the alert leaves with the digits";
  }
  // Reads the server's ledger, not the app's own figure, so it shows whether money really moved.
  int64_t withdrawable() { return money_.ledger().balance(kCardTeacher).withdraw; }

  std::shared_ptr<BQWithdrawCashViewController> screen_;
};

TEST_F(WithdrawalScreenTest, AmountsAreCheckedAgainstTheWholeWithdrawableYuan) {
  open();
  // The balance of 12345 fen offers 123 whole yuan; the 45 fen cannot be withdrawn.
  EXPECT_EQ(screen_->moneyText()->placeholder(), LangUtil::fillNumber(quilm("can_withdraws_cash"), 123));
  // The line above compares two texts built the same way and would pass if the number were missing
  // from both, so the number itself is looked for here.
  EXPECT_NE(screen_->moneyText()->placeholder().find("123"), std::string::npos);
  EXPECT_FALSE(screen_->btn()->isEnabled()) << "an empty field keeps the button disabled";
  type(*screen_->moneyText(), "1");
  EXPECT_TRUE(screen_->btn()->isEnabled());
  screen_->moneyText()->deleteBackward();
  EXPECT_FALSE(screen_->btn()->isEnabled());

  struct Case {
    std::string typed;
    std::string refusal;  // empty: passes to the password alert
  };
  // The limit is 123 yuan. "123" passes, "124" is too much, and "123.45" is refused for its
  // fraction although the balance would cover it. Zero, a negative amount and blanks share one
  // refusal.
  const std::vector<Case> cases = {
      {"123", ""},
      {"123.45", tobrek("please_enter_good_money")},
      {"124", quilm("abover_amount_of_money")},
      {"0", quilm("please_enter_correct_amount_of_money")},
      {"-5", quilm("please_enter_correct_amount_of_money")},
      {"   ", quilm("please_enter_correct_amount_of_money")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("amount \"" + c.typed + "\"");
    typeAmount(c.typed);
    // The button asks only for a text that isn't empty, so even three spaces enable it; the real
    // checks happen in next().
    ASSERT_TRUE(screen_->btn()->isEnabled());
    // Removes the previous case's overlay, which hud() would otherwise report as this case's
    // refusal.
    plat::ui::ProgressHUD::resetForTesting();
    screen_->next();
    if (c.refusal.empty()) {
      auto alert = screen_->pwdAlert();
      ASSERT_TRUE(alert && alert->window());
      EXPECT_EQ(alert->titleLabel().text(), quilm("please_enter_drowsWith_cash_password"));
      // The amount is stored in fen as soon as it passes, before a password is typed: 123 yuan
      // become "12300".
      EXPECT_EQ(WithdrawCashMgr::sharedInstance().pram("money"), "12300");
      alert->close();
      advance(0.2);
      EXPECT_FALSE(alert->window());
    } else {
      EXPECT_EQ(hud(), c.refusal);
      EXPECT_TRUE(screen_->moneyText()->isFirstResponder());
      // The screen may still hold the closed alert of the first case, so what counts is whether it
      // is in a window, not whether the pointer is set.
      EXPECT_FALSE(screen_->pwdAlert() && screen_->pwdAlert()->window());
    }
  }
  EXPECT_EQ(sent("request"), 0u);

  // Spaces around are trimmed before the checks and the amount goes in fen.
  typeAmount(" 50 ");
  screen_->next();
  // The trimmed amount is written back into the field, so the user sees what will be sent.
  EXPECT_EQ(screen_->moneyText()->text(), "50");
  EXPECT_EQ(WithdrawCashMgr::sharedInstance().pram("money"), "5000");
  EXPECT_EQ(WithdrawCashMgr::sharedInstance().pram("nation_code"), "86");
}

TEST_F(WithdrawalScreenTest, TheCardOnFileWithdrawsOnceAndTheDoneScreenTellsTheWallet) {
  auto wallet = std::make_shared<MoneyViewController>();
  // The flag must be set before the push; without it the conversion area, and with it the button
  // tapped below, is hidden.
  wallet->setHasWithdraw(1);
  nav_->pushViewController(wallet, false);
  ASSERT_TRUE(runUntil([&] { return !wallet->usermoneyCell()->cashLabel()->text().empty(); }));
  settle();
  // The wallet's "Converte into Hongbao" button opens the withdrawal screen.
  auto convert = wallet->usermoneyCell()->withdrawBtn();
  ASSERT_TRUE(convert);
  EXPECT_EQ(convert->titleForState(plat::ui::kControlStateNormal).value_or(""),
            LangUtil::langForKey("Converte into Hongbao", "varsk"));
  ASSERT_TRUE(tap(*convert));
  // open() isn't used here, so the screen that the tap pushed is stored for askPassword() and
  // typeAmount().
  screen_ = top<BQWithdrawCashViewController>();
  ASSERT_TRUE(screen_);
  // An exact count of 1 works because nothing else in this test has asked for the card.
  ASSERT_TRUE(runUntil([&] { return sent("loadCard") == 1 && screen_->btn()->isUserInteractionEnabled(); }));
  // The last four digits alone give the same description as the full card number, since only those
  // four are shown.
  const std::string description = WithdrawCard::descriptionOf("Bank of China", "1234");
  EXPECT_EQ(screen_->bankInfo(), description);
  ASSERT_TRUE(screen_->cardRow());
  EXPECT_EQ(screen_->cardRow()->textField()->text(), description);
  EXPECT_FALSE(screen_->cardRow()->textField()->isEnabled());
  EXPECT_GT(screen_->moneyRow()->frame().minY(), screen_->cardRow()->frame().maxY());
  EXPECT_EQ(WithdrawCashMgr::sharedInstance().pram("nation_code"), "86");

  typeAmount("50");
  auto alert = askPassword();
  ASSERT_TRUE(alert);
  apptest::drawn(*window_, "withdrawal-password");
  std::vector<std::string> heard;
  // Listening starts before the digits go in, so no notice is missed; `heard` collects the names
  // in the order they were posted.
  moneytest::Heard notices({kNotificationWithdrawCashSuccess, kNotificationMoneyUpdateBalance,
                            kNotificationMoneyUpdateList, kNotificationMoneyUpdateMainView},
                           &heard);
  // Holds back the server's answer to the withdrawal, so the screen can be examined while the
  // request is still running. It must be in place before the digits start the request.
  apptest::AnswerGate gate(server_, path("request"));
  ASSERT_TRUE(gate.holding());
  enterDigits(*alert, kPassword);
  // The request is on its way: a tap now sends nothing and asks nothing.
  EXPECT_FALSE(screen_->btn()->isUserInteractionEnabled());
  tap(*screen_->btn());
  // The same alert object as before shows that the tap opened no new one.
  EXPECT_EQ(screen_->pwdAlert(), alert) << "no second alert while the request runs";
  gate.open();
  ASSERT_TRUE(runUntil([&] { return top<BQWithdrawCashDoneViewController>() != nullptr; })) << hud();
  ASSERT_EQ(sent("request"), 1u);
  EXPECT_EQ(lastField("request", "money"), "5000");
  // The expected hash is a fixed value worked out separately, so a mistake in the app's hashing
  // can't cancel itself out.
  EXPECT_EQ(lastField("request", "password"), kPasswordHash);
  // 12345 fen less 5000 leave 7345 on the server.
  EXPECT_EQ(withdrawable(), kWithdrawableFen - 5000);

  auto done = top<BQWithdrawCashDoneViewController>();
  // The done screen is handed the amount in fen and shows it in yuan: "5000" becomes "50.00".
  EXPECT_EQ(done->money(), "5000");
  EXPECT_EQ(done->moneyLabel()->text(), "50.00");
  EXPECT_EQ(done->cardLabel()->text(), description);
  // With no back button, the user can't return to the withdrawal form and send the same amount
  // again.
  EXPECT_TRUE(done->navigationItem()->hidesBackButton());
  // The comparison covers order and number: success is announced first, and each notice is posted
  // once.
  EXPECT_EQ(heard, (std::vector<std::string>{kNotificationWithdrawCashSuccess, kNotificationMoneyUpdateBalance,
                                             kNotificationMoneyUpdateList, kNotificationMoneyUpdateMainView}));
  settle();
  auto picture = apptest::drawn(*window_, "withdrawal-done");
  ASSERT_TRUE(picture);
  // The orange "done" button, and the applied picture's orange disc.
  const plat::ui::Point button = plat::ui::TouchInjector::centerInWindow(*done->doneBtn());
  // Sixty points left of the centre, to read the button's colour beside its title.
  EXPECT_TRUE(apptest::nearColour(pixelAtPoint(*picture, button.x - 60, button.y), 0xF2AD2E));
  EXPECT_TRUE(apptest::nearColour(
      pixelAtPoint(*picture, window_->bounds().width() / 2 - 20, done->viewTop() + 45 + 26), 0xF2AD2E));

  // Back to the wallet, whose list now holds the withdrawal once.
  std::vector<std::string> popped;
  moneytest::Heard pops({kNotificationPopToViewController}, &popped);
  ASSERT_TRUE(tap(*done->doneBtn()));
  settle();
  // The done button leaves both the done screen and the withdrawal screen, with a single pop
  // notice, and lands on the same wallet object.
  EXPECT_EQ(nav_->topViewController(), wallet);
  EXPECT_EQ(popped.size(), 1u);
  // The wallet reloads after the notice, so its new list is waited for. The count must be exactly
  // 1: 0 means it isn't reloaded yet, and 2 would be a withdrawal booked twice.
  ASSERT_TRUE(runUntil([&] {
    size_t n = 0;
    for (const auto& day : wallet->sections()) {
      for (const auto& bill : day.items) n += bill && bill->order_src == BillCell::kKindHongbao ? 1 : 0;
    }
    return n == 1;
  }));
  EXPECT_EQ(sent("request"), 1u);
  EXPECT_EQ(withdrawable(), kWithdrawableFen - 5000);
}

TEST_F(WithdrawalScreenTest, TheScreenPictureShowsTheCardAndTheOrangeButton) {
  open();
  typeAmount("50");
  settle();
  auto picture = apptest::drawn(*window_, "withdrawal");
  ASSERT_TRUE(picture);
  const plat::ui::Point button = plat::ui::TouchInjector::centerInWindow(*screen_->btn());
  EXPECT_TRUE(apptest::nearColour(pixelAtPoint(*picture, button.x - 60, button.y), 0xF2AD2E));
  // The white rows on the grey page.
  const plat::ui::Point row = plat::ui::TouchInjector::centerInWindow(*screen_->cardRow());
  // Four points from the right edge, where the row has no text and its white must still reach.
  EXPECT_TRUE(apptest::nearColour(pixelAtPoint(*picture, window_->bounds().width() - 4, row.y), 0xFFFFFF));
  // Five points below the card row, in the strip between it and the amount row.
  EXPECT_TRUE(apptest::nearColour(pixelAtPoint(*picture, 4, screen_->cardRow()->frame().maxY() + 5), 0xF2F2F2));
}

TEST_F(WithdrawalScreenTest, AWrongPasswordOffersTryAgainAndTheReset) {
  open();
  typeAmount("50");
  auto alert = askPassword();
  ASSERT_TRUE(alert);
  enterDigits(*alert, "000000");
  // The wrong-password alert appears only after the server has refused, so it is waited for and
  // not expected at once.
  ASSERT_TRUE(runUntil([&] { return screen_->wrongPasswordAlert() && screen_->wrongPasswordAlert()->window(); }));
  EXPECT_EQ(lastField("request", "password"), WithdrawCashMgr::passwordHash("000000"));
  auto wrong = screen_->wrongPasswordAlert();
  advance(0.4);
  ASSERT_TRUE(buttonTitled(*wrong, quilm("try_again")));
  ASSERT_TRUE(buttonTitled(*wrong, quilm("forgot_password")));
  ASSERT_TRUE(tap(*buttonTitled(*wrong, quilm("try_again"))));
  advance(0.2);
  EXPECT_FALSE(wrong->window());
  EXPECT_EQ(nav_->topViewController(), screen_);
  EXPECT_EQ(screen_->moneyText()->text(), "50") << "the amount stays as typed";
  // A refused password must leave the server's balance whole.
  EXPECT_EQ(withdrawable(), kWithdrawableFen);

  // A second attempt: a new alert; wrong again, and the reset this time.
  auto second = askPassword();
  ASSERT_TRUE(second);
  // Each attempt gets an alert of its own, so no digits from the first are left in it.
  EXPECT_NE(second, alert);
  enterDigits(*second, "111111");
  // The screen keeps its pointer to the first wrong-password alert after that one closes, so the
  // wait is for a different one.
  ASSERT_TRUE(runUntil([&] { return screen_->wrongPasswordAlert() != wrong && screen_->wrongPasswordAlert(); }));
  advance(0.4);
  ASSERT_TRUE(tap(*buttonTitled(*screen_->wrongPasswordAlert(), quilm("forgot_password"))));
  advance(0.2);
  auto reset = top<BQResetWithDrawInfoViewController>();
  ASSERT_TRUE(reset);
  // The reset screen receives the card's description from this screen.
  EXPECT_EQ(reset->bankInfo(), screen_->bankInfo());
  EXPECT_EQ(sent("request"), 2u);
  EXPECT_EQ(withdrawable(), kWithdrawableFen);
}

TEST_F(WithdrawalScreenTest, ARefusalAndALostAnswerLeaveTheAmountAndTheButton) {
  // The client thinks more is withdrawable than the server does.
  MoneyMgr::sharedInstance().setWithdraw_money(50000);
  open();
  typeAmount("200");
  auto alert = askPassword();
  ASSERT_TRUE(alert);
  enterDigits(*alert, kPassword);
  ASSERT_TRUE(runUntil([&] { return !hud().empty(); }));
  // The server's own message is shown unchanged, not a text of the app.
  EXPECT_EQ(hud(), "above the withdrawable amount");
  EXPECT_TRUE(screen_->btn()->isUserInteractionEnabled());
  EXPECT_EQ(nav_->topViewController(), screen_);
  EXPECT_EQ(screen_->moneyText()->text(), "200");
  EXPECT_EQ(withdrawable(), kWithdrawableFen);

  testnet::Answer lost;
  // The connection closes without an answer, so the app can't know the outcome.
  lost.closeConnection = true;
  server_.setAnswer(path("request"), lost);
  // The refusal's overlay may still be up and would end the next wait at once.
  plat::ui::ProgressHUD::resetForTesting();
  // This amount is within the balance, so the lost answer is the only thing that can go wrong.
  typeAmount("50");
  alert = askPassword();
  ASSERT_TRUE(alert);
  enterDigits(*alert, kPassword);
  ASSERT_TRUE(runUntil([&] { return !hud().empty(); }));
  EXPECT_EQ(hud(), LangUtil::langForKey("live_playback_playerr", "demvo"));
  EXPECT_TRUE(screen_->btn()->isUserInteractionEnabled());
  EXPECT_EQ(nav_->topViewController(), screen_);
  EXPECT_EQ(screen_->moneyText()->text(), "50");
  EXPECT_EQ(withdrawable(), kWithdrawableFen);
}

TEST_F(WithdrawalScreenTest, TheBackdropClosesTheAlertWithoutADigitHandedOn) {
  open();
  typeAmount("50");
  auto alert = askPassword();
  ASSERT_TRUE(alert);
  bool handed = false;
  // Replaces the handler set by the screen, so digits handed over would be seen here.
  alert->setBack([&](const std::string&) { handed = true; });
  // A point near the window's corner, outside the alert's box, so the touch lands on the backdrop.
  plat::ui::TouchInjector(*window_).tap({5, 5});
  advance(0.2);
  EXPECT_FALSE(alert->window());
  EXPECT_FALSE(handed);
  EXPECT_EQ(nav_->topViewController(), screen_);
  EXPECT_EQ(screen_->moneyText()->text(), "50");
  // Gives a request sent by mistake time to reach the server before the count.
  settle();
  EXPECT_EQ(sent("request"), 0u);
}

TEST_F(WithdrawalScreenTest, ACardOfThreeCharactersIsDescribedByTheWholeNumber) {
  Json::Value card(Json::objectValue);
  card["bank_name"] = "B";
  card["card_no"] = "123";
  card["nation_code"] = "44";
  // Set before open(), which asks for the card; this answer takes the place of the seeded card.
  answer("bank/withdraw/loadCard", 0, card);
  open();
  // With fewer than four characters there are no last four to cut out, so "123" is shown whole.
  EXPECT_EQ(screen_->bankInfo(), LangUtil::fill(quilm("last_number"), {"B", "123"}));
  // The code comes from the card answer: "44" here, against the seeded card's "86".
  EXPECT_EQ(WithdrawCashMgr::sharedInstance().pram("nation_code"), "44");
  EXPECT_EQ(WithdrawCard::descriptionOf("B", "6222020200001234"), LangUtil::fill(quilm("last_number"), {"B", "1234"}));
}

// The card answer carries the whole card number: it is shown as its last
// four digits and stored nowhere on the device, the response cache (which
// keeps the other answers, the balance's among them) included.
TEST_F(WithdrawalScreenTest, TheCardNumberIsNotStoredOnTheDevice) {
  open();
  ASSERT_EQ(screen_->bankInfo(), LangUtil::fill(quilm("last_number"), {"Bank of China", "1234"}));
  bool answered = false;
  // Asks for the card again to prove that the whole number does reach the device; otherwise the
  // search below would find nothing for the wrong reason.
  WithdrawCashMgr::sharedInstance().loadCard(
      [&](const Json::Value& envelope) {
        answered = true;
        EXPECT_EQ(envelope["content"]["card_no"].asString(), kCardNo);
      },
      [&](const std::string& error) { ADD_FAILURE() << error; });
  ASSERT_TRUE(runUntil([&] { return answered; }));
  settle();

  const std::string documents = FileHelper::sharedInstance().getDocumentPath();
  const auto cached = plat::FileManager::contentsOfDirectory(documents + CacheHelper::kFolder);
  ASSERT_TRUE(cached);
  // Shows that caching is at work, so the missing number is due to this answer being kept out of
  // the cache.
  EXPECT_FALSE(cached->empty()) << "the other answers are kept";
  const auto paths = plat::FileManager::subpathsOfDirectory(documents);
  ASSERT_TRUE(paths);
  // Goes through all files under the documents folder, not only the cache, and searches the raw
  // bytes whatever the format.
  for (const std::string& path : *paths) {
    const std::string full = documents + "/" + path;
    if (plat::FileManager::isDirectory(full)) continue;
    const auto bytes = plat::FileManager::contentsOfFile(full);
    ASSERT_TRUE(bytes) << path;
    EXPECT_EQ(bytes->find(kCardNo), std::string::npos) << path;
  }
}

TEST_F(WithdrawalScreenTest, WithoutACardTheButtonStartsTheAddCardRoad) {
  signInAs(kNewTeacher, kNewTeacherToken);
  // The figures are read again for the new account; its 8000 fen allow 80 yuan, so an amount of 50
  // passes.
  readBalance();
  // Set to true beforehand, so the check below shows that starting the add-card road clears it.
  WithdrawCashMgr::sharedInstance().setIsresetPassword(true);
  open();
  EXPECT_TRUE(screen_->bankInfo().empty());
  EXPECT_FALSE(screen_->cardRow());
  typeAmount("50");
  ASSERT_TRUE(tap(*screen_->btn()));
  settle();
  EXPECT_TRUE(top<BQAddBankCardViewController>());
  EXPECT_FALSE(WithdrawCashMgr::sharedInstance().isresetPassword());
  EXPECT_EQ(sent("request"), 0u);

  // A failed card answer leaves the same no-card layout.
  nav_->popViewControllerAnimated(false);
  // A non-zero code stands for a failed card request. The screen must still become usable, since
  // open() waits for its button to accept touches.
  answer("bank/withdraw/loadCard", 5, Json::Value());
  open();
  EXPECT_FALSE(screen_->cardRow());
}

// The digit input on its own.
class DigitInputTest : public WithdrawTest, public BQWithdrawPwdViewDelegate {
 protected:
  void SetUp() override {
    WithdrawTest::SetUp();
    // Six squares of 41 points fill the width of 246.
    input_ = BQWithdrawPwdView::initWithFrame(plat::ui::Rect(0, 0, 246, 41));
    window_->addSubview(input_);
    // The test framework owns the fixture, so this handle has a deleter that does nothing; a
    // normal one would delete the fixture a second time. It is kept in a member so the delegate
    // stays valid throughout the test.
    holder_ = std::shared_ptr<BQWithdrawPwdViewDelegate>(this, [](BQWithdrawPwdViewDelegate*) {});
    input_->setDelegate(holder_);
  }
  // Records each hand-over, so a test can check both the digits and how often they came.
  void textFieldDidEnd(const std::string& text) override { ended.push_back(text); }
  void textFieldBackspeace(const std::string& text) override { deleted.push_back(text); }

  std::shared_ptr<BQWithdrawPwdView> input_;
  std::shared_ptr<BQWithdrawPwdViewDelegate> holder_;
  std::vector<std::string> ended;
  std::vector<std::string> deleted;
};

TEST_F(DigitInputTest, SixDigitsAreHandedOnOnce0point3SecondsAfterTheSixth) {
  auto field = input_->textField();
  EXPECT_TRUE(field->isSecureTextEntry());
  EXPECT_EQ(field->keyboardType(), plat::ui::KeyboardType::NumberPad);
  // The input takes the keyboard by itself, without a tap.
  EXPECT_TRUE(field->isFirstResponder());
  type(*field, "12345");
  EXPECT_EQ(input_->shownDots(), 5u);
  // With five digits in, two more would exceed six; the whole insertion is refused, not cut to the
  // one that fits.
  field->insertText("12");
  EXPECT_EQ(field->text(), "12345") << "a paste of two is refused";
  EXPECT_EQ(input_->shownDots(), 5u);
  type(*field, "6");
  EXPECT_EQ(input_->shownDots(), 6u);
  type(*field, "7");
  EXPECT_EQ(field->text(), "123456") << "a seventh key is refused";
  EXPECT_EQ(input_->shownDots(), 6u);
  // The hand-over is due at 0.30 s: nothing may have come at 0.29, and the next hundredth brings
  // it.
  advance(0.29);
  EXPECT_TRUE(ended.empty());
  advance(0.01);
  EXPECT_EQ(ended, (std::vector<std::string>{"123456"}));
  // Another second shows that the timer doesn't repeat.
  advance(1);
  EXPECT_EQ(ended.size(), 1u);

  field->deleteBackward();
  // The deletion is reported with the text that remains, not with the digit removed.
  EXPECT_EQ(deleted, (std::vector<std::string>{"12345"}));
  EXPECT_EQ(input_->shownDots(), 5u);
  input_->setPwdZero();
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(input_->shownDots(), 0u);
}

TEST_F(DigitInputTest, ADeletionBeforeTheHandOverCancelsIt) {
  auto field = input_->textField();
  type(*field, "123456");
  advance(0.1);
  // A tenth of a second after the sixth digit the hand-over is still pending; deleting a digit
  // must call it off, or an incomplete or outdated password would be passed on.
  field->deleteBackward();
  advance(1);
  EXPECT_TRUE(ended.empty()) << "five digits are no password";
  type(*field, "6");
  // The new sixth digit starts a full delay of its own.
  advance(0.3);
  EXPECT_EQ(ended, (std::vector<std::string>{"123456"}));
}

TEST_F(WithdrawTest, ThePasswordScreenWantsTwoEqualEntries) {
  WithdrawCashMgr::sharedInstance().setPram("money", "5000");
  auto screen = std::make_shared<BQWithdrawCashPwdViewController>();
  nav_->pushViewController(screen, false);
  settle();
  auto field = screen->pwdView()->textField();
  EXPECT_EQ(screen->titleLabel()->text(), quilm("enter_drawsWith_password"));
  EXPECT_TRUE(screen->doneBtn()->isHidden());
  type(*field, "123456");
  advance(0.3);
  // The first entry is kept in pwd() and the field is emptied, so the same input serves for the
  // confirmation.
  EXPECT_EQ(screen->pwd(), "123456");
  EXPECT_EQ(screen->titleLabel()->text(), quilm("enter_again_to_confirm"));
  EXPECT_EQ(field->text(), "");
  type(*field, "654321");
  advance(0.3);
  EXPECT_EQ(hud(), quilm("twice_password_not_compare"));
  EXPECT_EQ(screen->titleLabel()->text(), quilm("enter_drawsWith_password"));
  // A mismatch drops the first entry too, so the user starts over with both; that is why the
  // digits are typed twice again below.
  EXPECT_EQ(screen->pwd(), "");
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(screen->pwdView()->shownDots(), 0u);

  type(*field, "123456");
  advance(0.3);
  type(*field, "123456");
  advance(0.3);
  EXPECT_FALSE(screen->doneBtn()->isHidden());
  // After a match the digits stay in the field, so the user can still change them.
  EXPECT_EQ(field->text(), "123456");
  field->deleteBackward();
  // The button may show only while the field holds a matching entry, so one deletion hides it
  // again.
  EXPECT_TRUE(screen->doneBtn()->isHidden());
  type(*field, "6");
  advance(0.3);
  // The first entry survived the deletion: retyping the last digit matches again once the 0.3 s
  // are over.
  EXPECT_FALSE(screen->doneBtn()->isHidden());
  // A touch on the page leaves the keypad up.
  plat::ui::TouchInjector(*window_).tap({20, 600});
  EXPECT_TRUE(field->isFirstResponder());
  settle();
  // Matching entries alone send nothing; the done button was never tapped.
  EXPECT_EQ(sent("addCard") + sent("resetPassword"), 0u);
}

}  // namespace withdrawalscreentest
