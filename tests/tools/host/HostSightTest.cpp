#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tools/host/HostSight.h"

namespace host {
namespace {
namespace hostsighttest {

namespace ui = plat::ui;

class HostSightTest : public ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window_ = ui::make<ui::Window>(ui::Rect(0, 0, 200, 300));
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    window_.reset();
    UiTest::TearDown();
  }
  std::shared_ptr<ui::Label> label(ui::View& in, const std::string& text, const ui::Rect& frame) {
    auto l = ui::make<ui::Label>(frame);
    l->setText(text);
    in.addSubview(l);
    return l;
  }
  static const SeenText* seen(const Sight& sight, const std::string& text) {
    for (const SeenText& t : sight.texts) {
      if (t.text == text) return &t;
    }
    return nullptr;
  }
  std::shared_ptr<ui::Window> window_;
};

// What a person sees of the labels: the shown ones with their text's
// rectangle in the window, cut by the views that clip; none that is
// hidden, transparent, scrolled away or under an opaque view.
TEST_F(HostSightTest, TextsInSightAreTheShownOnesWithTheirDrawnRectangles) {
  auto root = ui::make<ui::View>(window_->bounds());
  window_->addSubview(root);
  auto plain = label(*root, "Plain", ui::Rect(10, 10, 100, 20));
  label(*root, "", ui::Rect(10, 40, 100, 20));
  label(*root, "Hidden", ui::Rect(10, 40, 100, 20))->setHidden(true);
  auto faded = ui::make<ui::View>(ui::Rect(0, 60, 200, 30));
  faded->setAlpha(0);
  root->addSubview(faded);
  label(*faded, "Faded away", ui::Rect(0, 0, 100, 20));
  // A list that clips: one row in sight, one half in, one scrolled away.
  auto list = ui::make<ui::ScrollView>(ui::Rect(0, 100, 200, 50));
  list->setContentSize({200, 300});
  root->addSubview(list);
  label(*list, "Row one", ui::Rect(0, 0, 200, 20));
  label(*list, "Row three", ui::Rect(0, 40, 200, 20));
  label(*list, "Row nine", ui::Rect(0, 200, 200, 20));
  // Under an opaque card, and under a clear one.
  label(*root, "Under a card", ui::Rect(10, 160, 100, 20));
  label(*root, "Under glass", ui::Rect(10, 190, 100, 20));
  auto card = ui::make<ui::View>(ui::Rect(0, 155, 200, 30));
  card->setBackgroundColor(ui::Color::whiteColor());
  root->addSubview(card);
  auto glass = ui::make<ui::View>(ui::Rect(0, 185, 200, 30));
  root->addSubview(glass);
  // Past the window's right edge.
  auto wide = label(*root, "Running out of the window", ui::Rect(150, 250, 150, 20));

  const Sight sight = lookAt(*window_);
  std::vector<std::string> texts;
  for (const SeenText& t : sight.texts) texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Plain", "Row one", "Row three", "Under glass",
                                             "Running out of the window"}));
  ASSERT_TRUE(seen(sight, "Plain"));
  const ui::Rect drawn = plain->drawnTextRect();
  EXPECT_EQ(seen(sight, "Plain")->rect, drawn.offsetBy(10, 10));
  ASSERT_TRUE(seen(sight, "Row three"));
  EXPECT_LE(seen(sight, "Row three")->rect.maxY(), 150) << "cut by the list";
  ASSERT_TRUE(seen(sight, "Running out of the window"));
  EXPECT_GT(seen(sight, "Running out of the window")->rect.maxX(), 200) << "not cut by the window";
  EXPECT_EQ(sight.window, (ui::Size{200, 300}));
}

// Bundle pictures in sight by their names: an image view's, a button's
// background; a picture without a name or out of sight is not told.
TEST_F(HostSightTest, PicturesInSightAreNamed) {
  const auto named = ui::Image::imageNamed("return");
  ASSERT_TRUE(named) << "a picture of the resources";
  auto root = ui::make<ui::View>(window_->bounds());
  window_->addSubview(root);
  auto shown = ui::make<ui::ImageView>(ui::Rect(10, 10, 20, 20));
  shown->setImage(named);
  root->addSubview(shown);
  auto unnamed = ui::make<ui::ImageView>(ui::Rect(40, 10, 20, 20));
  unnamed->setImage(std::make_shared<ui::Image>(4, 4));
  root->addSubview(unnamed);
  auto outside = ui::make<ui::ImageView>(ui::Rect(400, 10, 20, 20));
  outside->setImage(named);
  root->addSubview(outside);
  auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
  button->setFrame(ui::Rect(10, 50, 40, 30));
  button->setBackgroundImage(named, ui::kControlStateNormal);
  root->addSubview(button);
  const Sight sight = lookAt(*window_);
  std::vector<std::pair<std::string, ui::Rect>> pictures;
  for (const SeenPicture& p : sight.pictures) pictures.emplace_back(p.name, p.rect);
  EXPECT_EQ(pictures, (std::vector<std::pair<std::string, ui::Rect>>{{"return", ui::Rect(10, 10, 20, 20)},
                                                                    {"return", ui::Rect(10, 50, 40, 30)}}));
  // As JSON, with the names that found no picture given.
  const auto json = plat::json::parse(sightJson(sight, {"gone"}));
  ASSERT_TRUE(json);
  EXPECT_EQ((*json)["pictures"][1]["rect"][3].asDouble(), 30);
  EXPECT_EQ((*json)["missing"][0].asString(), "gone");
  EXPECT_EQ((*json)["window"][0].asDouble(), 200);
}

// The screens stand still once a push is over: until then the screen
// going and the one coming are told.
TEST_F(HostSightTest, APushInProgressIsNotSettled) {
  struct First : ui::ViewController {};
  struct Second : ui::ViewController {};
  auto nav = ui::NavigationController::withRootViewController(std::make_shared<First>());
  window_->setRootViewController(nav);
  advance(1);
  EXPECT_TRUE(lookAt(*window_).settled);
  nav->pushViewController(std::make_shared<Second>(), true);
  const Sight moving = lookAt(*window_);
  EXPECT_FALSE(moving.settled);
  EXPECT_NE(std::find(moving.moving.begin(), moving.moving.end(), nav->topViewController()->className()),
            moving.moving.end());
  advance(ui::kScreenTransitionSeconds + 0.1);
  const Sight still = lookAt(*window_);
  EXPECT_TRUE(still.settled);
  EXPECT_TRUE(still.moving.empty());
  EXPECT_EQ(still.screen, nav->topViewController()->className());
}

}  // namespace hostsighttest
}  // namespace
}  // namespace host
