// The reward popup against the local server's live-room and money
// services, on the manual clock: the amount chosen from the buttons and the
// field (a table of inputs), the bounds and the cached balance, confirm's
// enabled state, the server's acceptance (the teacher credited), refusal
// and silence, the keyboard's moves, closing, and a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/core/TimeUtil.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveRewardView.h"
#include "app/money/MoneyMgr.h"
#include "app/ui/BQTextField.h"
#include "platform/WorkQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/app/live/LiveTestSupport.h"

namespace liverewardviewtest {

namespace ui = plat::ui;
constexpr const char* kRewardApi = "v2/multilive/record/rewardTeacher";
constexpr const char* kPlaybackApi = "v2/multilive/record/rewardTeacherInPlayback";

class Delegate : public LiveRewardViewDelegate {
 public:
  void giveSucc(int64_t amount) override { heard.push_back("succ " + std::to_string(amount)); }
  void giveFileByNoTEnough() override { heard.push_back("not enough"); }
  std::vector<std::string> heard;
};

class LiveRewardViewTest : public livetest::LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    ui::Toast::resetForTesting();
    ui::Keyboard::shared().resetForTesting();
    delegate_ = std::make_shared<Delegate>();
    course_ = std::make_shared<LiveModel>();
    course_->course_id = livetest::kCourse;
  }
  void TearDown() override {
    if (view_) view_->cancle();
    pass(1);
    view_.reset();
    ui::Keyboard::shared().resetForTesting();
    ui::Toast::resetForTesting();
    LiveTest::TearDown();
  }
  // A popup with the given cached balance, its own balance request
  // answered (the answer sets the cached balance again: the test's value
  // is set after it).
  void open(double cachedFen, int showType = LiveRewardView::kShowLive) {
    const size_t before = countOf("bank/account/getBalance");
    view_ = LiveRewardView::init();
    view_->setLiveInfo(course_);
    view_->setDelegate(delegate_);
    view_->setShowType(showType);
    view_->show();
    ASSERT_TRUE(runUntil([&] { return countOf("bank/account/getBalance") > before; }));
    settle();
    MoneyMgr::sharedInstance().setAvailable_money(cachedFen);
  }
  ui::Button& amount(int coins) {
    for (const auto& b : view_->btns()) {
      if (b->tag() == coins) return *b;
    }
    ADD_FAILURE() << "no button " << coins;
    return *view_->btns()[0];
  }
  void type(const std::string& text) {
    for (char c : text) view_->tfMoney().insertText(std::string(1, c));
  }
  void tap(ui::Button& button) { button.sendActionsForControlEvents(ui::kControlEventTouchUpInside); }
  bool open() const { return view_->superview() != nullptr && !view_->isClosed(); }

  std::shared_ptr<Delegate> delegate_;
  std::shared_ptr<LiveModel> course_;
  std::shared_ptr<LiveRewardView> view_;
};

struct AmountCase {
  const char* name;
  int button;          // 0: none tapped
  const char* typed;   // typed after the button
  double cachedFen;
  const char* sentFen;  // nullptr: nothing sent
  const char* placeholderKey;  // the error shown, or nullptr
  const char* delegateHeard;   // nullptr: nothing
};

class LiveRewardAmountTest : public LiveRewardViewTest, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(LiveRewardAmountTest, TheAmountIsCheckedThenSent) {
  const AmountCase& c = GetParam();
  open(c.cachedFen);
  if (c.button) tap(amount(c.button));
  type(c.typed);
  EXPECT_TRUE(view_->btnComfirm().isEnabled());
  const size_t before = countOf(kRewardApi);
  tap(view_->btnComfirm());
  if (c.sentFen) {
    ASSERT_TRUE(runUntil([&] { return countOf(kRewardApi) > before; }));
    EXPECT_EQ(fieldOf(lastTo(kRewardApi), "reward_amount"), c.sentFen);
    EXPECT_EQ(fieldOf(lastTo(kRewardApi), "course_id"), livetest::kCourse);
  }
  settle();
  pass(LiveRewardView::kFadeSeconds);
  if (!c.sentFen) {
    EXPECT_EQ(countOf(kRewardApi), before);
  }
  if (c.placeholderKey) {
    EXPECT_EQ(view_->tfMoney().placeholder(), LangUtil::langForKey(c.placeholderKey, "tobrek"));
    EXPECT_EQ(view_->tfMoney().layer().borderColor(), ui::Color::redColor());
    EXPECT_TRUE(open()) << "an amount out of range keeps the popup";
  } else {
    EXPECT_EQ(view_->tfMoney().placeholder(), LangUtil::langForKey("rewardOther", "tobrek"));
  }
  if (c.delegateHeard) {
    EXPECT_EQ(delegate_->heard, std::vector<std::string>{c.delegateHeard});
  } else {
    EXPECT_TRUE(delegate_->heard.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, LiveRewardAmountTest,
    ::testing::Values(
        // The typing deselects the button; the typed value wins.
        AmountCase{"ButtonThenTyped", 20, "300", 30000, "30000", nullptr, "succ 30000"},
        // The typing deselects "20" and 0 is not above 0: nothing is chosen.
        AmountCase{"ButtonThenZero", 20, "0", 30000, nullptr, "rewardNotZero", nullptr},
        AmountCase{"TypedZero", 0, "000", 30000, nullptr, "rewardNotZero", nullptr},
        // The largest amount passes the bound (the server then refuses it:
        // the student holds less, the popup closes without the delegate).
        AmountCase{"MaximumPasses", 0, "5000", 500000, "500000", nullptr, nullptr},
        AmountCase{"AboveMaximum", 0, "5001", 1e9, nullptr, "rewardMaxCoins", nullptr},
        // A cached balance one fen short: closed, nothing sent.
        AmountCase{"OneFenShort", 50, "", 4999, nullptr, nullptr, "not enough"},
        AmountCase{"ExactlyCovered", 50, "", 5000, "5000", nullptr, "succ 5000"},
        // Leading digits count, as an integer reading of the text does.
        AmountCase{"DigitsThenText", 0, "12ab", 30000, "1200", nullptr, "succ 1200"}),
    [](const ::testing::TestParamInfo<AmountCase>& info) { return std::string(info.param.name); });

TEST_F(LiveRewardViewTest, ConfirmIsEnabledOnlyByAChoice) {
  open(30000);
  EXPECT_FALSE(view_->btnComfirm().isEnabled()) << "nothing chosen yet";
  // Cancel, the title and confirm in the bar; the amounts in two rows.
  EXPECT_EQ(view_->btnCancle().tag(), LiveRewardView::kTagCancel);
  EXPECT_EQ(view_->btnComfirm().tag(), LiveRewardView::kTagConfirm);
  EXPECT_DOUBLE_EQ(view_->btnComfirm().frame().maxX(), view_->frame().width());
  std::vector<int> tags;
  for (const auto& b : view_->btns()) tags.push_back(static_cast<int>(b->tag()));
  EXPECT_EQ(tags, (std::vector<int>{5, 20, 50, 100, 500, 1000}));
  EXPECT_EQ(amount(100).frame().x(), amount(5).frame().x());
  EXPECT_GT(amount(100).frame().y(), amount(5).frame().maxY());

  type("12");
  EXPECT_TRUE(view_->btnComfirm().isEnabled());
  view_->tfMoney().deleteBackward();
  EXPECT_TRUE(view_->btnComfirm().isEnabled()) << "one character is left";
  view_->tfMoney().deleteBackward();
  EXPECT_FALSE(view_->btnComfirm().isEnabled()) << "the last character went";
  type("7");
  EXPECT_TRUE(view_->btnComfirm().isEnabled());
  view_->tfMoney().deleteBackward();
  EXPECT_FALSE(view_->btnComfirm().isEnabled());

  // A button selects itself alone, empties the field and enables confirm.
  type("9");
  tap(amount(500));
  EXPECT_EQ(view_->tfMoney().text(), "");
  EXPECT_TRUE(view_->btnComfirm().isEnabled());
  EXPECT_TRUE(amount(500).isSelected());
  EXPECT_DOUBLE_EQ(amount(500).layer().borderWidth(), 0);
  tap(amount(5));
  EXPECT_FALSE(amount(500).isSelected());
  EXPECT_DOUBLE_EQ(amount(500).layer().borderWidth(), 0.5);
  tap(amount(5));
  EXPECT_TRUE(amount(5).isSelected()) << "selecting again keeps it";
  // A deletion leaves the buttons as they are.
  view_->tfMoney().deleteBackward();
  EXPECT_TRUE(amount(5).isSelected());
  EXPECT_FALSE(view_->btnComfirm().isEnabled());
}

TEST_F(LiveRewardViewTest, AnAcceptedRewardMovesTheCoinsOnceAndUpdatesTheBalance) {
  open(30000);
  tap(amount(100));
  tap(view_->btnComfirm());
  ASSERT_TRUE(runUntil([&] { return !delegate_->heard.empty(); }));
  EXPECT_EQ(delegate_->heard, std::vector<std::string>{"succ 10000"});
  EXPECT_EQ(money_.ledger().balance(moneytest::kUid).available, moneytest::kOpeningFen - 10000);
  EXPECT_EQ(money_.ledger().balance(moneytest::kTeacherUid).available, 10000);
  // The answer's balance is the cached one now.
  EXPECT_DOUBLE_EQ(MoneyMgr::sharedInstance().available_money(), moneytest::kOpeningFen - 10000);
  pass(LiveRewardView::kFadeSeconds);
  EXPECT_EQ(view_->superview(), nullptr);
  EXPECT_EQ(view_->mBackgroundView()->superview(), nullptr);
  EXPECT_EQ(countOf(kRewardApi), 1u);
}

TEST_F(LiveRewardViewTest, ARefusalToastsAndClosesWithoutTheDelegate) {
  // The cached balance covers it; the server's ledger does not.
  open(1e7);
  type("400");
  tap(view_->btnComfirm());
  ASSERT_TRUE(runUntil([&] { return ui::Toast::current() != nullptr; }));
  EXPECT_EQ(ui::Toast::current()->text(), "not enough coins");
  pass(LiveRewardView::kFadeSeconds);
  EXPECT_FALSE(open());
  EXPECT_TRUE(delegate_->heard.empty());
  EXPECT_EQ(money_.ledger().balance(moneytest::kTeacherUid).available, 0);
  // The refusal's balance is the cached one.
  EXPECT_DOUBLE_EQ(MoneyMgr::sharedInstance().available_money(), moneytest::kOpeningFen);
}

TEST_F(LiveRewardViewTest, AFailureWithoutAnswerLeavesThePopupOpen) {
  open(30000);
  server_.setAnswer(std::string("/liveapi/") + kRewardApi, testnet::Answer::closed());
  tap(amount(20));
  tap(view_->btnComfirm());
  ASSERT_TRUE(runUntil([&] { return countOf(kRewardApi) >= 1; }));
  settle();
  pass(1);
  EXPECT_TRUE(open());
  EXPECT_TRUE(view_->btnComfirm().isEnabled()) << "the user can try again";
  EXPECT_EQ(ui::Toast::current(), nullptr);
  EXPECT_TRUE(delegate_->heard.empty());
  EXPECT_DOUBLE_EQ(MoneyMgr::sharedInstance().available_money(), 30000);
}

TEST_F(LiveRewardViewTest, APlaybackRewardTakesItsOwnPath) {
  open(30000, LiveRewardView::kShowPlayback);
  tap(amount(5));
  tap(view_->btnComfirm());
  ASSERT_TRUE(runUntil([&] { return !delegate_->heard.empty(); }));
  EXPECT_EQ(delegate_->heard, std::vector<std::string>{"succ 500"});
  EXPECT_EQ(countOf(kRewardApi), 0u);
  EXPECT_EQ(fieldOf(lastTo(kPlaybackApi), "reward_amount"), "500");
}

TEST_F(LiveRewardViewTest, CancelClosesOnceAndTheBackdropOnlyEndsEditing) {
  open(30000);
  const ui::Size screen = ui::Screen::mainScreen().bounds().size;
  EXPECT_EQ(view_->mBackgroundView()->superview(), window_.get());
  EXPECT_EQ(view_->superview(), view_->mBackgroundView());
  EXPECT_DOUBLE_EQ(view_->frame().maxY(), screen.height - LiveRewardView::kBottomMargin);
  EXPECT_DOUBLE_EQ(view_->frame().x(), 25);
  // The balance row ends at the last amount button's right edge.
  const ui::Rect label = view_->balanceLabel().convertRectToView(view_->balanceLabel().bounds(), view_.get());
  EXPECT_DOUBLE_EQ(label.maxX(), amount(1000).frame().maxX());
  EXPECT_EQ(view_->balanceLabel().text(), "300");
  EXPECT_DOUBLE_EQ(view_->frame().height(), label.maxY() + (24 - label.height()) / 2);

  ui::TouchInjector finger(*window_);
  view_->tfMoney().becomeFirstResponder();
  finger.tap({10, 10});
  EXPECT_FALSE(view_->tfMoney().isFirstResponder());
  EXPECT_TRUE(open());

  tap(view_->btnCancle());
  view_->cancle();
  pass(LiveRewardView::kFadeSeconds);
  EXPECT_FALSE(open());
  EXPECT_EQ(view_->mBackgroundView()->superview(), nullptr);
  EXPECT_DOUBLE_EQ(view_->alpha(), 0);
  view_->cancle();
  pass(LiveRewardView::kFadeSeconds);
  EXPECT_TRUE(delegate_->heard.empty());
}

TEST_F(LiveRewardViewTest, TheKeyboardMovesThePopupUpAndBack) {
  open(30000);
  const double rest = view_->frame().y();
  auto note = [](const char* name, double height) {
    plat::Notification n;
    n.name = name;
    n.userInfo[ui::kKeyboardFrameEndUserInfoKey]["height"] = height;
    return n;
  };
  view_->keyboardWillShow(note(ui::kKeyboardWillShowNotification, 216));
  EXPECT_EQ(view_->kbStatus(), kLiveRewardKbShowing);
  pass(LiveRewardView::kFadeSeconds);
  EXPECT_EQ(view_->kbStatus(), kLiveRewardKbShown);
  EXPECT_DOUBLE_EQ(view_->frame().y(), rest - 216);
  // A taller keyboard moves it by the difference.
  view_->keyboardWillShow(note(ui::kKeyboardWillShowNotification, 260));
  pass(LiveRewardView::kFadeSeconds);
  EXPECT_DOUBLE_EQ(view_->frame().y(), rest - 260);
  EXPECT_DOUBLE_EQ(view_->tmpKeyBoradHeight(), 260);
  view_->keyboardWillHide(note(ui::kKeyboardWillHideNotification, 260));
  EXPECT_EQ(view_->kbStatus(), kLiveRewardKbHiding);
  EXPECT_DOUBLE_EQ(view_->tmpKeyBoradHeight(), 0);
  pass(LiveRewardView::kFadeSeconds);
  EXPECT_EQ(view_->kbStatus(), kLiveRewardKbHidden);
  EXPECT_DOUBLE_EQ(view_->frame().y(), rest);

  // A hide while the upward move runs: its end moves it back down, once.
  view_->keyboardWillShow(note(ui::kKeyboardWillShowNotification, 216));
  view_->keyboardWillHide(note(ui::kKeyboardWillHideNotification, 216));
  EXPECT_EQ(view_->kbStatus(), kLiveRewardKbHiding);
  pass(1);
  EXPECT_EQ(view_->kbStatus(), kLiveRewardKbHidden);
  EXPECT_DOUBLE_EQ(view_->frame().y(), rest);

  // The real keyboard of the field does the same.
  view_->tfMoney().becomeFirstResponder();
  pass(1);
  EXPECT_LT(view_->frame().y(), rest);
  view_->tfMoney().resignFirstResponder();
  pass(1);
  EXPECT_DOUBLE_EQ(view_->frame().y(), rest);
}

TEST_F(LiveRewardViewTest, PictureOfThePopupWithAChosenAmount) {
  auto room = std::make_shared<ui::View>(window_->bounds());
  room->setBackgroundColor(ui::Color::whiteColor());
  window_->addSubview(room);
  open(30000);
  tap(amount(50));
  pass(LiveRewardView::kFadeSeconds);
  auto image = ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(image);
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    ui::writeSnapshot(*window_, std::string(dir) + "/live_reward_popup.png", 1);
  }
  auto rgb = [&](double x, double y) {
    const ui::Color c = image->pixelAt(static_cast<int>(x), static_cast<int>(y));
    return std::vector<int>{static_cast<int>(c.red * 255 + 0.5), static_cast<int>(c.green * 255 + 0.5),
                            static_cast<int>(c.blue * 255 + 0.5)};
  };
  // The room dimmed to 60 % above the popup; the popup white.
  EXPECT_EQ(rgb(100, 50), (std::vector<int>{153, 153, 153}));
  const ui::Rect popup = view_->frame();
  EXPECT_EQ(rgb(popup.minX() + 5, popup.minY() + 52), (std::vector<int>{255, 255, 255}));
  // The chosen amount filled with the accent colour, the others not.
  const ui::Rect chosen = amount(50).convertRectToView(amount(50).bounds(), window_.get());
  EXPECT_EQ(rgb(chosen.minX() + 3, chosen.minY() + 3), (std::vector<int>{0xF2, 0xAD, 0x2E}));
  const ui::Rect other = amount(20).convertRectToView(amount(20).bounds(), window_.get());
  EXPECT_EQ(rgb(other.minX() + 3, other.minY() + 3), (std::vector<int>{255, 255, 255}));
}

}  // namespace liverewardviewtest
