#include "app/ui/BQCustomAlertView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/BQAlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/app/ui/ViewKitTestSupport.h"

using plat::ui::Rect;

namespace {

class RecordingAlertDelegate : public BQCustomAlertViewDelegate {
 public:
  explicit RecordingAlertDelegate(std::vector<std::string>* log) : log_(log) {}
  void clickedButtonAtIndex(int64_t index) override {
    log_->push_back("index " + std::to_string(index));
  }
  void clickedButtonAtIndexView(BQCustomAlertView& alert, int64_t index) override {
    (void)alert;
    log_->push_back("view " + std::to_string(index));
  }

 private:
  std::vector<std::string>* log_;
};

class CustomAlertTest : public viewkittest::ViewKitTest {
 protected:
  // The card (the first subview of bgView) and its buttons.
  static plat::ui::View& card(BQCustomAlertView& alert) { return *alert.bgView().subviews()[0]; }
  static std::vector<plat::ui::Button*> buttons(BQCustomAlertView& alert) {
    std::vector<plat::ui::Button*> out;
    for (const auto& v : card(alert).subviews()) {
      if (auto* b = dynamic_cast<plat::ui::Button*>(v.get())) out.push_back(b);
    }
    return out;
  }
  static plat::ui::ImageView* icon(BQCustomAlertView& alert) {
    for (const auto& v : alert.bgView().subviews()) {
      if (auto* i = dynamic_cast<plat::ui::ImageView*>(v.get())) return i;
    }
    return nullptr;
  }
  // Shown, with the pop animation played out.
  void showFully(BQCustomAlertView& alert) {
    alert.show();
    advance(0.41);
  }
};

TEST_F(CustomAlertTest, ButtonsReportTheirRoleDelegateFirstThenTheBlock) {
  std::vector<std::string> log;
  auto delegate = std::make_shared<RecordingAlertDelegate>(&log);
  auto alert = BQCustomAlertView::create("ignored", "Leave the lesson?", delegate,
                                         std::string("Leave"), std::string("Stay"), 0);
  alert->setBtnClick([&](int64_t index) { log.push_back("block " + std::to_string(index)); });
  showFully(*alert);
  ASSERT_TRUE(inWindow(*alert));
  EXPECT_FALSE(alert->bgView().isHidden());
  EXPECT_TRUE(alert->imageView().isHidden());
  const auto rows = buttons(*alert);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->currentTitle(), "Leave");
  EXPECT_EQ(rows[0]->tag(), 0);
  EXPECT_EQ(rows[1]->tag(), 1);

  ASSERT_TRUE(finger_->tapView(*rows[0]));
  EXPECT_EQ(log, (std::vector<std::string>{"index 0", "view 0", "block 0"}));
  // The shrink plays, then the alert leaves.
  EXPECT_TRUE(inWindow(*alert));
  EXPECT_TRUE(alert->bgView().isHidden());
  advance(0.21);
  EXPECT_FALSE(inWindow(*alert));
}

TEST_F(CustomAlertTest, ALoneCancelButtonIsIndexOne) {
  std::vector<int64_t> pressed;
  auto alert = BQCustomAlertView::create("", "Network is down", {}, std::nullopt,
                                         std::string("OK"), 2);
  alert->setBtnClick([&](int64_t index) { pressed.push_back(index); });
  showFully(*alert);
  const auto rows = buttons(*alert);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_TRUE(finger_->tapView(*rows[0]));
  EXPECT_EQ(pressed, (std::vector<int64_t>{1}));
}

TEST_F(CustomAlertTest, IconsByType) {
  struct Case {
    int64_t type;
    const char* image;  // null: no icon
  };
  for (const Case& c : {Case{0, nullptr}, Case{1, "success"}, Case{2, "fail"}, Case{5, "fail"}}) {
    auto alert = BQCustomAlertView::create("", "text", {}, std::string("OK"), std::nullopt, c.type);
    plat::ui::ImageView* view = icon(*alert);
    if (!c.image) {
      EXPECT_EQ(view, nullptr) << c.type;
      EXPECT_EQ(card(*alert).frame().origin.y, 0);
      continue;
    }
    ASSERT_TRUE(view) << c.type;
    ASSERT_TRUE(view->image()) << c.type;
    EXPECT_EQ(view->image()->name(), c.image) << c.type;
    EXPECT_EQ(view->frame().size, (plat::ui::Size{52, 52}));
    // The icon sits centred on the card's top edge, 26 points down.
    EXPECT_EQ(card(*alert).frame().origin.y, 26);
    EXPECT_EQ(view->center().y, 26);
    EXPECT_EQ(view->center().x, card(*alert).center().x);
  }
}

TEST_F(CustomAlertTest, AMessageAloneLeavesThirtyPointsBelowItAndOnlyAnOutsideTapCanClose) {
  std::vector<std::string> log;
  auto delegate = std::make_shared<RecordingAlertDelegate>(&log);
  auto alert = BQCustomAlertView::create("", "Please wait", delegate, std::nullopt, std::nullopt, 0);
  alert->setBtnClick([&](int64_t) { log.push_back("block"); });
  plat::ui::Label* message = nullptr;
  for (const auto& v : card(*alert).subviews()) {
    if (auto* l = dynamic_cast<plat::ui::Label*>(v.get())) message = l;
  }
  ASSERT_TRUE(message);
  EXPECT_EQ(message->frame().origin.y, 30);
  EXPECT_EQ(card(*alert).frame().size.height, message->frame().origin.y + message->frame().size.height + 30);
  EXPECT_EQ(card(*alert).frame().size.width, 375 - 2 * 25);
  // The card is centred in the alert.
  EXPECT_DOUBLE_EQ(alert->bgView().center().y, 667.0 / 2);

  showFully(*alert);
  finger_->tap({20, 20});         // the dim layer
  finger_->tapView(*message);      // the card
  advance(1);
  EXPECT_TRUE(inWindow(*alert));

  alert->setIsNoneCancel(true);
  finger_->tap({20, 20});
  advance(0.21);
  EXPECT_FALSE(inWindow(*alert));
  EXPECT_TRUE(log.empty());
}

TEST_F(CustomAlertTest, ALongMessageWrapsInsideTheCard) {
  auto alert = BQCustomAlertView::create("", "one " + std::string(60, 'x') + " two three four five six "
                                             "seven eight nine ten eleven twelve thirteen",
                                         {}, std::string("OK"), std::nullopt, 0);
  plat::ui::Label* message = nullptr;
  for (const auto& v : card(*alert).subviews()) {
    if (auto* l = dynamic_cast<plat::ui::Label*>(v.get())) message = l;
  }
  ASSERT_TRUE(message);
  EXPECT_LE(message->frame().size.width, 325 - 20);
  EXPECT_GT(message->frame().size.height, 2 * 16);
  EXPECT_DOUBLE_EQ(message->center().x, 325.0 / 2);
  // The done button follows 30 points below the text.
  EXPECT_EQ(buttons(*alert)[0]->frame().origin.y,
            message->frame().origin.y + message->frame().size.height + 30);
}

TEST_F(CustomAlertTest, ATapOnTheCardClosesWhenAllowed) {
  auto alert = BQCustomAlertView::create("", "Saved", {}, std::string("OK"), std::nullopt, 1);
  alert->setIsNoneCancel(true);
  bool pressed = false;
  alert->setBtnClick([&](int64_t) { pressed = true; });
  showFully(*alert);
  finger_->tap({alert->bgView().center().x, alert->bgView().frame().origin.y + 40});
  advance(0.21);
  EXPECT_FALSE(inWindow(*alert));
  EXPECT_FALSE(pressed);
}

TEST_F(CustomAlertTest, APressWithAnInertDelegateAndNoBlockOnlyCloses) {
  auto delegate = std::make_shared<BQCustomAlertViewDelegate>();
  auto alert = BQCustomAlertView::create("", "?", delegate, std::string("Yes"), std::string("No"), 0);
  showFully(*alert);
  ASSERT_TRUE(finger_->tapView(*buttons(*alert)[1]));
  advance(0.21);
  EXPECT_FALSE(inWindow(*alert));
}

TEST_F(CustomAlertTest, ThePopAnimationMovesOnlyThePictureAndCloseWithoutAnimationIsAtOnce) {
  auto alert = BQCustomAlertView::create("", "Hello", {}, std::string("OK"), std::nullopt, 0);
  const Rect card = alert->bgView().frame();
  alert->show();
  EXPECT_TRUE(alert->bgView().isHidden());
  EXPECT_FALSE(alert->imageView().isHidden());
  // The first step grows the picture to 1.1 of the card.
  EXPECT_DOUBLE_EQ(alert->imageView().frame().size.width, card.size.width * 1.1);
  advance(0.2);
  EXPECT_EQ(alert->imageView().frame(), card);
  advance(0.2);
  EXPECT_FALSE(alert->bgView().isHidden());

  alert->close(false);
  EXPECT_FALSE(inWindow(*alert));
  EXPECT_DOUBLE_EQ(alert->imageView().frame().size.width, card.size.width * 0.8);
}

class BlockAlertTest : public viewkittest::ViewKitTest {
 protected:
  void TearDown() override {
    BQAlertView::sharedInstance().resetForTesting();
    ViewKitTest::TearDown();
  }
};

TEST_F(BlockAlertTest, TheTappedButtonsIndexReachesTheBlockOnce) {
  std::vector<int64_t> answers;
  BQAlertView::sharedInstance().alertWithTitle("Update", "A new version is out", std::string("Later"),
                                               std::string("Update"),
                                               [&](int64_t i) { answers.push_back(i); });
  auto alerts = plat::ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title(), "Update");
  EXPECT_EQ(alerts[0]->buttonTitles(), (std::vector<std::string>{"Later", "Update"}));
  alerts[0]->clickButtonAtIndex(1);
  EXPECT_EQ(answers, (std::vector<int64_t>{1}));
  EXPECT_TRUE(plat::ui::AlertView::visibleAlerts().empty());

  BQAlertView::sharedInstance().alertWithTitle("Note", "Done", std::string("OK"), std::nullopt,
                                               [&](int64_t i) { answers.push_back(i); });
  alerts = plat::ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts[0]->buttonTitles().size(), 1u);
  alerts[0]->clickButtonAtIndex(0);
  EXPECT_EQ(answers, (std::vector<int64_t>{1, 0}));
}

TEST_F(BlockAlertTest, ASecondQuestionTakesTheBlockAndTheOtherAnswerFindsNone) {
  std::vector<std::string> answers;
  BQAlertView::sharedInstance().alertWithTitle("First", "", std::string("A"), std::nullopt,
                                               [&](int64_t) { answers.push_back("first"); });
  BQAlertView::sharedInstance().alertWithTitle("Second", "", std::string("B"), std::nullopt,
                                               [&](int64_t) { answers.push_back("second"); });
  auto alerts = plat::ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 2u);
  alerts[0]->clickButtonAtIndex(0);
  alerts[1]->clickButtonAtIndex(0);
  EXPECT_EQ(answers, (std::vector<std::string>{"second"}));
}

TEST_F(BlockAlertTest, ABlockThatAsksAgainKeepsTheNewQuestionsBlock) {
  std::vector<std::string> answers;
  BQAlertView::sharedInstance().alertWithTitle("Retry?", "", std::string("Yes"), std::nullopt,
                                               [&](int64_t) {
    answers.push_back("asked again");
    BQAlertView::sharedInstance().alertWithTitle("Sure?", "", std::string("Yes"), std::nullopt,
                                                 [&](int64_t) { answers.push_back("sure"); });
  });
  plat::ui::AlertView::visibleAlerts()[0]->clickButtonAtIndex(0);
  plat::ui::AlertView::visibleAlerts()[0]->clickButtonAtIndex(0);
  EXPECT_EQ(answers, (std::vector<std::string>{"asked again", "sure"}));
}

}  // namespace
