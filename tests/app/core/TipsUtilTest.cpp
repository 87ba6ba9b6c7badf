/*
 * Checks the banner that drops in from the top, the strip that rises from the bottom and the
 * banner shown inside a screen's own view. Each tip is looked up as the last subview of its
 * container and followed by letting time pass in small steps, until the lookup finds nothing.
 * Frames are compared with the state an animation ends in.
 */
#include "app/core/TipsUtil.h"

#include <gtest/gtest.h>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScreenController.h"
#include "tests/app/ui/ViewKitTestSupport.h"

using plat::ui::Rect;

namespace {

class TipsUtilTest : public viewkittest::ViewKitTest {
 protected:
  // Gives null for an empty container and for a last subview of another type, so it also tells
  // that a tip has left. The container owns the tip; the pointer must not be used after it is
  // gone.
  TipsUtil* lastTip(plat::ui::View& container) {
    if (container.subviews().empty()) return nullptr;
    return dynamic_cast<TipsUtil*>(container.subviews().back().get());
  }
};

TEST_F(TipsUtilTest, TheBannerDropsInAndLeavesAfterHalfASecond) {
  plat::ui::Application::sharedApplication().setStatusBarHidden(true);
  TipsUtil::showWithText("Saved");
  // This second tip is created but not shown, so lastTip still finds the "Saved" one.
  EXPECT_EQ(TipsUtil::createWithText("x")->frame(), Rect(0, -64, 375, 64));
  TipsUtil* tip = lastTip(*window_);
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->frame().size, (plat::ui::Size{375, 64}));
  EXPECT_EQ(tip->text(), "Saved");
  EXPECT_EQ(tip->textLabel()->text(), "Saved");
  EXPECT_EQ(tip->textLabel()->center(), (plat::ui::Point{187.5, 32}));
  EXPECT_EQ(tip->imageBackground()->image()->name(), "background2");
  EXPECT_EQ(tip->layer().cornerRadius(), 5);
  EXPECT_EQ(tip->duration(), 0.5);

  // The steps add up to 0.3, 0.8, 1.09 and 1.11 s. The tip is there at 1.09 and gone at 1.11,
  // which fits 0.3 s in, the 0.5 s duration and 0.3 s out.
  advance(0.3);
  EXPECT_EQ(tip->frame().origin.y, -5);
  advance(0.5);
  EXPECT_TRUE(inWindow(*tip));
  advance(0.29);
  EXPECT_TRUE(inWindow(*tip));
  advance(0.02);
  EXPECT_EQ(lastTip(*window_), nullptr);
}

TEST_F(TipsUtilTest, WithTheStatusBarShownTheTextSitsAt42) {
  plat::ui::Application::sharedApplication().setStatusBarHidden(false);
  TipsUtil::showWithText("Hello", 0);
  // Ten points lower than the 32 expected with the status bar hidden.
  EXPECT_EQ(lastTip(*window_)->textLabel()->center().y, 42);
}

TEST_F(TipsUtilTest, TheUpStripRisesFrom632To667AndLeavesAbout1Point6SecondsLater) {
  // Made just below the bottom edge; shown, it slides up at once to its end.
  EXPECT_EQ(TipsUtil::createUpWithText("x")->frame(), Rect(0, 667, 375, 35));
  TipsUtil::showUpWithText("No network");
  TipsUtil* tip = lastTip(*window_);
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->layer().backgroundColor(), plat::ui::Color::fromBytes(235, 45, 57));
  EXPECT_EQ(tip->imageBackground(), nullptr);
  EXPECT_EQ(tip->textLabel()->center().y, 17.5);
  advance(0.3);
  EXPECT_EQ(tip->frame(), Rect(0, 632, 375, 35));
  // This makes 1.59 s since the strip was shown, and the next step 1.61 s.
  advance(1.29);
  ASSERT_TRUE(inWindow(*tip));
  EXPECT_EQ(tip->frame().origin.y, 667);  // sinking back, at its end state
  advance(0.02);
  EXPECT_EQ(lastTip(*window_), nullptr);
}

TEST_F(TipsUtilTest, TypeTwoIsAQuarterOpaqueWithoutThePicture) {
  TipsUtil::showWithText("Faint", 2);
  TipsUtil* tip = lastTip(*window_);
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->layer().opacity(), 0.25);
  // The picture is replaced by a single transparent pixel, not by null, so the image can still be
  // read.
  const auto picture = tip->imageBackground()->image();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelWidth(), 1);
  EXPECT_EQ(picture->pixelAt(0, 0).alpha, 0);
  EXPECT_EQ(tip->type(), 0);  // the type is not kept

  // For the strip, type 7 leaves the layer fully opaque.
  TipsUtil::showUpWithText("Other", 7);
  EXPECT_EQ(lastTip(*window_)->layer().opacity(), 1);
}

class PlainScreen : public plat::ui::ScreenController {
 public:
  std::shared_ptr<plat::ui::View> screenView() override { return view; }
  // Narrower than the 375 points of the window, so a banner sized from the window would fail the
  // width check.
  std::shared_ptr<plat::ui::View> view = plat::ui::make<plat::ui::View>(Rect(0, 0, 200, 400));
};

TEST_F(TipsUtilTest, AScreensBannerIsAsWideAsItsViewAndLivesInIt) {
  auto screen = std::make_shared<PlainScreen>();
  TipsUtil::showInController(screen, "Posted");
  TipsUtil* tip = lastTip(*screen->view);
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->frame().size.width, 200);
  EXPECT_EQ(tip->textLabel()->center().x, 100);
  EXPECT_EQ(tip->controller().lock(), screen);
  EXPECT_EQ(lastTip(*window_), nullptr);
  advance(1.2);
  EXPECT_EQ(lastTip(*screen->view), nullptr);
}

TEST_F(TipsUtilTest, TipsDoNotQueue) {
  TipsUtil::showWithText("one");
  TipsUtil::showWithText("two");
  // The second tip does not wait for the first: both are in the window together and both are gone
  // after 1.2 s.
  EXPECT_EQ(window_->subviews().size(), 2u);
  advance(1.2);
  EXPECT_TRUE(window_->subviews().empty());
}

}  // namespace
