// The price screen: the grade's limits in its placeholder, the checks of
// a submitted price with their toasts, and the field's length rules.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/account/UserModel.h"
#include "app/core/LangUtil.h"
#include "app/course/LevelMgr.h"
#include "app/money/SetPriceViewController.h"
#include "platform/Json.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"
#include "tests/app/account/AccountTestSupport.h"
#include "tests/app/core/WindowTestSupport.h"

namespace setpricetest {

// The path is used bare when an answer is set, and with the prefix /liveapi/ when recorded
// requests are looked up.
constexpr const char* kGradeApi = "account/info/getGradeConfig";

// Collects the prices handed on by the screen. An empty list after done() means that the price was
// refused.
class PriceListener : public SetPriceViewControllerDelegate {
 public:
  std::vector<std::string> prices;
  void priceChangeDidFinish(const std::string& price) override { prices.push_back(price); }
};

// Provides a signed-in teacher of grade 3, a fresh price screen for each open() call and one
// listener shared by the screens of a test.
class SetPriceTest : public apptest::WindowedTest<accounttest::AccountTest> {
 protected:
  void SetUp() override {
    WindowedTest::SetUp();
    LangUtil::setUserlanguage("en");
    // The manager is shared by the process and keeps the limits it has loaded. Without the reset a
    // test would find those of an earlier one and send no request; TearDown resets it again for
    // the tests that follow.
    LevelMgr::sharedInstance().resetForTesting();
    signInAs(accounttest::kUid, accounttest::kToken);
    listener_ = std::make_shared<PriceListener>();
  }
  void TearDown() override {
    LevelMgr::sharedInstance().resetForTesting();
    WindowedTest::TearDown();
  }
  // Teacher, text and delegate are set before the screen is pushed, so they are in place when it
  // loads its view and asks for the limits of the grade.
  std::shared_ptr<SetPriceViewController> open(const std::string& content = "") {
    auto teacher = std::make_shared<UserModel>();
    teacher->uid = accounttest::kUid;
    teacher->user_grade = "3";
    auto screen = std::make_shared<SetPriceViewController>();
    screen->setUserModel(teacher);
    screen->setContent(content);
    screen->setDelegate(listener_);
    pushed(screen);
    return screen;
  }
  static std::string text(const char* key) { return LangUtil::langForKey(key, "quilm"); }
  std::shared_ptr<PriceListener> listener_;
};

TEST_F(SetPriceTest, TheGradesLimitsBoundThePrice) {
  // The server gives limits in hundredths of the unit shown: 100 and 300 become the placeholder
  // "1-3", and 900 becomes 9.
  answer(kGradeApi, 0, *plat::json::parse(R"({"grade": 3, "singlelive_min_price": 100, "singlelive_max_price": 300,
                                             "multilive_min_price": 200, "multilive_max_price": 900})"));
  auto screen = open("2");
  // The placeholder is filled when the limits have arrived, so a text in it is the sign that
  // prices can be checked.
  ASSERT_TRUE(runUntil([&] { return !screen->textField()->placeholder().empty(); }));
  EXPECT_EQ(screen->textField()->placeholder(), "1-3");
  EXPECT_EQ(screen->textField()->text(), "2");
  EXPECT_EQ(screen->multilive_max_price(), 9);
  EXPECT_EQ(screen->title(), text("set_price_title"));
  EXPECT_EQ(screen->label()->text(), text("set_price_per_min"));
  EXPECT_EQ(fieldOf(requestsTo(std::string("/liveapi/") + kGradeApi)[0], "grade"), "3");

  struct Case {
    const char* typed;
    const char* toastKey;  // none: accepted
  };
  // With limits 1 to 3, 0 and 4 lie just outside, while 1 and 3 are accepted, so both ends belong
  // to the range. 2.5 is a number but no whole one; "12a" and the empty text are no numbers.
  const std::vector<Case> cases = {
      {"0", "set_price_tip_range"}, {"4", "set_price_tip_range"}, {"2.5", "set_price_tip_int_number"},
      {"12a", "set_price_tip_number"}, {"", "set_price_tip_number"}, {"1", nullptr},
      {"2", nullptr}, {"3", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The toast of the previous case is cleared, so the text read below comes from this case's
    // done().
    plat::ui::Toast::resetForTesting();
    listener_->prices.clear();
    screen->textField()->setText(c.typed);
    screen->done();
    const std::string toast = accounttest::shownToastText();
    pass();
    if (c.toastKey) {
      EXPECT_EQ(toast, text(c.toastKey));
      EXPECT_TRUE(listener_->prices.empty());
      EXPECT_EQ(nav_->topViewController(), screen) << "the screen stays";
      EXPECT_EQ(screen->textField()->text(), c.typed) << "the field keeps the text";
    } else {
      EXPECT_EQ(listener_->prices, std::vector<std::string>{c.typed});
      EXPECT_NE(nav_->topViewController(), screen);
      // An accepted price closes the screen, so the next case needs a new one. It opens empty, and
      // its limits come from the manager.
      screen = open();
      ASSERT_TRUE(runUntil([&] { return !screen->textField()->placeholder().empty(); }));
    }
  }
  // Four screens were opened, the first and one after each of the three accepted prices, yet a
  // single request was sent.
  EXPECT_EQ(requestsTo(std::string("/liveapi/") + kGradeApi).size(), 1u) << "later screens use the kept limits";
}

TEST_F(SetPriceTest, TypedIntegersStopAtThreeDigitsAndAPastedNumberOfFiveStays) {
  answer(kGradeApi, 0, *plat::json::parse(R"({"singlelive_min_price": 100, "singlelive_max_price": 300})"));
  auto screen = open();
  ASSERT_TRUE(runUntil([&] { return !screen->textField()->placeholder().empty(); }));
  ASSERT_TRUE(screen->textField()->becomeFirstResponder());
  // Digits inserted one by one: "123" is full and the 4 is dropped.
  for (const char* digit : {"1", "2", "3", "4"}) screen->textField()->insertText(digit);
  EXPECT_EQ(screen->textField()->text(), "123");
  screen->textField()->setText("");
  // The same length rule does not cut a number that arrives in one insertion, so all five digits
  // stay. The range check in done() then refuses it, as 12345 is above 3.
  screen->textField()->insertText("12345");
  EXPECT_EQ(screen->textField()->text(), "12345");
  plat::ui::Toast::resetForTesting();
  screen->done();
  EXPECT_EQ(accounttest::shownToastText(), text("set_price_tip_range"));
  screen->textField()->setText("");
  screen->textField()->insertText("1.23456");
  EXPECT_EQ(screen->textField()->text(), "1.234") << "decimal texts stop at five characters";

  struct Case {
    const char* text;
    bool isFloat;
    bool isInt;
  };
  // Both functions judge the form of a text, not its range: "-3" and " 7" pass as whole numbers,
  // while "1e2" counts as a number but not as a whole one.
  for (const Case& c : std::vector<Case>{{"12", true, true}, {"2.5", true, false}, {"12a", false, false},
                                         {"", false, false}, {".", false, false}, {"-3", true, true},
                                         {"1e2", true, false}, {" 7", true, true}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SetPriceViewController::isPureFloat(c.text), c.isFloat);
    EXPECT_EQ(SetPriceViewController::isPureInt(c.text), c.isInt);
  }
}

TEST_F(SetPriceTest, LimitsThatCannotLoadLeaveOnlyZeroAndAreReported) {
  // Held until the screen is up: the push runs a second of the manual
  // clock, which would also run out a toast shown on the way.
  apptest::HeldAnswer refusal(server_, std::string("/liveapi/") + kGradeApi,
                              testnet::Answer::envelope(9, "grade unknown", Json::Value()));
  auto screen = open();
  // The refusal is let through only now, with the screen in place, so its toast is still showing
  // when the wait below looks for it.
  refusal.release();
  ASSERT_TRUE(runUntil([&] { return accounttest::shownToastText() == "grade unknown"; }));
  ASSERT_TRUE(runUntil([&] { return countOf("base/bug/gather") == 1; }));
  // The report to the server carries the refusal's own message, so the cause can be found there.
  EXPECT_NE(fieldOf(requestsTo("/liveapi/base/bug/gather")[0], "text").find("获取等级信息出错 grade unknown"),
            std::string::npos);
  EXPECT_EQ(screen->textField()->placeholder(), "");
  // Without loaded limits both bounds act as 0: 1 is out of range and 0 is accepted. The screen
  // still works, but no other price passes.
  screen->textField()->setText("1");
  screen->done();
  EXPECT_EQ(accounttest::shownToastText(), text("set_price_tip_range"));
  screen->textField()->setText("0");
  screen->done();
  pass();
  EXPECT_EQ(listener_->prices, std::vector<std::string>{"0"});
}

}  // namespace setpricetest
