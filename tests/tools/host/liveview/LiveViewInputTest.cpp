// The live view's input as a phone takes it, on a window of the test's
// own on the manual clock: the page's messages read into events, a press,
// a move past the slop and a release scroll a list (a drag) while a short
// press taps, a press held is a long press, two quick presses a double
// tap; the wheel scrolls the scrolling view under it within its content;
// keys type into the input that has the keyboard and do nothing without
// one.
#include "tools/host/liveview/LiveViewInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace liveviewinputtest {

using host::LiveViewEvent;
using Kind = LiveViewEvent::Kind;
namespace ui = plat::ui;

LiveViewEvent at(Kind kind, double x, double y) {
  LiveViewEvent e;
  e.kind = kind;
  e.at = {x, y};
  return e;
}
LiveViewEvent wheel(double x, double y, double dx, double dy) {
  LiveViewEvent e = at(Kind::Wheel, x, y);
  e.delta = {dx, dy};
  return e;
}
LiveViewEvent typed(const std::string& text) {
  LiveViewEvent e;
  e.kind = Kind::Text;
  e.text = text;
  return e;
}
LiveViewEvent key(Kind kind) {
  LiveViewEvent e;
  e.kind = kind;
  return e;
}

TEST(LiveViewInputTest, ThePagesMessagesReadIntoEvents) {
  struct Case {
    const char* json;
    std::optional<LiveViewEvent> want;
  };
  const std::vector<Case> cases = {
      {R"({"t":"down","x":10.5,"y":20})", at(Kind::Down, 10.5, 20)},
      {R"({"t":"move","x":-3,"y":700})", at(Kind::Move, -3, 700)},
      {R"({"t":"up","x":1,"y":2})", at(Kind::Up, 1, 2)},
      {R"({"t":"cancel"})", key(Kind::Cancel)},
      {R"({"t":"wheel","x":5,"y":6,"dx":0,"dy":-40.5})", wheel(5, 6, 0, -40.5)},
      {R"({"t":"text","s":"你好 13800000001"})", typed("你好 13800000001")},
      {R"({"t":"key","k":"Backspace"})", key(Kind::Backspace)},
      {R"({"t":"key","k":"Enter"})", key(Kind::Return)},
      // Not events: other messages, missing or bad fields.
      {R"({"t":"ack","n":3})", std::nullopt},
      {R"({"t":"down","x":"10","y":20})", std::nullopt},
      {R"({"t":"down","x":10})", std::nullopt},
      {R"({"t":"down","x":1e999,"y":0})", std::nullopt},
      {R"({"t":"wheel","x":5,"y":6,"dy":3})", std::nullopt},
      {R"({"t":"text","s":""})", std::nullopt},
      {R"({"t":"text","s":7})", std::nullopt},
      {R"({"t":"key","k":"Tab"})", std::nullopt},
      {R"({"t":7})", std::nullopt},
      {R"([1,2])", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::parseLiveViewEvent(c.json), c.want) << c.json;
  }
  // A text longer than one event takes is refused.
  const std::string longText(host::kLiveViewTextMax + 1, 'a');
  EXPECT_FALSE(host::parseLiveViewEvent(R"({"t":"text","s":")" + longText + "\"}"));
  EXPECT_TRUE(host::parseLiveViewEvent(R"({"t":"text","s":")" + longText.substr(1) + "\"}"));
}

// A window with a long list (a scroll view of 2000 points) holding a
// button, a long-press pad beside it and a field.
class LiveViewInputWindowTest : public ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window = ui::make<ui::Window>(ui::Rect(0, 0, 375, 667));
    window->makeKeyAndVisible();
    list = ui::make<ui::ScrollView>(ui::Rect(0, 0, 375, 500));
    list->setContentSize({375, 2000});
    window->addSubview(list);
    button = ui::make<ui::Button>(ui::Rect(20, 100, 335, 300));
    button->addTarget(this, [this](ui::Control&) { ++taps; }, ui::kControlEventTouchUpInside);
    list->addSubview(button);
    pad = ui::make<ui::View>(ui::Rect(0, 500, 375, 100));
    window->addSubview(pad);
    field = ui::make<ui::TextField>(ui::Rect(0, 600, 375, 67));
    window->addSubview(field);
    input = std::make_unique<host::LiveViewInput>([this] { return window.get(); });
    input->setBeforeAction([this] { ++befores; });
  }
  void TearDown() override {
    input.reset();
    UiTest::TearDown();
  }
  bool apply(const LiveViewEvent& e, uint64_t viewer = 1) { return input->apply(viewer, e); }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ScrollView> list;
  std::shared_ptr<ui::Button> button;
  std::shared_ptr<ui::View> pad;
  std::shared_ptr<ui::TextField> field;
  std::unique_ptr<host::LiveViewInput> input;
  int taps = 0;
  int befores = 0;
};

TEST_F(LiveViewInputWindowTest, APressAMovePastTheSlopAndAReleaseAreADragAShortPressATap) {
  struct Case {
    const char* what;
    std::vector<LiveViewEvent> events;
    int taps;          // the button's
    double offset;     // the list's, after
  };
  const std::vector<Case> cases = {
      {"a short press", {at(Kind::Down, 180, 250), at(Kind::Up, 180, 250)}, 1, 0},
      {"a press that wanders within the slop",
       {at(Kind::Down, 180, 250), at(Kind::Move, 183, 253), at(Kind::Up, 184, 252)}, 1, 0},
      {"a drag up the list",
       {at(Kind::Down, 180, 400), at(Kind::Move, 180, 380), at(Kind::Move, 180, 300), at(Kind::Move, 180, 250),
        at(Kind::Up, 180, 250)},
       0, 150},
      {"a drag whose release comes elsewhere, unmoved before",
       {at(Kind::Down, 180, 400), at(Kind::Up, 180, 200)}, 0, 200},
      {"a drag past the window's top is taken at its edge",
       {at(Kind::Down, 180, 300), at(Kind::Move, 180, 100), at(Kind::Move, 180, -500), at(Kind::Up, 180, -500)}, 0,
       300},
  };
  for (const Case& c : cases) {
    list->setContentOffset({0, 0});
    taps = 0;
    befores = 0;
    for (const auto& e : c.events) {
      EXPECT_TRUE(apply(e)) << c.what;
      advance(0.02);
    }
    advance(1);  // any settling of the list
    EXPECT_EQ(taps, c.taps) << c.what;
    EXPECT_NEAR(list->contentOffset().y, c.offset, 1) << c.what;
    EXPECT_EQ(befores, 1) << c.what << ": the picture of what it acts on, before the press";
  }
}

TEST_F(LiveViewInputWindowTest, APressHeldIsALongPressAndTwoQuickPressesADoubleTap) {
  std::vector<ui::GestureState> held;
  auto press = std::make_shared<ui::LongPressGestureRecognizer>([&](ui::GestureRecognizer& g) { held.push_back(g.state()); });
  press->setMinimumPressDuration(0.5);
  pad->addGestureRecognizer(press);
  int doubles = 0;
  auto twice = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++doubles; });
  twice->setNumberOfTapsRequired(2);
  pad->addGestureRecognizer(twice);

  ASSERT_TRUE(apply(at(Kind::Down, 100, 550)));
  advance(0.3);
  EXPECT_TRUE(held.empty()) << "not yet held long enough";
  advance(0.4);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0], ui::GestureState::Began);
  ASSERT_TRUE(apply(at(Kind::Up, 100, 550)));
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[1], ui::GestureState::Ended);
  EXPECT_EQ(doubles, 0);
  advance(1);

  // Two presses soon after each other, near each other: a double tap.
  ASSERT_TRUE(apply(at(Kind::Down, 100, 550)));
  ASSERT_TRUE(apply(at(Kind::Up, 100, 550)));
  advance(0.1);
  ASSERT_TRUE(apply(at(Kind::Down, 104, 548)));
  ASSERT_TRUE(apply(at(Kind::Up, 104, 548)));
  advance(0.5);
  EXPECT_EQ(doubles, 1);
  // Too far apart in time, two taps of their own.
  ASSERT_TRUE(apply(at(Kind::Down, 100, 550)));
  ASSERT_TRUE(apply(at(Kind::Up, 100, 550)));
  advance(0.5);
  ASSERT_TRUE(apply(at(Kind::Down, 100, 550)));
  ASSERT_TRUE(apply(at(Kind::Up, 100, 550)));
  advance(0.5);
  EXPECT_EQ(doubles, 1);
}

TEST_F(LiveViewInputWindowTest, AMoveOrReleaseWithoutAPressDoesNothingAndAViewerWhoGoesLiftsItsFinger) {
  EXPECT_FALSE(apply(at(Kind::Move, 180, 250)));
  EXPECT_FALSE(apply(at(Kind::Up, 180, 250)));
  EXPECT_FALSE(apply(key(Kind::Cancel)));
  // Viewer 1 presses the button and goes: its touch is cancelled, so the
  // button does not fire, and viewer 2's finger is its own.
  ASSERT_TRUE(apply(at(Kind::Down, 180, 250), 1));
  EXPECT_FALSE(apply(at(Kind::Up, 180, 250), 2));
  input->viewerLeft(1);
  EXPECT_FALSE(apply(at(Kind::Up, 180, 250), 1));
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(button->isHighlighted());
  // A cancel from the page does the same.
  ASSERT_TRUE(apply(at(Kind::Down, 180, 250), 2));
  EXPECT_TRUE(apply(key(Kind::Cancel), 2));
  EXPECT_EQ(taps, 0);
}

TEST_F(LiveViewInputWindowTest, TheWheelScrollsTheScrollingViewUnderItWithinItsContent) {
  // Down, back up past the top (held there), and far down to the end.
  EXPECT_TRUE(apply(wheel(180, 250, 0, 120)));
  EXPECT_DOUBLE_EQ(list->contentOffset().y, 120);
  EXPECT_TRUE(apply(wheel(180, 250, 0, -500)));
  EXPECT_DOUBLE_EQ(list->contentOffset().y, 0);
  EXPECT_FALSE(apply(wheel(180, 250, 0, -10))) << "at its top already";
  EXPECT_TRUE(apply(wheel(180, 250, 0, 5000)));
  EXPECT_DOUBLE_EQ(list->contentOffset().y, 1500);
  // Nothing scrolls under the pad, nor sideways in a list as wide as its
  // content.
  EXPECT_FALSE(apply(wheel(180, 550, 0, 50)));
  EXPECT_FALSE(apply(wheel(180, 250, 80, 0)));
  // A list inside a list: the inner one scrolls, and at its end the wheel
  // goes on to the outer.
  list->setContentOffset({0, 0});
  auto inner = ui::make<ui::ScrollView>(ui::Rect(0, 0, 375, 90));
  inner->setContentSize({375, 190});
  list->addSubview(inner);
  EXPECT_TRUE(apply(wheel(180, 50, 0, 60)));
  EXPECT_DOUBLE_EQ(inner->contentOffset().y, 60);
  EXPECT_DOUBLE_EQ(list->contentOffset().y, 0);
  EXPECT_TRUE(apply(wheel(180, 50, 0, 60)));
  EXPECT_DOUBLE_EQ(inner->contentOffset().y, 100);
  EXPECT_TRUE(apply(wheel(180, 50, 0, 60)));
  EXPECT_DOUBLE_EQ(inner->contentOffset().y, 100);
  EXPECT_DOUBLE_EQ(list->contentOffset().y, 60);
}

TEST_F(LiveViewInputWindowTest, KeysTypeIntoTheInputWithTheKeyboardAndDoNothingWithoutOne) {
  // Nothing holds the keyboard: keys do nothing.
  EXPECT_FALSE(apply(typed("a")));
  EXPECT_FALSE(apply(key(Kind::Backspace)));
  EXPECT_FALSE(apply(key(Kind::Return)));
  EXPECT_EQ(field->text(), "");

  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(apply(typed("1380")));
  EXPECT_TRUE(apply(typed("你好")));
  EXPECT_EQ(field->text(), "1380你好");
  EXPECT_TRUE(apply(key(Kind::Backspace)));
  EXPECT_EQ(field->text(), "1380你");
  int returns = 0;
  field->addTarget(this, [&](ui::Control&) { ++returns; }, ui::kControlEventEditingDidEndOnExit);
  EXPECT_TRUE(apply(key(Kind::Return)));
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(field->text(), "1380你") << "the return key types nothing";

  // A text view takes them alike, and a pasted text with its line breaks.
  auto notes = ui::make<ui::TextView>(ui::Rect(0, 0, 375, 100));
  window->addSubview(notes);
  ASSERT_TRUE(notes->becomeFirstResponder());
  EXPECT_TRUE(apply(typed("one\ntwo")));
  EXPECT_TRUE(apply(key(Kind::Backspace)));
  EXPECT_EQ(notes->text(), "one\ntw");
  EXPECT_EQ(field->text(), "1380你");
}

}  // namespace liveviewinputtest
