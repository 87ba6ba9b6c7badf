// The find-teacher screen's view tree from its lists: the carousel and the
// rows, the avatar stacks, the sections every 189 points with their turned
// strips, the step between the strips' items on each screen width, the
// margins and the stretch of a short strip.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/home/find/FindTeacherCell.h"
#include "app/home/find/GoodTeacherCell.h"
#include "app/ui/BQPageControl.h"
#include "platform/BuildSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "tests/app/home/FindScreenTestSupport.h"

namespace findlayouttest {

namespace ui = plat::ui;
using findtest::content;

// Builds the find screen from made content and compares the frames, tags and contents of the
// finished views with numbers worked out by hand. Each test goes through showLoaded, which sets up
// the server's answers, shows the screen and waits until both requests and the delayed rebuild are
// done; only then are rows, sections and strips read from screen_. A test that needs a certain
// screen width sets it before showLoaded, so that the tree is built with it. Tests that loop over
// cases drop the screen, the navigation stack and the window's root before the next round.
class FindLayoutTest : public findtest::FindScreenTest {
 protected:
  static void setScreenWidth(double width) {
    plat::BuildSettings::shared().overrideForTesting("device.screenWidth", width);
  }
  // The rings of a row's avatar stack, left to right.
  static std::vector<std::shared_ptr<ui::View>> rings(const ui::View& row) {
    // Only direct subviews count, in the order they were added. The arrow is an image view too, so
    // its tag 20 keeps it out of the list.
    std::vector<std::shared_ptr<ui::View>> out;
    for (const auto& v : row.subviews()) {
      if (dynamic_cast<ui::ImageView*>(v.get()) && v->tag() != 20) out.push_back(v);
    }
    return out;
  }
};

TEST_F(FindLayoutTest, TheCarouselAndTheRowsStackFromTheTop) {
  struct Case {
    int adverts;
    bool carousel;
    bool timer;
  };
  // One advert gives a carousel without a timer and with its page control hidden; three adverts
  // give both. The two online teachers are there because the one-to-one row exists only with some.
  for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{3, true, true}}) {
    SCOPED_TRACE(c.adverts);
    showLoaded(content(0, 0, 0, c.adverts, 0, 2));
    const double width = ui::Screen::mainScreen().bounds().width();
    double rowTop = 0;
    ASSERT_EQ(screen_->adview() != nullptr, c.carousel);
    if (c.carousel) {
      auto circle = screen_->adview();
      EXPECT_EQ(circle->frame(), ui::Rect(0, 0, width, width * 250 / 640));
      EXPECT_EQ(circle->superview(), screen_->scrollview().get());
      EXPECT_EQ(circle->isTimerRunning(), c.timer);
      EXPECT_EQ(circle->pageControl()->isHidden(), c.adverts == 1);
      EXPECT_EQ(circle->pageControl()->currentPageIndicatorTintColor(), ui::Color::fromBytes(0xf2, 0xad, 0x2e));
      EXPECT_EQ(circle->urlArray().back(), std::to_string(c.adverts - 1)) << "the index as the page's text";
      // The rows start 5 points under the carousel, or at 0 without one. On a width of 320 the
      // carousel is 125 high, so the live row starts at 130 and the one-to-one row at 180.
      rowTop = circle->frame().maxY() + 5;
    }
    EXPECT_EQ(screen_->theview()->frame(), ui::Rect(0, rowTop, width, 45));
    EXPECT_EQ(screen_->entolive()->frame(), ui::Rect(0, 0, width, 45));
    EXPECT_EQ(screen_->entolive()->tag(), 1);
    ASSERT_TRUE(screen_->theAVpairview());
    EXPECT_EQ(screen_->theAVpairview()->frame(), ui::Rect(0, rowTop + 50, width, 45));
    EXPECT_EQ(screen_->entoAVpairList()->tag(), 2);
    EXPECT_EQ(screen_->theAVpairview()->subviews().back().get(), static_cast<ui::View*>(screen_->entoAVpairList().get())) << "over the avatars";
    EXPECT_EQ(screen_->scrollview()->frame(),
              ui::Rect(0, 64, width, ui::Screen::mainScreen().bounds().height() - 64 - 46));
    // The window holds the navigation stack as well, so the old screen is let go only once the
    // root is cleared too. showLoaded counts requests from where they stand, so earlier rounds
    // don't disturb its waits.
    screen_.reset();
    nav_.reset();
    window_->setRootViewController(nullptr);
  }
}

TEST_F(FindLayoutTest, ThreeAvatarsOnA375PointScreenStandTwentyTwoApartNearTheArrow) {
  setScreenWidth(375);
  showLoaded(content(0, 0, 0, 0, 0, 3));
  const auto stack = rings(*screen_->theAVpairview());
  ASSERT_EQ(stack.size(), 3u);
  // Rings are 32 wide and 22 apart, so neighbours overlap by 10. The last ends at 348.5, which is
  // 26.5 short of the right edge, and 6.5 centres a ring in the 45 point row.
  const double lefts[] = {272.5, 294.5, 316.5};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(stack[i]->frame(), ui::Rect(lefts[i], 6.5, 32, 32)) << i;
    EXPECT_EQ(static_cast<ui::ImageView*>(stack[i].get())->image()->name(), "head2");
    ASSERT_EQ(stack[i]->subviews().size(), 1u);
    EXPECT_EQ(stack[i]->subviews()[0]->frame(), ui::Rect(2, 2, 28, 28));
  }
  EXPECT_TRUE(rings(*screen_->theview()).empty()) << "no live class: a row without avatars";
  // The arrow stays when the stack is drawn again.
  screen_->setliving(Json::Value(Json::arrayValue), *screen_->theAVpairview());
  // An empty list must clear the avatars drawn before, not just add none, and must leave the other
  // subviews of the row alone.
  EXPECT_TRUE(rings(*screen_->theAVpairview()).empty());
  EXPECT_TRUE(screen_->theAVpairview()->viewWithTag(20));
}

TEST_F(FindLayoutTest, SectionsFollowEvery189PointsWithTheirTurnedStrips) {
  setScreenWidth(375);
  showLoaded(content(2, 3, 2));
  const double w = 375;
  ASSERT_FALSE(screen_->theAVpairview()) << "no online teacher: no one-to-one row";
  ASSERT_EQ(screen_->sectionCount(), 3u);
  const double top = 50;  // under the live row
  // Two label sections, then the course section, which is taller. They start at 50, 239 and 428;
  // the extra height of the last moves nothing, as no section follows it.
  const double heights[] = {189, 189, 295};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto section = screen_->sectionView(i);
    ASSERT_TRUE(section);
    const double h = heights[i];
    EXPECT_EQ(section->frame(), ui::Rect(0, top + 189 * static_cast<double>(i), w, h));
    auto strip = screen_->strip(i);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->tag(), static_cast<int64_t>(i));
    // Bounds are measured before the turn, so height and width are swapped here. Turning about the
    // shared centre makes the frame w by h again.
    EXPECT_EQ(strip->bounds().size, (ui::Size{h, w}));
    EXPECT_EQ(strip->center(), (ui::Point{w / 2, h / 2}));
    const ui::AffineTransform turn = strip->transform();
    EXPECT_NEAR(turn.b, -1, 1e-9) << "a quarter turn counter-clockwise";
    // The tolerance is tight: an angle rounded to 1.5707963 would leave about 2.7e-8 here and
    // fail.
    EXPECT_NEAR(turn.a, 0, 1e-9);
    const ui::Rect covered = strip->frame();
    EXPECT_NEAR(covered.origin.x, 0, 1e-9);
    EXPECT_NEAR(covered.origin.y, 0, 1e-9);
    EXPECT_NEAR(covered.size.width, w, 1e-9) << "covering its section";
    EXPECT_NEAR(covered.size.height, h, 1e-9);
    auto more = screen_->moreButton(i);
    EXPECT_EQ(more->frame(), ui::Rect(w - 20.5 - 110, 0, 100, 32));
    EXPECT_EQ(more->tag(), static_cast<int64_t>(i));
    // A separator under every section but the last.
    bool line = false;
    for (const auto& v : section->subviews()) {
      // The line has no tag, so it is known by its frame alone: half a point high, at the
      // section's lower edge.
      if (v->frame() == ui::Rect(15, h - 0.5, w, 0.5)) line = true;
    }
    EXPECT_EQ(line, i != 2);
  }
  // The title has to be the section's first subview, or this cast gives null.
  auto title = std::dynamic_pointer_cast<ui::Label>(screen_->sectionView(0)->subviews()[0]);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "Label 0");
  EXPECT_EQ(title->frame(), ui::Rect(15, 15, w, 17));
  // 50 + 378 + 295 + 3 = 726.
  EXPECT_EQ(screen_->scrollview()->contentSize(), (ui::Size{w, top + 189 * 2 + 295 + 3}));
}

TEST_F(FindLayoutTest, ItemsStandApartByTheCardStepOfTheScreen) {
  struct Case {
    double width;
    double step;
  };
  // The widths 320 and 414 share a step of 96, while 375 has its own of 109.
  for (const Case& c : {Case{320, 96}, Case{414, 96}, Case{375, 109}}) {
    SCOPED_TRACE(c.width);
    setScreenWidth(c.width);
    showLoaded(content(1, 3, 3));
    auto teachers = screen_->strip(0);
    auto courses = screen_->strip(1);
    ASSERT_TRUE(teachers && courses);
    EXPECT_EQ(teachers->rectForRowAtIndexPath({0, 0}).origin.y, 15) << "the margin before the first";
    // Each item is a table section with one row, and y in the turned table runs along the strip.
    // At 375 the first card starts at 15 and the second at 124.
    EXPECT_EQ(teachers->rectForRowAtIndexPath({1, 0}).origin.y - teachers->rectForRowAtIndexPath({0, 0}).origin.y,
              c.step);
    EXPECT_EQ(teachers->rectForFooterInSection(2).size.height, 15) << "the margin after the last";
    EXPECT_EQ(courses->rectForRowAtIndexPath({1, 0}).origin.y - courses->rectForRowAtIndexPath({0, 0}).origin.y, 163);
    EXPECT_EQ(courses->rectForFooterInSection(2).size.height, 0);
    // The cells stand upright, as wide as the step and as high as the strip.
    auto card = std::dynamic_pointer_cast<FindTeacherCell>(teachers->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->bounds().size, (ui::Size{c.step, 189}));
    // The cell's clockwise turn cancels the strip's counter-clockwise one.
    EXPECT_NEAR(card->transform().b, 1, 1e-9);
    EXPECT_EQ(card->thecell()->btnselect()->tag(), 1) << "section 0 x 100 + the teacher's index";
    EXPECT_EQ(card->backgroundColor(), ui::Color::clearColor());
    EXPECT_EQ(card->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    auto course = std::dynamic_pointer_cast<GoodTeacherCell>(courses->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(course);
    EXPECT_EQ(course->bounds().size, (ui::Size{163, 295}));
    // The course button carries the bare index: this strip's tag is 1, yet the result is 1 and not
    // 101.
    EXPECT_EQ(course->btn()->tag(), 1);
    screen_.reset();
    nav_.reset();
    window_->setRootViewController(nullptr);
  }
}

TEST_F(FindLayoutTest, AShortStripIsStretchedPastTheScreenSoThatItStillMoves) {
  setScreenWidth(375);
  showLoaded(content(2, 1, 0));
  auto one = screen_->strip(0);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->numberOfSections(), 1);
  EXPECT_EQ(one->contentSize().height, 376) << "one teacher: 15 + 109 + 15, raised to the width + 1";
  EXPECT_EQ(screen_->sectionCount(), 2u) << "no course section without courses";
  // The height goes with the kind of section, not its place: a label section that comes last is
  // still 189 high.
  EXPECT_EQ(screen_->sectionView(1)->frame().size.height, 189);
}

}  // namespace findlayouttest
