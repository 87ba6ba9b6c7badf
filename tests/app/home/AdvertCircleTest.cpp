// The advert carousel: the pages it builds with and without wrap-around,
// the timer's steps on the manual clock, the jumps off the copy pages
// after a step or a drag, the pause, taps on real and copy pages, and a
// picture that failed fetched once more.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/home/find/WJAdvertCircle.h"
#include "app/ui/BQPageControl.h"
#include "platform/MainLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "tests/app/home/FindCardsTestSupport.h"

namespace advertcircletest {

namespace ui = plat::ui;

// Pages are laid side by side at this width, so page n begins at offset n * 300; the tests below
// read positions that way.
constexpr double kWidth = 300;
constexpr double kHeight = 150;

// Keeps the reported texts in order, repeats included, so a tap on a copy page shows up as a
// second entry of its original.
class ClickRecorder : public WJAdvertClickDelegate {
 public:
  void clickWithUrl(const std::string& url) override { urls.push_back(url); }
  std::vector<std::string> urls;
};

class AdvertCircleTest : public findcardstest::FindCardsTest {
 protected:
  void SetUp() override {
    FindCardsTest::SetUp();
    const std::vector<ui::Color> colours = {ui::Color::fromBytes(220, 80, 60), ui::Color::fromBytes(60, 160, 90),
                                            ui::Color::fromBytes(60, 110, 220)};
    // The files are numbered from 1 while the loop counts from 0: colour 0 goes to ad/1.png. Each
    // has its own colour and the carousel's size.
    for (size_t i = 0; i < colours.size(); ++i) {
      ASSERT_TRUE(writePicture("ad/" + std::to_string(i + 1) + ".png", colours[i], std::to_string(i + 1),
                               {kWidth, kHeight}));
    }
    clicks_ = std::make_shared<ClickRecorder>();
  }
  // A carousel in the window (at 20, 60) showing the pictures.
  std::shared_ptr<WJAdvertCircle> show(const std::vector<std::string>& pictures, bool repeat, bool timing) {
    auto circle = WJAdvertCircle::initWithFrame(ui::Rect(20, 60, kWidth, kHeight));
    circle->setDelegate(clicks_);
    window_->addSubview(circle);
    std::vector<std::string> texts;
    // One text for each picture, u1 for the first, so a button's title or a reported tap tells
    // which picture its page stands for.
    for (size_t i = 0; i < pictures.size(); ++i) texts.push_back("u" + std::to_string(i + 1));
    circle->showImages(pictures, texts, repeat, timing);
    return circle;
  }
  static std::vector<std::string> threePictures() { return {"ad/1.png", "ad/2.png", "ad/3.png"}; }
  static double offset(const WJAdvertCircle& c) { return c.src()->contentOffset().x; }
  // Counts the real pictures from 0, while currentPage counts the built pages. With wrap-around
  // the first real picture is page 1 and dot 0.
  static int dot(const WJAdvertCircle& c) { return c.pageControl()->currentPage(); }
  void pass(double seconds) { plat::MainLoop::main().runFor(plat::seconds(seconds)); }
  // A finger across the carousel by `dx` points.
  void drag(double dx) {
    // The carousel covers x from 20 to 320. A drag to the right starts one point inside the left
    // edge, one to the left one point inside the right edge, so even a drag of a full page begins
    // on it.
    const double from = dx > 0 ? 21 : 319;
    finger_->drag({from, 120}, {from + dx, 120}, 0.2, 8);
  }
  std::shared_ptr<ClickRecorder> clicks_;
};

TEST_F(AdvertCircleTest, ThreePicturesWithRepeatBuildFivePagesStartingOnTheFirst) {
  auto circle = show(threePictures(), true, true);
  ASSERT_EQ(circle->count(), 5u);
  ASSERT_EQ(circle->image().size(), 5u);
  std::vector<std::string> titles;
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(circle->image()[i]->frame(), ui::Rect(kWidth * static_cast<double>(i), 0, kWidth, kHeight));
    EXPECT_EQ(circle->buttons()[i]->frame(), circle->image()[i]->frame());
    titles.push_back(circle->buttons()[i]->titleForState(ui::kControlStateNormal).value_or(""));
  }
  // A copy of the last picture stands in front and a copy of the first at the end, so a step over
  // either end shows the right picture before the jump.
  EXPECT_EQ(titles, (std::vector<std::string>{"u3", "u1", "u2", "u3", "u1"}));
  EXPECT_EQ(circle->src()->contentSize(), (ui::Size{5 * kWidth, kHeight}));
  // Page 0 is the copy of the last, so the carousel opens one width in, on the real first.
  EXPECT_EQ(offset(*circle), kWidth);
  EXPECT_EQ(circle->currentPage(), 1);
  EXPECT_EQ(circle->pageControl()->numberOfPages(), 3);
  EXPECT_EQ(dot(*circle), 0);
  EXPECT_FALSE(circle->pageControl()->isHidden());
  // The indicator is as wide as the screen, not as the 300 points of the carousel.
  EXPECT_EQ(circle->pageControl()->frame(), ui::Rect(0, kHeight - 30, ui::Screen::mainScreen().bounds().width(), 30));
  EXPECT_TRUE(circle->isTimerRunning());
  // Every page's picture arrives from the resource base, the copies too.
  ASSERT_TRUE(runUntil([&] {
    for (const auto& view : circle->image()) {
      if (!view->image()) return false;
    }
    return true;
  }));
  EXPECT_EQ(resourceRequests("ad/1.png"), 1u) << "the copy shares the download";
}

TEST_F(AdvertCircleTest, TheTimerStepsToTheCopyOfTheFirstAndJumpsBack) {
  auto circle = show(threePictures(), true, true);
  // The first step comes after 3 s. The offset already reads as its target while the animation is
  // under way, and the dot is still the old one.
  pass(3);
  EXPECT_EQ(offset(*circle), 2 * kWidth) << "animated to the next page";
  EXPECT_EQ(dot(*circle), 0) << "the indicator follows when the step has ended";
  pass(0.7);
  EXPECT_EQ(dot(*circle), 1);
  // 0.7 and 2.3 s make up the 3 s between two steps, so this stops right at the second step, 6 s
  // after the start.
  pass(2.3);
  EXPECT_EQ(offset(*circle), 3 * kWidth);
  pass(0.7);
  EXPECT_EQ(dot(*circle), 2) << "the last real picture";
  pass(2.3);
  EXPECT_EQ(offset(*circle), 4 * kWidth) << "the copy of the first";
  pass(0.7);
  // The jump waits for the step's end: at 9 s the offset was 1200, the copy's page, and now it is
  // 300, the same picture on its real page.
  EXPECT_EQ(offset(*circle), kWidth) << "then the real first";
  EXPECT_EQ(circle->currentPage(), 1);
  EXPECT_EQ(dot(*circle), 0);
}

TEST_F(AdvertCircleTest, WithIsScrollOffTheStepsLeaveThePages) {
  auto circle = show(threePictures(), true, true);
  circle->setIsScroll(false);
  // Ten seconds cover the ticks at 3, 6 and 9 s. The timer keeps running and its ticks simply move
  // nothing, so switching the flag back needs no new timer.
  pass(3 * 3 + 1);
  EXPECT_EQ(offset(*circle), kWidth);
  EXPECT_TRUE(circle->isTimerRunning());
  circle->setIsScroll(true);
  // This runs from 10 to 13 s and so takes in the tick at 12 s, which steps again.
  pass(3);
  EXPECT_EQ(offset(*circle), 2 * kWidth);
}

TEST_F(AdvertCircleTest, DraggingBackOntoTheCopyOfTheLastEndsOnTheRealLast) {
  auto circle = show(threePictures(), true, true);
  // 180 points to the right take the offset from 300 to 120, nearer to page 0 than to page 1, so
  // it settles on the copy of the last and then jumps to page 3.
  drag(kWidth * 0.6);
  EXPECT_FALSE(circle->isTimerRunning()) << "a finger on the banner stops the advance";
  pass(0.3);
  EXPECT_EQ(offset(*circle), 3 * kWidth);
  EXPECT_EQ(circle->currentPage(), 3);
  EXPECT_EQ(dot(*circle), 2);
  EXPECT_TRUE(circle->isTimerRunning()) << "the end of the deceleration starts a new timer";
  // The new timer counts its 3 s from the end of the deceleration. Its step leads to page 4, seen
  // here before the jump back to page 1.
  pass(3);
  EXPECT_EQ(offset(*circle), 4 * kWidth);
}

TEST_F(AdvertCircleTest, ADragThatEndsWithoutDecelerationLeavesTheAdvanceStopped) {
  auto circle = show(threePictures(), true, true);
  // Exactly one width takes the offset from 300 to 600, already a page's place, so nothing is left
  // to decelerate and the restart that hangs on it does not happen.
  drag(-kWidth);
  pass(0.3);
  EXPECT_EQ(offset(*circle), 2 * kWidth) << "the finger put the page in place";
  EXPECT_FALSE(circle->isTimerRunning());
  // Long enough for two steps of a running timer.
  pass(7);
  EXPECT_EQ(offset(*circle), 2 * kWidth);
  // A later drag that decelerates starts it again.
  drag(-kWidth * 0.6);
  pass(0.3);
  // From 600 the 180 points lead to 780, which settles on page 3 at 900.
  EXPECT_EQ(offset(*circle), 3 * kWidth);
  EXPECT_TRUE(circle->isTimerRunning());
}

TEST_F(AdvertCircleTest, PagesAsManyAsGiven) {
  struct Case {
    size_t pictures;
    bool repeat;
    size_t pages;
    bool indicatorHidden;
    bool timer;
  };
  // Wrap-around adds two pages, 25 pictures making 27, but none to an empty list, which also gets
  // no timer. The indicator is hidden for a single picture, not for none.
  for (const Case& c : std::vector<Case>{{1, false, 1, true, false},
                                         {0, true, 0, false, false},
                                         {2, false, 2, false, false},
                                         {25, true, 27, false, true},
                                         {25, false, 25, false, false}}) {
    std::vector<std::string> pictures;
    // Three files serve any number of pages: the index runs 1, 2, 3, 1 and so on.
    for (size_t i = 0; i < c.pictures; ++i) pictures.push_back("ad/" + std::to_string(i % 3 + 1) + ".png");
    // The find-teacher screen asks for timing only with wrap-around.
    auto circle = show(pictures, c.repeat, c.repeat);
    EXPECT_EQ(circle->image().size(), c.pages) << c.pictures;
    EXPECT_EQ(circle->pageControl()->isHidden(), c.indicatorHidden) << c.pictures;
    // Counts the pictures given, 25 and not 27: the copies have no dots of their own.
    EXPECT_EQ(circle->pageControl()->numberOfPages(), static_cast<int>(c.pictures)) << c.pictures;
    EXPECT_EQ(circle->isTimerRunning(), c.timer) << c.pictures;
    EXPECT_EQ(circle->src()->contentSize().width, kWidth * static_cast<double>(c.pages)) << c.pictures;
    // Each case puts its carousel in the same place in the window, so the last one is taken out
    // first.
    circle->removeFromSuperview();
  }
}

TEST_F(AdvertCircleTest, WithoutRepeatTheIndicatorFollowsTheDraggedPage) {
  auto circle = show(threePictures(), false, false);
  EXPECT_EQ(offset(*circle), 0);
  drag(-kWidth * 0.6);
  pass(0.3);
  EXPECT_EQ(offset(*circle), kWidth);
  // Without copy pages the dot is the page's own index, with no shift by one.
  EXPECT_EQ(dot(*circle), 1);
  EXPECT_FALSE(circle->isTimerRunning());
}

TEST_F(AdvertCircleTest, ATapReportsThePagesTextAndACopyItsOriginals) {
  auto circle = show(threePictures(), true, true);
  ASSERT_TRUE(finger_->tapView(*circle->buttons()[1]));
  // Placing the offset by hand does not set off the jump back, so the copy page stays under the
  // finger for the tap.
  circle->src()->setContentOffset({4 * kWidth, 0});
  ASSERT_TRUE(finger_->tapView(*circle->buttons()[4]));
  circle->src()->setContentOffset({0, 0});
  ASSERT_TRUE(finger_->tapView(*circle->buttons()[0]));
  EXPECT_EQ(clicks_->urls, (std::vector<std::string>{"u1", "u1", "u3"}));
  // Without a delegate a tap reaches nobody.
  circle->setDelegate(std::weak_ptr<WJAdvertClickDelegate>());
  ASSERT_TRUE(finger_->tapView(*circle->buttons()[0]));
  // Still the three from before: the last tap landed on the button but was not recorded.
  EXPECT_EQ(clicks_->urls.size(), 3u);
}

TEST_F(AdvertCircleTest, AFailedPictureIsFetchedOnceMore) {
  // The late picture appears as the first try is refused; the missing one never.
  server_.setAnswerObserver([](const testnet::RecordedRequest& request) {
    // The file is written on the refusal, so the first try fails and the second finds it. The
    // second answer is no 404 and does not write it again.
    if (request.path == "/live-res/ad/late.png" && request.status == 404) {
      writePicture("ad/late.png", ui::Color::fromBytes(200, 160, 30), "L", {kWidth, kHeight});
    }
  });
  auto circle = show({"ad/late.png", "ad/missing.png"}, false, false);
  ASSERT_TRUE(runUntil([&] { return circle->image()[0]->image() != nullptr; }));
  ASSERT_TRUE(runUntil([&] { return resourceRequests("ad/missing.png") == 2; }));
  // Gives a third request time to appear before the counts are checked.
  settle();
  EXPECT_EQ(resourceRequests("ad/late.png"), 2u);
  EXPECT_EQ(resourceRequests("ad/missing.png"), 2u) << "once more, not again and again";
  EXPECT_FALSE(circle->image()[1]->image()) << "no placeholder";
  // Takes the observer off the server so that no later request can set it off.
  server_.setAnswerObserver(nullptr);
}

TEST_F(AdvertCircleTest, RemovingFadesOutAndLeavesTheSuperview) {
  auto circle = show(threePictures(), true, true);
  circle->removeAdvert();
  EXPECT_FALSE(circle->isTimerRunning());
  // The alpha already reads as its final value while the fade runs, so the carousel is still in
  // the window here; it leaves when the fade has ended, within the 0.25 s below.
  EXPECT_EQ(circle->alpha(), 0);
  EXPECT_EQ(circle->superview(), window_.get());
  pass(0.25);
  EXPECT_EQ(circle->superview(), nullptr);
}

}  // namespace advertcircletest
