// The state views: badge counts and pictures, progress texts, the spinning
// percent ring, the upload overlay and the empty-list view's placements.
#include <gtest/gtest.h>

#include <cmath>

#include "app/core/LangUtil.h"
#include "app/ui/BadgeValue.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/NoDataView.h"
#include "app/ui/PercentView.h"
#include "app/ui/ProgressView.h"
#include "app/ui/ShowProgressView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "tests/app/ui/ViewKitTestSupport.h"

namespace {

using plat::ui::Rect;

// Drives the small state views through their setters and reads back texts, frames, layers and, for
// the progress view, rendered pixels. Each test builds its own views, while the fixture adds the
// language choice to the view kit that supplies window_ and advance(). Where a view defers work to
// the main loop, as the spinning ring does, the test calls advance() before it reads the result;
// the badge, the overlay and the empty-list view are read straight after the call.
class StateViewsTest : public viewkittest::ViewKitTest {
 protected:
  void SetUp() override {
    // GoogleTest calls just the most derived SetUp, so without this line the kit's own preparation
    // would not run.
    ViewKitTest::SetUp();
    LangUtil::initUserLanguage();
  }
};

TEST_F(StateViewsTest, BadgeCountsPicturesAndTexts) {
  auto badge = BadgeValue::badgeValueWithCenter({100, 50});
  EXPECT_FALSE(badge->isUserInteractionEnabled());
  EXPECT_EQ(badge->center(), (plat::ui::Point{100, 50}));
  struct Case {
    int32_t value;
    bool hidden;
    const char* title;
    const char* picture;
  };
  // The rows sit on both sides of each change: 9 and 10 switch the picture, 99 and 100 switch the
  // text to "99+", and 0 and below hide the badge. One badge goes through them in order, so 9
  // after -3 also shows that a hidden badge comes back.
  const Case cases[] = {{5, false, "5", "red-dot2"},   {0, true, "", ""},
                        {-3, true, "", ""},            {9, false, "9", "red-dot2"},
                        {10, false, "10", "red-dot3"}, {99, false, "99", "red-dot3"},
                        {100, false, "99+", "red-dot3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    badge->setValue(c.value);
    EXPECT_EQ(badge->isHidden(), c.hidden);
    // The empty strings in the hidden rows are placeholders and are not compared.
    if (c.hidden) continue;
    EXPECT_EQ(badge->value(), c.value);
    EXPECT_EQ(badge->currentTitle(), c.title);
    auto picture = badge->currentBackgroundImage();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->name(), c.picture);
    EXPECT_EQ(badge->frame().size, picture->size()) << "exactly the picture's size";
  }
  // The last row stored 100. A zero hides the badge without overwriting that, so value() cannot
  // tell whether a badge is visible.
  badge->setValue(0);
  EXPECT_EQ(badge->value(), 99 + 1) << "a hidden badge keeps the count last stored";
}

TEST_F(StateViewsTest, ProgressTextsAndDrawing) {
  struct Case {
    float percent;
    const char* text;
  };
  // Inside the range the text has two decimals, but exactly 1 gives "100%" without them. Values
  // outside 0 to 1 give an empty text instead of being clamped.
  const Case cases[] = {{0, "0.00%"}, {0.5f, "50.00%"}, {0.1234f, "12.34%"}, {1, "100%"}, {1.2f, ""}, {-0.1f, ""}};
  auto view = plat::ui::make<ProgressView>(Rect{{0, 0}, {100, 100}});
  for (const Case& c : cases) {
    view->setPercent(c.percent);
    EXPECT_EQ(view->labelText(), c.text) << c.percent;
  }
  window_->addSubview(view);
  auto pixel = [&](float percent, int x, int y) {
    view->setPercent(percent);
    // The image has two pixels per point, so the point (97, 50) is read at pixel (194, 100).
    return plat::ui::Image::Ptr(ImageUtil::createImageFromView(*view))->pixelAt(x * 2, y * 2);
  };
  // The ring at the right middle (x 97) and the left middle (x 3).
  EXPECT_EQ(pixel(0.5f, 97, 50), plat::ui::Color::blueColor()) << "the half wedge on the right";
  // Half a turn covers the right side only, so the left middle still shows the grey track.
  EXPECT_EQ(pixel(0.5f, 3, 50), plat::ui::Color::lightGrayColor().withAlpha(1));
  EXPECT_EQ(pixel(1, 3, 50), plat::ui::Color::greenColor()) << "full at 1";
  EXPECT_EQ(pixel(1.2f, 97, 50), plat::ui::Color::lightGrayColor().withAlpha(1)) << "nothing above 1";
  EXPECT_EQ(pixel(0.5f, 50, 20), plat::ui::Color::whiteColor()) << "white centre";
}

TEST_F(StateViewsTest, PercentRingPlacementTextAndSpin) {
  auto host = plat::ui::make<plat::ui::View>(Rect{{0, 0}, {320, 480}});
  auto ring = PercentView::initInView(*host);
  // Centred in the host: (320 - 40) / 2 = 140 and (480 - 40) / 2 = 220.
  EXPECT_EQ(ring->frame(), (Rect{{140, 220}, {40, 40}}));
  // Only the origin of the given frame counts; the ring stays 40 by 40 even when 300 by 300 is
  // asked for.
  EXPECT_EQ(PercentView::initWithFrame(Rect{{5, 6}, {300, 300}})->frame(), (Rect{{5, 6}, {40, 40}}));
  advance(0.1);
  ASSERT_TRUE(ring->spinLayer()->animationForKey(PercentView::kSpinAnimationKey));
  EXPECT_EQ(ring->percentText(), "") << "0 shows only the ring";
  ring->setPercent(42);
  EXPECT_EQ(ring->percent(), 0) << "on the main loop's next turn";
  advance(0.1);
  EXPECT_EQ(ring->percentText(), "42%");

  ring->spinLayer()->removeAllAnimations();  // what the background does
  plat::NotificationCenter::defaultCenter().postNotificationName(plat::ui::kApplicationWillEnterForegroundNotification);
  advance(0.1);
  EXPECT_TRUE(ring->spinLayer()->animationForKey(PercentView::kSpinAnimationKey)) << "spins again";
}

TEST_F(StateViewsTest, UploadOverlayStartsAtZeroWithItsCaption) {
  auto overlay = ShowProgressView::create();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->percentLabel()->text(), "0%");
  EXPECT_EQ(overlay->uploadLabel()->text(), LangUtil::langForKey("uploading", "quilm"));
  EXPECT_TRUE(overlay->activityView()->isHidden());
  ASSERT_TRUE(overlay->shapeLayerBackground() && overlay->shapeLayerProgress());
  // strokeEnd is the fraction of the path that is drawn: the progress starts with nothing, the
  // track is a full ring.
  EXPECT_EQ(overlay->shapeLayerProgress()->strokeEnd(), 0);
  EXPECT_EQ(overlay->shapeLayerBackground()->strokeEnd(), 1);
  EXPECT_EQ(overlay->shapeLayerBackground()->lineWidth(), 5);
  const auto& sublayers = overlay->containtView()->layer().sublayers();
  // The size is unsigned, so with fewer than two layers size() - 2 would wrap round to a huge
  // index.
  ASSERT_GE(sublayers.size(), 2u);
  // Later sublayers are drawn over earlier ones; in the other order the full track would cover the
  // progress.
  EXPECT_EQ(sublayers[sublayers.size() - 2], overlay->shapeLayerBackground()) << "track first";
  EXPECT_EQ(sublayers.back(), overlay->shapeLayerProgress());
  // In a rotation matrix b is the sine of the angle, and sin(-90 degrees) is -1. The tolerance
  // absorbs the rounding of pi.
  EXPECT_NEAR(overlay->containtView()->transform().b, -1, 1e-9) << "turned by -90 degrees";
}

TEST_F(StateViewsTest, EmptyListViewPlacesItsPictureAndLines) {
  const double width = plat::ui::Screen::mainScreen().bounds().size.width;
  NoDataView two("Nothing yet", std::string("Pull to refresh"));
  EXPECT_EQ(two.frame(), (Rect{{0, 64}, plat::ui::Screen::mainScreen().bounds().size}));
  EXPECT_EQ(two.imageView()->frame(), (Rect{{width / 2 - 39.75, 100.5}, {79.5, 52}}));
  // The lines stack below the picture: 100.5 + 52 + 20.5 = 173 for the first, then 173 + 14 + 16.5
  // = 203.5 for the second.
  EXPECT_EQ(two.firstLabel()->frame(), (Rect{{0, 100.5 + 52 + 20.5}, {width, 14}}));
  EXPECT_EQ(two.secondLabel()->frame(), (Rect{{0, 100.5 + 52 + 20.5 + 14 + 16.5}, {width, 14}}));
  EXPECT_FALSE(two.secondLabel()->isHidden());
  EXPECT_EQ(two.firstLabel()->textColor(), plat::ui::Color::fromBytes(0x5A, 0x5A, 0x5A));
  // A missing second text and an empty one count the same: the label exists but is hidden.
  for (const std::optional<std::string>& second : {std::optional<std::string>(), std::optional<std::string>("")}) {
    NoDataView one("Nothing yet", second);
    EXPECT_TRUE(one.secondLabel()->isHidden());
    EXPECT_EQ(one.firstLabel()->text(), "Nothing yet");
  }
}

}  // namespace
