// The gift banner on the manual clock: tasks it drops, one banner counting
// a sender's gifts on, a new gift starting again at 1, hiding after a
// burst, the teacher's badge, the gift text's least width, the count alone
// without a profile, and the pictures of the banner and the outlined count.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/live/LiveGiftView.h"
#include "platform/Clock.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/app/core/WindowTestSupport.h"
#include "tests/app/live/LiveTestSupport.h"

namespace livegiftviewtest {

using plat::ui::Rect;

constexpr const char* kSender = "7101";
constexpr const char* kTeacher = "7102";
constexpr const char* kStranger = "7199";

Json::Value task(const std::string& uid, const std::string& gid) {
  Json::Value t(Json::objectValue);
  t["uid"] = uid;
  t["gid"] = gid;
  t["num"] = "8000";
  return t;
}

class LiveGiftViewTest : public livetest::LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    profile(kSender, "Mia Stone", "1", 0);
    profile(kTeacher, "Dan", "2", 1);
    // The box over a dark backdrop, as over a room's video.
    backdrop_ = plat::ui::make<plat::ui::View>(Rect(0, 0, 375, 200));
    backdrop_->setBackgroundColor(plat::ui::Color::fromBytes(40, 60, 90));
    window_->addSubview(backdrop_);
    box_ = plat::ui::make<LiveGiftView>(Rect(10, 60, 240, 55));
    backdrop_->addSubview(box_);
  }
  void TearDown() override {
    box_.reset();
    backdrop_->removeFromSuperview();
    backdrop_.reset();
    LiveTest::TearDown();
  }
  void profile(const std::string& uid, const std::string& name, const std::string& type, int vip) {
    Json::Value dic(Json::objectValue);
    dic["uid"] = uid;
    dic["nickname"] = name;
    dic["user_type"] = type;
    dic["vip_status"] = vip;
    dic["avatar"] = "";
    UserMgr::sharedInstance().addUserWithDic(dic);
  }
  void tick() { clock_->advanceSeconds(LiveGiftView::kTickSeconds); }
  plat::ui::View* content() const { return box_->giftBox().viewWithTag(LiveGiftView::kContentTag); }
  // The count view's number label text; empty when there is none.
  std::string shownCount() const {
    plat::ui::View* count = box_->giftBox().viewWithTag(LiveGiftView::kNumberTag);
    if (!count || count->subviews().size() < 2) return "";
    auto* number = dynamic_cast<plat::ui::Label*>(count->subviews()[1].get());
    return number ? number->text() : "";
  }
  std::vector<plat::ui::ImageView*> pictures(plat::ui::View& view) const {
    std::vector<plat::ui::ImageView*> found;
    for (const auto& v : view.subviews()) {
      if (auto* image = dynamic_cast<plat::ui::ImageView*>(v.get())) found.push_back(image);
    }
    return found;
  }

  plat::ui::View::Ptr backdrop_;
  std::shared_ptr<LiveGiftView> box_;
};

TEST_F(LiveGiftViewTest, ATaskWithoutASenderIsDropped) {
  Json::Value noUid = task(kSender, "1");
  noUid.removeMember("uid");
  Json::Value nullUid = task(kSender, "1");
  nullUid["uid"] = Json::Value();
  const std::vector<std::pair<const char*, Json::Value>> cases = {
      {"no uid", noUid}, {"empty uid", task("", "1")}, {"null uid", nullUid}, {"no dictionary", Json::Value("x")}};
  for (const auto& [name, t] : cases) {
    box_->addTask(t);
    EXPECT_EQ(box_->getTaskCount(), 0) << name;
  }
  box_->addTask(task(kSender, "1"));
  EXPECT_EQ(box_->getTaskCount(), 1);
  EXPECT_EQ(box_->getCurShowUid(), std::nullopt);
}

TEST_F(LiveGiftViewTest, OneSendersGiftsCountOnInOneBannerAndAnotherGiftStartsAgain) {
  for (int i = 0; i < 3; ++i) box_->addTask(task(kSender, "1"));
  box_->addTask(task(kSender, "2"));
  tick();
  EXPECT_EQ(box_->getCurShowUid(), std::optional<std::string>(kSender));
  EXPECT_EQ(box_->giftKey(), std::optional<std::string>(std::string(kSender) + "_1"));
  EXPECT_EQ(shownCount(), "1");
  EXPECT_FALSE(box_->giftBox().isHidden());
  plat::ui::View* banner = content();
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(box_->getTaskCount(), 3);
  // Half a second later each: one gift a tick, the same banner.
  tick();
  EXPECT_EQ(shownCount(), "2");
  EXPECT_EQ(content(), banner);
  tick();
  EXPECT_EQ(shownCount(), "3");
  EXPECT_EQ(content(), banner);
  EXPECT_EQ(box_->getTaskCount(), 1);
  // A different gift: a new banner counting from 1.
  tick();
  EXPECT_EQ(box_->giftKey(), std::optional<std::string>(std::string(kSender) + "_2"));
  EXPECT_EQ(shownCount(), "1");
  EXPECT_NE(content(), nullptr);
  EXPECT_EQ(box_->getTaskCount(), 0);
  // The pop-in ends with the banner shown and its picture hidden.
  EXPECT_TRUE(content()->isHidden());
  clock_->advanceSeconds(0.45);
  EXPECT_FALSE(content()->isHidden());
}

TEST_F(LiveGiftViewTest, AnIdleBannerHidesBetweenFourAndFiveAndAHalfSecondsAfterItsLastGift) {
  box_->addTask(task(kSender, "1"));
  tick();
  double lastGift = plat::Clock::current().unixSeconds();
  // A same-key gift three seconds on keeps it up and counts on.
  for (int i = 0; i < 6; ++i) tick();
  EXPECT_FALSE(box_->giftBox().isHidden());
  box_->addTask(task(kSender, "1"));
  tick();
  lastGift = plat::Clock::current().unixSeconds();
  EXPECT_EQ(shownCount(), "2");
  double hiddenAt = 0;
  for (int i = 0; i < 14 && hiddenAt == 0; ++i) {
    tick();
    if (box_->giftBox().isHidden()) hiddenAt = plat::Clock::current().unixSeconds();
  }
  ASSERT_GT(hiddenAt, 0);
  EXPECT_GE(hiddenAt - lastGift, 4);
  EXPECT_LE(hiddenAt - lastGift, 5.5);
  EXPECT_EQ(box_->getCurShowUid(), std::nullopt);
  EXPECT_EQ(box_->giftKey(), std::nullopt);
  EXPECT_EQ(box_->showingNum(), 0);
  // The next gift of the same key starts again at 1.
  box_->addTask(task(kSender, "1"));
  tick();
  EXPECT_EQ(shownCount(), "1");
  EXPECT_FALSE(box_->giftBox().isHidden());
}

TEST_F(LiveGiftViewTest, OnlyAVipTeacherHasTheBadgeAndAShortGiftTextIsWidened) {
  struct Case {
    const char* type;
    int vip;
    bool badge;
  };
  const std::vector<Case> cases = {{"2", 1, true}, {"2", 0, false}, {"1", 1, false}, {"", 1, false}};
  int gift = 0;
  for (const Case& c : cases) {
    profile(kTeacher, "Dan", c.type, c.vip);
    box_->addTask(task(kTeacher, std::to_string(++gift)));
    tick();
    ASSERT_NE(content(), nullptr) << c.type << c.vip;
    const auto images = pictures(*content());
    // The avatar, the applause and, for a teacher with a vip status, the badge.
    ASSERT_EQ(images.size(), c.badge ? 3u : 2u) << c.type << c.vip;
    if (c.badge) {
      const Rect avatar = images[0]->frame();
      const Rect badge = images[2]->frame();
      EXPECT_DOUBLE_EQ(badge.maxX(), avatar.maxX());
      EXPECT_DOUBLE_EQ(badge.maxY(), avatar.maxY());
      EXPECT_GT(badge.width(), 0);
    }
    auto* text = dynamic_cast<plat::ui::Label*>(content()->viewWithTag(LiveGiftView::kGiftTextTag));
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->text().empty());
    EXPECT_GE(text->frame().width(), 75);
    const Rect applause = images[1]->frame();
    EXPECT_DOUBLE_EQ(applause.x(), text->frame().maxX() + 5);
    EXPECT_GE(applause.x() - text->frame().x(), 80);
  }
}

TEST_F(LiveGiftViewTest, ASenderWithoutAProfileGetsTheCountAlone) {
  box_->addTask(task(kStranger, "1"));
  tick();
  EXPECT_EQ(box_->getCurShowUid(), std::optional<std::string>(kStranger));
  EXPECT_EQ(content(), nullptr);
  // No picture of an empty banner: the count view is all the box holds.
  ASSERT_EQ(box_->giftBox().subviews().size(), 1u);
  EXPECT_EQ(box_->giftBox().subviews()[0]->tag(), LiveGiftView::kNumberTag);
  EXPECT_EQ(shownCount(), "1");
  EXPECT_FALSE(box_->giftBox().isHidden());
}

TEST_F(LiveGiftViewTest, TheBannersPictureShowsTheSendersNameAndTheOutlinedCount) {
  box_->addTask(task(kSender, "1"));
  tick();
  // Past the pop-in and the count's spring.
  clock_->advanceSeconds(0.45);
  ASSERT_NE(content(), nullptr);
  ASSERT_FALSE(content()->isHidden());
  const auto picture = apptest::drawn(*window_, "live_gift_banner");
  ASSERT_TRUE(picture);
  // The name in its orange, somewhere on the name label.
  plat::ui::Label* name = nullptr;
  for (const auto& v : content()->subviews()) {
    auto* label = dynamic_cast<plat::ui::Label*>(v.get());
    if (label && label->text() == "Mia Stone") name = label;
  }
  ASSERT_NE(name, nullptr);
  auto findColour = [&](plat::ui::View& view, uint32_t rgb, double tolerance) {
    for (double x = 0; x < view.bounds().width(); x += 0.5) {
      for (double y = 0; y < view.bounds().height(); y += 0.5) {
        if (apptest::nearColour(apptest::pixelOfView(*picture, view, {x, y}), rgb, tolerance)) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(findColour(*name, 0xF2AD2E, 0.12));
  // The count "1": pink fill inside a yellow outline.
  plat::ui::View* count = box_->giftBox().viewWithTag(LiveGiftView::kNumberTag);
  ASSERT_NE(count, nullptr);
  plat::ui::View& number = *count->subviews()[1];
  EXPECT_TRUE(findColour(number, 0xE9116D, 0.1));
  EXPECT_TRUE(findColour(number, 0xFFE404, 0.15));
  // The banner's half-black background darkens the backdrop on its right.
  plat::ui::View& background = *content()->subviews()[0];
  const auto under = apptest::pixelOfView(*picture, background, {background.bounds().width() - 25, 40});
  EXPECT_TRUE(apptest::nearColour(under, 0x141E2D, 0.06)) << apptest::describeColour(under);
  // Outside the banner the backdrop shows as it is.
  const auto beside = apptest::pixelOfView(*picture, *backdrop_, {360, 190});
  EXPECT_TRUE(apptest::nearColour(beside, 0x283C5A, 0.02)) << apptest::describeColour(beside);
}

}  // namespace livegiftviewtest
