// The looping advert banner: one advert on one still page, two and three
// adverts looping under swipes either way with their dots, a drag that
// settles back on the middle page, taps that hand over every page record
// of the tapped id in page order, the pictures from the resource base, and
// an empty list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/home/find/FindteacherDelegates.h"
#include "app/home/find/autoScrollview.h"
#include "platform/MainLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "tests/app/home/FindCardsTestSupport.h"

namespace loopingbannertest {

namespace ui = plat::ui;

// The banner's frame in window coordinates. The finger helpers take window points, so swipes and
// taps add kLeft and kTop, while the page frames checked below are in the banner's own coordinates
// and start at 0.
constexpr double kWidth = 300;
constexpr double kHeight = 150;
constexpr double kLeft = 10;
constexpr double kTop = 80;

// Keeps a copy of every record the banner hands over, in call order. One tap can add several
// entries, so the tests check the count as well as the contents.
class TapRecorder : public adscrollviewdelegate {
 public:
  void adbtn(const Json::Value& advert) override { taps.push_back(advert); }
  std::vector<Json::Value> taps;
};

class LoopingBannerTest : public findcardstest::FindCardsTest {
 protected:
  void SetUp() override {
    FindCardsTest::SetUp();
    taps_ = std::make_shared<TapRecorder>();
  }
  static Json::Value advert(int id, const std::string& picture) {
    Json::Value a(Json::objectValue);
    a["id"] = id;
    a["res_url"] = picture;
    return a;
  }
  static std::vector<Json::Value> adverts(int count) {
    std::vector<Json::Value> list;
    // Ids start at 11, so adverts(3) has ids 11, 12, 13 with pictures ad/0.png to ad/2.png. An id
    // therefore never equals a list index or a page number, and mixing them up fails the test.
    for (int i = 0; i < count; ++i) list.push_back(advert(11 + i, "ad/" + std::to_string(i) + ".png"));
    return list;
  }
  std::shared_ptr<autoScrollview> show(const std::vector<Json::Value>& list) {
    auto banner = autoScrollview::initWithFrame(ui::Rect(kLeft, kTop, kWidth, kHeight), list);
    banner->setDelegate(taps_);
    window_->addSubview(banner);
    return banner;
  }
  // A finger across the banner by `dx` points (negative: towards the next
  // page), then time to settle.
  void swipe(double dx) {
    // The finger starts 5 points inside the edge it moves away from, so the whole stroke stays on
    // the banner: next() runs from x 305 to 65, back() from 15 to 255, and the banner covers 10 to
    // 310.
    const double from = dx < 0 ? kLeft + kWidth - 5 : kLeft + 5;
    finger_->drag({from, kTop + kHeight / 2}, {from + dx, kTop + kHeight / 2}, 0.2, 8);
    // The expectations that follow a swipe read the settled state, so the main loop has to run
    // until the scrolling has stopped and the pages have been refilled.
    plat::MainLoop::main().runFor(plat::seconds(0.5));
  }
  // 240 of 300 points is well past half a page, so the banner settles on the neighbour; a swipe of
  // 0.2, or 60 points, falls back.
  void next() { swipe(-kWidth * 0.8); }
  void back() { swipe(kWidth * 0.8); }
  // The ids on the pages, in page order.
  static std::vector<int64_t> tags(const autoScrollview& banner) {
    std::vector<int64_t> found;
    for (const auto& b : banner.buttons()) found.push_back(b->tag());
    return found;
  }
  // Dots count from 0 and page() counts from 1, so page 3 lights dot 2.
  static int dot(const autoScrollview& banner) { return banner.pagecontrol()->currentPage(); }

  std::shared_ptr<TapRecorder> taps_;
};

TEST_F(LoopingBannerTest, OneAdvertIsOneStillPageWithOneDot) {
  auto banner = show(adverts(1));
  ASSERT_EQ(banner->buttons().size(), 1u);
  EXPECT_EQ(tags(*banner), (std::vector<int64_t>{11}));
  EXPECT_EQ(banner->buttons()[0]->frame(), ui::Rect(0, 0, kWidth, kHeight));
  // A single advert gets no scrollable content, so the swipe below leaves the offset at 0. The
  // looping banners rest at kWidth instead.
  EXPECT_EQ(banner->scrollview()->contentSize(), (ui::Size{0, 0}));
  EXPECT_EQ(banner->pagecontrol()->numberOfPages(), 1);
  EXPECT_EQ(banner->pagecontrol()->frame(), ui::Rect(0, kHeight - 17, kWidth, 7));
  next();
  EXPECT_EQ(banner->scrollview()->contentOffset().x, 0);
  EXPECT_EQ(banner->page(), 1);
  EXPECT_EQ(dot(*banner), 0);
  ASSERT_TRUE(finger_->tapView(*banner->buttons()[0]));
  ASSERT_EQ(taps_->taps.size(), 1u);
  EXPECT_EQ(taps_->taps[0], adverts(1)[0]);
}

TEST_F(LoopingBannerTest, TwoAdvertsAlternateWhicheverWayTheySwipe) {
  auto banner = show(adverts(2));
  // There are three page views even for two adverts, 900 points in all, and the banner rests at
  // 300 on the middle one, which leaves a page to swipe to on either side.
  EXPECT_EQ(banner->scrollview()->contentSize(), (ui::Size{3 * kWidth, 0}));
  EXPECT_EQ(banner->scrollview()->contentOffset().x, kWidth);
  EXPECT_EQ(tags(*banner), (std::vector<int64_t>{12, 11, 12})) << "both sides hold the other advert";
  EXPECT_EQ(banner->pagecontrol()->numberOfPages(), 2);
  EXPECT_EQ(dot(*banner), 0);
  struct Step {
    bool forward;
    int page;
    std::vector<int64_t> tags;
  };
  // The steps run on one banner and each starts where the previous one ended, so their order
  // matters. The middle tag is the shown advert: page 2 has 12 in the middle and 11 on both sides.
  for (const Step& s : std::vector<Step>{{true, 2, {11, 12, 11}},
                                         {true, 1, {12, 11, 12}},
                                         {false, 2, {11, 12, 11}},
                                         {false, 1, {12, 11, 12}}}) {
    SCOPED_TRACE(s.forward ? "on" : "back");
    s.forward ? next() : back();
    EXPECT_EQ(banner->page(), s.page);
    EXPECT_EQ(dot(*banner), s.page - 1);
    EXPECT_EQ(tags(*banner), s.tags);
    // The offset returns to the middle after each swipe while the tags move on. Left at 600, the
    // banner would have no page further on for the next swipe.
    EXPECT_EQ(banner->scrollview()->contentOffset().x, kWidth) << "back on the middle page";
  }
}

TEST_F(LoopingBannerTest, SwipingOnFromTheLastShowsTheFirstAndBackFromTheFirstTheLast) {
  auto banner = show(adverts(3));
  EXPECT_EQ(tags(*banner), (std::vector<int64_t>{13, 11, 12}));
  next();
  EXPECT_EQ(tags(*banner), (std::vector<int64_t>{11, 12, 13}));
  next();
  EXPECT_EQ(banner->page(), 3);
  EXPECT_EQ(tags(*banner), (std::vector<int64_t>{12, 13, 11}));
  EXPECT_EQ(dot(*banner), 2);
  // The third swipe on wraps from page 3 to page 1, and the swipe back below wraps the other way.
  next();
  EXPECT_EQ(banner->page(), 1);
  EXPECT_EQ(tags(*banner), (std::vector<int64_t>{13, 11, 12}));
  EXPECT_EQ(dot(*banner), 0);
  back();
  EXPECT_EQ(banner->page(), 3);
  EXPECT_EQ(tags(*banner)[1], 13);
  EXPECT_EQ(dot(*banner), 2);
}

TEST_F(LoopingBannerTest, ADragThatSettlesOnTheMiddlePageChangesNothing) {
  auto banner = show(adverts(3));
  next();
  const auto before = tags(*banner);
  swipe(-kWidth * 0.2);
  EXPECT_EQ(banner->scrollview()->contentOffset().x, kWidth);
  EXPECT_EQ(banner->page(), 2);
  EXPECT_EQ(dot(*banner), 1);
  EXPECT_EQ(tags(*banner), before);
  // Told directly of a stop between pages, it changes nothing either.
  banner->scrollview()->setContentOffset(ui::Point{kWidth * 1.5, 0});
  // An offset of 450 is halfway between the middle page at 300 and the last at 600. The callback
  // is called by hand because setting the offset involves no finger.
  banner->scrollViewDidEndDecelerating(*banner->scrollview());
  EXPECT_EQ(banner->page(), 2);
  EXPECT_EQ(tags(*banner), before);
}

TEST_F(LoopingBannerTest, ATapHandsEveryPageRecordOfItsIdInPageOrder) {
  // Two records share id 7, so the banner cannot tell them apart by id. Tapping the middle page
  // hands over c from the left page first and then a, which is list[2] before list[0].
  const std::vector<Json::Value> list = {advert(7, "ad/a.png"), advert(8, "ad/b.png"), advert(7, "ad/c.png")};
  auto banner = show(list);
  // Pages: c (7), a (7), b (8).
  ASSERT_TRUE(finger_->tapView(*banner->buttons()[1]));
  ASSERT_EQ(taps_->taps.size(), 2u);
  EXPECT_EQ(taps_->taps[0], list[2]);
  EXPECT_EQ(taps_->taps[1], list[0]);
  taps_->taps.clear();
  next();
  // Pages: a (7), b (8), c (7): the shown advert's id is on no other page.
  ASSERT_TRUE(finger_->tapView(*banner->buttons()[1]));
  ASSERT_EQ(taps_->taps.size(), 1u);
  EXPECT_EQ(taps_->taps[0], list[1]);
}

TEST_F(LoopingBannerTest, ThePagesShowTheAdvertsPicturesAndFollowTheSwipes) {
  const std::vector<ui::Color> colours = {ui::Color::fromBytes(220, 80, 60), ui::Color::fromBytes(60, 180, 90)};
  for (size_t i = 0; i < colours.size(); ++i) {
    // The files are written before the banner is built, so that its first requests already find
    // them.
    ASSERT_TRUE(writePicture("ad/" + std::to_string(i) + ".png", colours[i], std::to_string(i), {kWidth, kHeight}));
  }
  auto banner = show(adverts(2));
  // The middle picture is the colour's: mostly red for advert 0, green for
  // advert 1.
  const auto middleIs = [&](size_t i) {
    auto image = banner->imageviews()[1]->image();
    if (!image) return false;
    const ui::Color c = image->pixelAt(10, 10);
    return i == 0 ? c.red > 0.7 && c.green < 0.5 : c.green > 0.5 && c.red < 0.4;
  };
  ASSERT_TRUE(runUntil([&] { return middleIs(0); }));
  EXPECT_GE(resourceRequests("ad/0.png"), 1u);
  next();
  ASSERT_TRUE(runUntil([&] { return middleIs(1); }));
}

TEST_F(LoopingBannerTest, AnEmptyListBuildsAnEmptyBanner) {
  auto banner = show({});
  EXPECT_TRUE(banner->buttons().empty());
  EXPECT_TRUE(banner->itemlist().empty());
  EXPECT_EQ(banner->pagecontrol()->numberOfPages(), 0);
  next();
  // Even with no pages, page() stays at its starting value of 1 after a swipe.
  EXPECT_EQ(banner->page(), 1);
  // With no button to aim at, the tap goes to the banner's centre in the window, (160, 155).
  finger_->tap({kLeft + kWidth / 2, kTop + kHeight / 2});
  EXPECT_TRUE(taps_->taps.empty());
}

}  // namespace loopingbannertest
