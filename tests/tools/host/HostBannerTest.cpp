// The system's banner: a text the phone receives shows at the top of the
// screen's picture for its seconds on the clock, a newer one in its
// place; the window under it is drawn as it was, touches reach it, and
// the look tells the banner's text apart while the screen's texts stay
// what they were.
#include "tools/host/HostBanner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/Json.h"
#include "platform/MainLoop.h"
#include "platform/TextMessages.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TouchInjector.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tools/host/HostCommands.h"
#include "tools/host/HostSnapshots.h"

namespace hostbannertest {

namespace ui = plat::ui;
using host::HostBanner;

class HostBannerTest : public ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    HostBanner::shared().resetForTesting();
    HostBanner::shared().setChanged([this] { ++changes; });
    window = ui::make<ui::Window>(ui::Screen::mainScreen().bounds());
    window->setBackgroundColor(ui::Color::whiteColor());
    window->makeKeyAndVisible();
    // A button with its title where the banner comes.
    button = ui::make<ui::Button>(ui::Rect(20, 30, 200, 40));
    button->setTitle("Under the banner", ui::kControlStateNormal);
    button->setTitleColor(ui::Color::blackColor(), ui::kControlStateNormal);
    button->addTarget(this, [this](ui::Control&) { ++taps; }, ui::kControlEventTouchUpInside);
    window->addSubview(button);
  }
  void TearDown() override {
    plat::TextMessages::setListener({});
    HostBanner::shared().resetForTesting();
    window.reset();
    UiTest::TearDown();
  }
  // How many of the picture's pixels differ from the window's own, inside
  // the banner's rectangle and outside it.
  struct Differing {
    size_t inside = 0;
    size_t outside = 0;
  };
  Differing againstTheWindow() {
    const auto shown = host::hostsnapshots::screenPicture(*window);
    const auto own = ui::snapshotImage(*window);
    Differing d;
    if (!shown || !own || shown->pixelWidth() != own->pixelWidth()) return {SIZE_MAX, SIZE_MAX};
    const double scale = shown->pixelWidth() / window->bounds().width();
    const ui::Rect banner = HostBanner::frameOn(window->bounds().width());
    for (int y = 0; y < shown->pixelHeight(); ++y) {
      for (int x = 0; x < shown->pixelWidth(); ++x) {
        const size_t i = static_cast<size_t>(y) * shown->pixelWidth() + x;
        if (shown->pixels()[i] == own->pixels()[i]) continue;
        const bool in = banner.contains(ui::Point{(x + 0.5) / scale, (y + 0.5) / scale});
        ++(in ? d.inside : d.outside);
      }
    }
    return d;
  }
  Json::Value look() {
    std::ostringstream out;
    host::HostCommands commands(out);
    std::string answer;
    commands.run("look", [&](const std::string& a) { answer = a; });
    return plat::json::parse(answer.size() > 5 ? answer.substr(5) : std::string()).value_or(Json::Value());
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::Button> button;
  int changes = 0;
  int taps = 0;
};

TEST_F(HostBannerTest, ATextShowsOverTheScreenForItsSecondsAndANewerTakesItsPlace) {
  EXPECT_EQ(againstTheWindow().inside, 0u) << "nothing over the window at first";
  const Json::Value before = look();
  ASSERT_EQ(before["texts"].size(), 1u);
  EXPECT_EQ(before["banner"].asString(), "");

  // A text comes as the phone receives it, on the main loop.
  plat::TextMessages::setListener([](const std::string& text) { HostBanner::shared().show("SMS: " + text); });
  ASSERT_TRUE(plat::TextMessages::receive("your code is 123456"));
  EXPECT_EQ(HostBanner::shared().text(), "") << "not before the main loop takes it";
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(HostBanner::shared().text(), "SMS: your code is 123456");
  EXPECT_EQ(changes, 1);
  const Differing shown = againstTheWindow();
  EXPECT_GT(shown.inside, 1000u);
  EXPECT_EQ(shown.outside, 0u);
  // Its letters, light on its dark ground.
  const auto picture = host::hostsnapshots::screenPicture(*window);
  ASSERT_TRUE(picture);
  const double scale = picture->pixelWidth() / window->bounds().width();
  const ui::Rect frame = HostBanner::frameOn(window->bounds().width());
  size_t light = 0;
  size_t dark = 0;
  for (double y = frame.minY() + 2; y < frame.maxY() - 2; y += 0.5) {
    for (double x = frame.minX() + 2; x < frame.maxX() - 2; x += 0.5) {
      const ui::Color c = picture->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
      light += c.red > 0.8 && c.green > 0.8 && c.blue > 0.8;
      dark += c.red < 0.25 && c.green < 0.25 && c.blue < 0.25;
    }
  }
  EXPECT_GT(light, 200u);
  EXPECT_GT(dark, light * 3);

  // The look lists it apart; the screen's text under it is seen as before.
  const Json::Value during = look();
  EXPECT_EQ(during["banner"].asString(), "SMS: your code is 123456");
  ASSERT_EQ(during["texts"].size(), 1u);
  EXPECT_EQ(during["texts"][0]["text"], before["texts"][0]["text"]);
  EXPECT_EQ(during["texts"][0]["covered"], before["texts"][0]["covered"]);
  EXPECT_EQ(during["unseen"].size(), before["unseen"].size());
  // A touch there reaches the application.
  ui::TouchInjector(*window).tap(button->frame().center());
  EXPECT_EQ(taps, 1);

  // A newer text takes its place and its own seconds.
  advance(HostBanner::kSeconds - 1);
  ASSERT_TRUE(plat::TextMessages::receive("your code is 654321"));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(HostBanner::shared().text(), "SMS: your code is 654321");
  advance(HostBanner::kSeconds - 0.5);
  EXPECT_EQ(HostBanner::shared().text(), "SMS: your code is 654321");
  advance(1);
  EXPECT_EQ(HostBanner::shared().text(), "");
  EXPECT_EQ(changes, 3);
  const Differing gone = againstTheWindow();
  EXPECT_EQ(gone.inside, 0u);
  EXPECT_EQ(gone.outside, 0u);
  EXPECT_EQ(look()["banner"].asString(), "");
}

}  // namespace hostbannertest
