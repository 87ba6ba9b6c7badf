// The course badge of a feed row (price class and live state), the live
// button that sizes itself to its title, and the floating heart of a
// praise, followed step by step on the manual clock until it leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/feed/BQDynamicModel.h"
#include "app/feed/BQDynamicStatusView.h"
#include "app/feed/BQHomeLiveStatusBtn.h"
#include "app/feed/BQLoveView.h"
#include "app/feed/FeedTexts.h"
#include "app/live/LiveUtil.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "tests/app/feed/FeedTestSupport.h"

namespace feedstatustest {

namespace ui = plat::ui;

std::shared_ptr<BQDynamicModel> course(double price, bool superStudent, int32_t liveStatus) {
  auto post = std::make_shared<BQDynamicModel>();
  post->data_type = kDynamicLiveCourse;
  post->course_unit_price = price;
  post->is_superstudent = superStudent;
  post->live_status = liveStatus;
  return post;
}

std::string title(const ui::Button& button) { return button.titleForState(ui::kControlStateNormal).value_or(""); }

class FeedStatusViewsTest : public feedtest::FeedScreenTest {};

TEST_F(FeedStatusViewsTest, ThePriceClassShowsOnlyForFreeAndSuperStudentCourses) {
  struct Case {
    const char* what;
    double price;
    bool superStudent;
    const char* priceKey;  // null: the price part is hidden
  };
  const Case cases[] = {
      {"a paid course", 30, false, nullptr},
      {"a free course", 0, false, "free"},
      {"a super-student course at price 0", 0, true, "super_student"},
      {"a paid super-student course", 30, true, "super_student"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BQDynamicStatusView badge;
    badge.setModel(course(c.price, c.superStudent, 1));
    const ui::Rect play = badge.playBtn()->frame();
    if (!c.priceKey) {
      EXPECT_TRUE(badge.freeBtn()->isHidden());
      EXPECT_DOUBLE_EQ(play.origin.x, 0) << "the live part starts at the left edge";
    } else {
      EXPECT_FALSE(badge.freeBtn()->isHidden());
      EXPECT_EQ(title(*badge.freeBtn()), feedtexts::text(c.priceKey));
      EXPECT_DOUBLE_EQ(badge.freeBtn()->frame().origin.x, 0);
      EXPECT_DOUBLE_EQ(badge.freeBtn()->frame().width(), badge.freeBtn()->sizeThatFits({}).width + 8);
      EXPECT_DOUBLE_EQ(play.origin.x, badge.freeBtn()->frame().maxX());
    }
    EXPECT_DOUBLE_EQ(badge.frame().width(), play.maxX()) << "the badge ends with its live part";
    EXPECT_DOUBLE_EQ(play.height(), BQDynamicStatusView::kHeight);
    EXPECT_FALSE(badge.isUserInteractionEnabled());
  }
}

TEST_F(FeedStatusViewsTest, TheLiveStateReadsPlayingOrPlaybackAndOtherValuesLeaveIt) {
  struct Case {
    int32_t status;
    const char* key;
    bool picture;
  };
  const Case cases[] = {{0, "playing", true}, {1, "playing", true}, {2, "backplay", false}, {3, "backplay", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    BQDynamicStatusView badge;
    badge.setModel(course(30, false, c.status));
    EXPECT_EQ(title(*badge.playBtn()), feedtexts::text(c.key));
    EXPECT_EQ(static_cast<bool>(badge.playBtn()->imageForState(ui::kControlStateNormal)), c.picture);
    EXPECT_DOUBLE_EQ(badge.playBtn()->frame().width(), badge.playBtn()->sizeThatFits({}).width + 10);
  }
  // 3 reads exactly as 2: same text, no picture, same size.
  BQDynamicStatusView two;
  two.setModel(course(0, false, 2));
  BQDynamicStatusView three;
  three.setModel(course(0, false, 3));
  EXPECT_EQ(two.frame(), three.frame());
  EXPECT_EQ(two.playBtn()->frame(), three.playBtn()->frame());

  // An unknown state keeps what the badge showed before.
  BQDynamicStatusView badge;
  badge.setModel(course(30, false, 2));
  badge.setModel(course(30, false, 7));
  EXPECT_EQ(title(*badge.playBtn()), feedtexts::text("backplay"));
  EXPECT_FALSE(badge.playBtn()->imageForState(ui::kControlStateNormal));
}

TEST_F(FeedStatusViewsTest, ALiveButtonFitsItsTitlePlusAMarginWhateverItShowedBefore) {
  BQHomeLiveStatusBtn button;
  button.setTitle(std::string("Live"), ui::kControlStateNormal);
  const ui::Size fitted = button.sizeThatFits({});
  EXPECT_DOUBLE_EQ(button.frame().width(), fitted.width + BQHomeLiveStatusBtn::kExtraWidth);
  EXPECT_DOUBLE_EQ(button.frame().height(), fitted.height + BQHomeLiveStatusBtn::kExtraHeight);
  const ui::Rect once = button.frame();
  button.setTitle(std::string("Live"), ui::kControlStateNormal);
  EXPECT_EQ(button.frame(), once) << "the same title twice gives one size";
  button.setTitle(std::string("A much longer live title"), ui::kControlStateNormal);
  EXPECT_GT(button.frame().width(), once.width());
  button.setTitle(std::string("Live"), ui::kControlStateNormal);
  EXPECT_EQ(button.frame(), once);

  // The picture 7 points in from the right edge, centred; the title from x 8.
  const auto picture = button.imageForState(ui::kControlStateNormal);
  ASSERT_TRUE(picture) << "the live picture";
  const ui::Rect bounds = button.bounds();
  const ui::Rect image = button.imageRectForContentRect(bounds);
  EXPECT_DOUBLE_EQ(image.maxX(), bounds.width() - 7);
  EXPECT_DOUBLE_EQ(image.origin.y, (bounds.height() - picture->size().height) / 2);
  const ui::Rect text = button.titleRectForContentRect(bounds);
  EXPECT_DOUBLE_EQ(text.origin.x, 8);
  EXPECT_DOUBLE_EQ(text.width(), bounds.width() - picture->size().width);
  EXPECT_DOUBLE_EQ(text.height(), bounds.height());
}

TEST_F(FeedStatusViewsTest, ThePraisePicturesAreTheApplications) {
  for (int i = 1; i <= LiveUtil::kGiftImageCount; ++i) {
    EXPECT_TRUE(ui::Image::imageNamed("praise_" + std::to_string(i))) << i;
  }
  for (int i = 0; i < 50; ++i) {
    const auto picked = LiveUtil::getGiftImage();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->name().rfind("praise_", 0), 0u) << picked->name();
  }
}

// A heart's path: the pop, the half step, then full steps until it has
// faded out; it leaves its superview at the start of the step after.
TEST_F(FeedStatusViewsTest, AHeartPopsRisesSwaysFadesAndLeaves) {
  // The path is random: hearts are made until one of each kind came (those
  // that rise 110 or 120 a step fade out in two steps, the others in three).
  bool seenFast = false;
  bool seenSlow = false;
  for (int made = 0; made < 400 && !(seenFast && seenSlow); ++made) {
    auto stage = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 667}});
    auto heart = std::make_shared<BQLoveView>();
    const bool fast = heart->lengthY() > BQLoveView::kFadeAfterRise;
    if ((fast && seenFast) || (!fast && seenSlow)) continue;
    (fast ? seenFast : seenSlow) = true;
    SCOPED_TRACE(fast ? "rises 110 or more a step" : "rises 100 or less a step");
    EXPECT_GE(heart->lengthY(), 80);
    EXPECT_LE(heart->lengthY(), 120);
    EXPECT_GE(heart->timeX(), 0.5 - 1e-9);
    EXPECT_LE(heart->timeX(), 1.2 + 1e-9);
    const double w = heart->myW();
    const double h = heart->myH();
    ASSERT_GT(w, 0) << "a praise picture";
    stage->addSubview(heart);
    const ui::Point at{200, 500};
    const double sway = heart->lengthX();
    heart->showWithPoint(at);
    std::weak_ptr<BQLoveView> watched = heart;
    heart.reset();  // the running animations hold it

    auto live = watched.lock();
    ASSERT_TRUE(live);
    EXPECT_DOUBLE_EQ(live->startFrame().width(), w / 15);
    EXPECT_DOUBLE_EQ(live->startFrame().height(), h / 15);
    EXPECT_DOUBLE_EQ(live->startFrame().center().x, at.x);
    EXPECT_DOUBLE_EQ(live->startFrame().center().y, at.y);
    // The pop's end: full size, 50 points above the point.
    EXPECT_EQ(live->frame(), (ui::Rect{{at.x - w / 2, at.y - h / 2 - 50}, {w, h}}));
    const double step = live->timeX();
    const double rise = live->lengthY();
    live.reset();

    pass(BQLoveView::kPopSeconds);
    live = watched.lock();
    ASSERT_TRUE(live);
    // The half step applied at once: half the sway, half the rise.
    EXPECT_NEAR(live->frame().origin.x, at.x - w / 2 + sway / 2, 1e-9);
    EXPECT_NEAR(live->frame().origin.y, at.y - h / 2 - 50 - rise / 2, 1e-9);
    EXPECT_DOUBLE_EQ(live->alpha(), 1);
    live.reset();

    pass(step / 2);
    live = watched.lock();
    ASSERT_TRUE(live);
    // The first full step, to the other side.
    EXPECT_DOUBLE_EQ(live->allY(), rise);
    EXPECT_NEAR(live->frame().origin.x, at.x - w / 2 + sway / 2 - sway, 1e-9);
    EXPECT_NEAR(live->frame().origin.y, at.y - h / 2 - 50 - rise * 1.5, 1e-9);
    EXPECT_DOUBLE_EQ(live->alpha(), fast ? 0.5 : 1);
    live.reset();

    const int fadingSteps = fast ? 2 : 3;
    for (int i = 2; i <= fadingSteps; ++i) {
      pass(step);
      live = watched.lock();
      ASSERT_TRUE(live);
      EXPECT_DOUBLE_EQ(live->allY(), rise * i);
      EXPECT_DOUBLE_EQ(live->alpha(), i == fadingSteps ? 0 : 0.5) << "step " << i;
      EXPECT_EQ(live->superview(), stage.get()) << "still there while its last step runs";
      live.reset();
    }
    pass(step);
    live = watched.lock();
    EXPECT_TRUE(!live || live->superview() == nullptr) << "gone at the start of the next step";
    EXPECT_TRUE(stage->subviews().empty());
    live.reset();
    EXPECT_TRUE(watched.expired()) << "nothing holds it once it left";
  }
  EXPECT_TRUE(seenFast && seenSlow);
}

}  // namespace feedstatustest
