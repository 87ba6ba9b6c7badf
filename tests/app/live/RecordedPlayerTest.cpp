// The recorded-class player on the manual clock with movie files on disk:
// the teacher's course from the first file, a viewer's join point and
// file, the watch limit and its buy alert, the end of the last file, the
// purchase refused for a low balance and the balance checked again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/LangUtil.h"
#include "app/live/AVLivePlayerMp4ViewController.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveUtil.h"
#include "app/money/MoneyMgr.h"
#include "app/money/RechangeViewController.h"
#include "app/ui/PlayerView.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/WorkQueue.h"
#include "platform/net/MediaPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"
#include "tests/app/live/LiveTestSupport.h"
#include "tests/platform/ui/MovieTestFiles.h"

namespace {

namespace ui = plat::ui;
namespace pn = plat::net;

// The class start in milliseconds, as text. watched() counts its join time from the same number,
// so the two must be changed together.
constexpr const char* kBegin = "1798938000000";
constexpr const char* kSections = "v2/multilive/record/sectionRecordList";

class RecordedPlayerTest : public livetest::LiveTest {
 protected:
  // A movie of `seconds` one-second pictures.
  std::string movie(int seconds) {
    // The counter gives each movie its own file name, so the files of one course have different
    // addresses and a test can tell which one is loaded.
    const std::string path = plat::AppPaths::documents() + "/rec" + std::to_string(++movies_) + ".mp4";
    EXPECT_TRUE(movietest::writeMovie(path, seconds, 1, 16, 16));
    return "file://" + path;
  }
  // Builds a playback course with one movie for each entry of `files`, given in seconds.
  // `remainBuy` is in minutes and the unit price is 100 fen a minute, so a `remainBuy` of 2 costs
  // 200 fen, which is 2 coins.
  std::shared_ptr<LiveModel> course(int64_t teacher, const std::vector<int>& files, double remainBuy) {
    auto m = std::make_shared<LiveModel>();
    m->course_id = "300005";
    m->teacher_uid = teacher;
    m->live_status = kLiveStatusPlayback;
    m->begin_time = kBegin;
    m->remain_buy_time = remainBuy;
    m->course_unit_price = 100;
    Json::Value list(Json::arrayValue);
    for (int seconds : files) {
      Json::Value file(Json::objectValue);
      file["duration"] = seconds;
      file["play_url"] = movie(seconds);
      list.append(file);
    }
    // The field holds the whole file list as JSON text; the model reads its playback videos out of
    // it.
    m->playback_url = plat::json::write(list, plat::json::Style::kCompact);
    return m;
  }
  // The viewer's watched sections: one of `minutes`, joined `late` seconds
  // after the class began.
  void watched(int minutes, int64_t late) {
    Json::Value list(Json::arrayValue);
    Json::Value section(Json::objectValue);
    section["record_section_id"] = "1";
    section["course_id"] = "300005";
    section["duration"] = minutes;
    // Milliseconds again: joining 700 s late gives 1798938700000.
    section["join_time"] = std::to_string(1798938000000 + late * 1000);
    list.append(section);
    answer(kSections, 0, list);
  }
  // Asks for the view right after presenting, so that it is loaded and the player's start-up has
  // run before the test goes on.
  std::shared_ptr<AVLivePlayerMp4ViewController> present(const std::shared_ptr<LiveModel>& model) {
    auto player = AVLivePlayerMp4ViewController::initWithLiveModel(model);
    root_->presentViewController(player, false);
    player->view();
    return player;
  }
  // Drains the work queue on each try, because the movie is opened there and its status would
  // otherwise not change on the manual clock.
  bool ready(const AVLivePlayerMp4ViewController& p) {
    return runUntil([&] {
      plat::WorkQueue::global().drain();
      return p.playerItem() && p.playerItem()->status() == pn::MediaPlayerItemStatus::ReadyToPlay;
    });
  }
  // Lets the seconds pass one at a time on the manual clock.
  void pass(double seconds) {
    // Walks in steps of at most 1 s, so 2.5 s become 1, 1 and 0.5, and the player's observers run
    // along the way instead of after one big jump. The small bound keeps a rounding rest from
    // causing one more step.
    for (double left = seconds; left > 1e-9; left -= std::min(1.0, left)) {
      clock_->advanceSeconds(std::min(1.0, left));
      // Work done on the queue may post to the main loop, which may queue more work; a few rounds
      // let such a chain finish before the next second.
      for (int i = 0; i < 3; ++i) {
        plat::WorkQueue::global().drain();
        plat::MainLoop::main().runUntilIdle();
      }
    }
  }
  std::vector<std::shared_ptr<BQCustomAlertView>> alerts() const {
    std::vector<std::shared_ptr<BQCustomAlertView>> found;
    for (const auto& v : window_->subviews()) {
      if (auto a = std::dynamic_pointer_cast<BQCustomAlertView>(v)) found.push_back(a);
    }
    return found;
  }
  // Answers the one alert up with `button`.
  void answerAlert(AVLivePlayerMp4ViewController& p, int64_t tag, int64_t button) {
    // Expects exactly one alert with the given tag. A failed ASSERT leaves this helper but not the
    // calling test.
    auto up = alerts();
    ASSERT_EQ(up.size(), 1u);
    ASSERT_EQ(up[0]->tag(), tag);
    // The old alert is closed before the button is reported, so an alert that the handler puts up
    // is the only one left for the next check.
    up[0]->close(false);
    p.clickedButtonAtIndexView(*up[0], button);
  }
  static bool playing(const AVLivePlayerMp4ViewController& p) { return p.player() && p.player()->rate() == 1; }
  int movies_ = 0;
};

TEST_F(RecordedPlayerTest, TheTeachersCoursePlaysFromTheFirstFileWithNoSectionRequestAndNoLimit) {
  signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
  // The course has 3 minutes left to buy, and yet the owner gets no limit, no section request and
  // no alert.
  auto model = course(200001, {5, 5}, 3);
  LiveUtil::sharedInstance().goWatchPlayBack(model, root_.get(), false);
  auto player = std::dynamic_pointer_cast<AVLivePlayerMp4ViewController>(root_->presentedViewController());
  ASSERT_TRUE(player);
  player->view();
  EXPECT_TRUE(player->isOwner());
  EXPECT_EQ(player->mediaURL(), model->playbackVideos()[0]->play_url);
  ASSERT_TRUE(ready(*player));
  EXPECT_EQ(player->playerItem()->url(), player->mediaURL());
  EXPECT_FALSE(player->hasWatchLimitObserver());
  EXPECT_FALSE(playing(*player));
  pass(1);
  EXPECT_TRUE(playing(*player)) << "auto-play a second after the load";
  EXPECT_TRUE(player->playBtn()->isSelected());
  EXPECT_TRUE(player->closeBtn()->isHidden());
  settle();
  EXPECT_EQ(countOf(kSections), 0u);
  EXPECT_TRUE(alerts().empty());
  EXPECT_EQ(player->mySlider()->maximumValue(), 5);
  // Playback began with the second before, so two more seconds put the label at 2 s.
  pass(2);
  EXPECT_EQ(player->timeLabel()->text(), "00:00:02");
}

TEST_F(RecordedPlayerTest, AViewerWithNothingToBuyStartsAtTheFirstFileWithoutAutoPlay) {
  // The section has a join point at 700 s, but with nothing left to buy it is not used: playback
  // is ready at the first file and waits for the viewer.
  watched(10, 700);
  auto player = present(course(200001, {5, 5}, 0));
  ASSERT_TRUE(runUntil([&] { return countOf(kSections) == 1 && player->playerItem() != nullptr; }));
  EXPECT_EQ(fieldOf(lastTo(kSections), "course_id"), "300005");
  ASSERT_TRUE(ready(*player));
  EXPECT_EQ(player->currentVedioFileIndex(), 0);
  EXPECT_EQ(player->playerItem()->url(), player->videos()[0]->play_url);
  pass(1);
  EXPECT_FALSE(playing(*player));
  EXPECT_TRUE(alerts().empty());
  EXPECT_FALSE(player->hasWatchLimitObserver());
}

TEST_F(RecordedPlayerTest, AViewerWhoJoinedLateStartsInTheFileOfHisJoinPointWithTheProgressBar) {
  watched(10, 700);
  auto player = present(course(200001, {600, 600}, 5));
  ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
  // Join point and unbought time are in seconds, the watched time in minutes: 5 minutes to buy
  // give 300. The join point at 700 s lies past the first file's 600 s, so the second file is
  // chosen, at 700 - 600 = 100 s.
  EXPECT_EQ(player->skepTime(), 700);
  EXPECT_EQ(player->lookTime(), 10);
  EXPECT_EQ(player->notbuyTime(), 300);
  EXPECT_EQ(player->currentVedioFileIndex(), 1);
  EXPECT_TRUE(player->isShowAlert());
  EXPECT_EQ(alerts()[0]->tag(), AVLivePlayerMp4ViewController::kTagBuyRest);
  EXPECT_FALSE(player->playerItem()) << "nothing loads before the answer";

  // "Watch what is bought": the second file from 100 s in.
  answerAlert(*player, AVLivePlayerMp4ViewController::kTagBuyRest, kCustomAlertCancelIndex);
  ASSERT_TRUE(ready(*player));
  EXPECT_EQ(player->playerItem()->url(), player->videos()[1]->play_url);
  EXPECT_TRUE(player->hasWatchLimitObserver());
  pass(0.5);
  EXPECT_TRUE(playing(*player));
  // The seek to the join point finishes on later turns, so the position is waited for and then
  // checked to be within the first second after 100.
  ASSERT_TRUE(runUntil([&] { return player->playerItem()->currentSeconds() >= 100; }));
  EXPECT_LT(player->playerItem()->currentSeconds(), 101);
  EXPECT_TRUE(player->mySlider()->isHidden());
  ASSERT_TRUE(player->progressBox());
  EXPECT_EQ(player->progressChild()->frame().size.width, 0);
  // The bar starts at zero at the join point and not at the start of the file: 60 of 600 s on 375
  // points is 37.5.
  pass(60);
  // 60 s of the 600 s limit on a 375-point box.
  EXPECT_NEAR(player->progressChild()->frame().size.width, 37, 1);
  EXPECT_TRUE(alerts().empty());
}

TEST_F(RecordedPlayerTest, PastTheWatchLimitPlaybackPausesAndTheBuyAlertShowsOnce) {
  watched(10, 0);
  // The file runs 700 s, longer than the 10 watched minutes, so the limit at 600 s comes before
  // the end of the file and the two alerts can't be confused.
  auto player = present(course(200001, {700}, 2));
  ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
  answerAlert(*player, AVLivePlayerMp4ViewController::kTagBuyRest, kCustomAlertCancelIndex);
  ASSERT_TRUE(ready(*player));
  pass(1);
  ASSERT_TRUE(playing(*player));
  EXPECT_FALSE(player->mySlider()->isHidden()) << "no join point: the slider stays";
  pass(598);
  EXPECT_TRUE(alerts().empty()) << "at 599 s";
  // Goes from just under 600 s to just over it. Playback must stop, and the button must go back to
  // its unselected state with it.
  pass(3);
  EXPECT_FALSE(playing(*player));
  EXPECT_FALSE(player->playBtn()->isSelected());
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0]->tag(), AVLivePlayerMp4ViewController::kTagBuyRest);
  const std::string text = LangUtil::fill(
      LangUtil::langForKey("该视频您还有%d分钟没有购买\n需要花费%@学习币,现在购买？"), {"2", "2"});
  std::vector<std::string> texts;
  // Walks the alert's view tree and gathers the text of each label, so the check does not depend
  // on where the alert places its message.
  std::function<void(const ui::View&)> collect = [&](const ui::View& v) {
    if (auto* l = dynamic_cast<const ui::Label*>(&v)) texts.push_back(l->text());
    for (const auto& s : v.subviews()) collect(*s);
  };
  collect(*alerts()[0]);
  EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << "2 minutes for 2 coins";
  pass(5);
  EXPECT_EQ(alerts().size(), 1u) << "shown once";
}

TEST_F(RecordedPlayerTest, TheEndOfTheLastFileShowsTheEndAlertOnceAndEitherButtonCloses) {
  signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
  // Both buttons must lead to the same result, so the whole run is done again with a new player
  // for each.
  for (int64_t button : {kCustomAlertDoneIndex, kCustomAlertCancelIndex}) {
    SCOPED_TRACE(button);
    auto player = present(course(200001, {3, 2}, 0));
    ASSERT_TRUE(ready(*player));
    pass(1);
    ASSERT_TRUE(playing(*player));
    // Plays past the 3 s of the first file, after which the second is loaded without any alert
    // between them.
    pass(4);
    EXPECT_EQ(player->currentVedioFileIndex(), 1) << "the next file after the first one's end";
    ASSERT_TRUE(ready(*player));
    EXPECT_EQ(player->playerItem()->url(), player->videos()[1]->play_url);
    pass(5);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->tag(), AVLivePlayerMp4ViewController::kTagEnd);
    pass(5);
    EXPECT_EQ(alerts().size(), 1u) << "once";
    answerAlert(*player, AVLivePlayerMp4ViewController::kTagEnd, button);
    pass(1);
    EXPECT_FALSE(root_->presentedViewController()) << "closed";
    EXPECT_FALSE(player->playerView()->superview());
  }
}

TEST_F(RecordedPlayerTest, ALowBalanceLeadsToRechargeAndTheNewBalanceIsCheckedAgain) {
  // A section with zero minutes means the viewer has not watched anything, which leads to the
  // offer for the whole class instead of the rest.
  watched(0, 0);
  answer("v2/multilive/record/buyPlayBack", kLiveCodeNotEnoughCoins);
  auto player = present(course(200001, {5}, 5));
  ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
  // Never watched: the whole class is offered.
  answerAlert(*player, AVLivePlayerMp4ViewController::kTagBuyClass, kCustomAlertDoneIndex);
  ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
  EXPECT_EQ(fieldOf(lastTo("v2/multilive/record/buyPlayBack"), "course_id"), "300005");
  answerAlert(*player, AVLivePlayerMp4ViewController::kTagFunds, kCustomAlertDoneIndex);
  plat::MainLoop::main().runUntilIdle();
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(player->presentedViewController());
  ASSERT_TRUE(nav) << "the recharge page over the player";
  EXPECT_TRUE(std::dynamic_pointer_cast<RechangeViewController>(nav->topViewController()));
  player->dismissViewControllerAnimated(false);

  // Enough coins now (30000 fen against 5 minutes at 100): the class
  // loads and plays up to its limit, where the purchase is offered again.
  const size_t before = countOf("bank/account/getBalance");
  NotificationUtil::postNotification(kNotificationMoneyUpdateBalance);
  ASSERT_TRUE(runUntil([&] { return countOf("bank/account/getBalance") > before && player->playerItem() != nullptr; }));
  ASSERT_TRUE(ready(*player));
  pass(1);
  EXPECT_TRUE(player->bAutoPlay());
  // With no watched minutes there is no bought part to play, so the limit is met within these 2 s
  // and the purchase alert is back.
  pass(2);
  ASSERT_EQ(alerts().size(), 1u);
  answer("v2/multilive/record/buyPlayBack", 0);
  answerAlert(*player, AVLivePlayerMp4ViewController::kTagBuyClass, kCustomAlertDoneIndex);
  // A successful purchase sets the unbought time to 0 and the item is loaded again, this time
  // without the limit observer. Playing on for 3 s without an alert shows that the limit is gone.
  ASSERT_TRUE(runUntil([&] { return player->notbuyTime() == 0; }));
  ASSERT_TRUE(ready(*player));
  EXPECT_FALSE(player->hasWatchLimitObserver()) << "bought: no limit";
  EXPECT_EQ(player->livemodel()->remain_buy_time, 0);
  pass(1);
  EXPECT_TRUE(playing(*player));
  pass(2);
  EXPECT_TRUE(alerts().empty());
}

TEST_F(RecordedPlayerTest, TooFewCoinsAfterARechargeShowTheBalanceAlertAgain) {
  watched(0, 0);
  answer("v2/multilive/record/buyPlayBack", kLiveCodeNotEnoughCoins);
  auto model = course(200001, {5}, 500);  // 500 minutes at 100 fen: more than the balance
  auto player = present(model);
  ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
  answerAlert(*player, AVLivePlayerMp4ViewController::kTagBuyClass, kCustomAlertDoneIndex);
  ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
  answerAlert(*player, AVLivePlayerMp4ViewController::kTagFunds, kCustomAlertDoneIndex);
  plat::MainLoop::main().runUntilIdle();
  player->dismissViewControllerAnimated(false);  // back from the recharge page
  // The new balance is checked against the price, 500 * 100 = 50000 fen, and falls short. The
  // balance alert must return and no movie may load.
  NotificationUtil::postNotification(kNotificationMoneyUpdateBalance);
  ASSERT_TRUE(runUntil([&] { return !alerts().empty(); }));
  EXPECT_EQ(alerts()[0]->tag(), AVLivePlayerMp4ViewController::kTagFunds);
  EXPECT_FALSE(player->playerItem());
  // Its exit closes the player.
  answerAlert(*player, AVLivePlayerMp4ViewController::kTagFunds, kCustomAlertCancelIndex);
  pass(1);
  EXPECT_FALSE(root_->presentedViewController());
}

}  // namespace
