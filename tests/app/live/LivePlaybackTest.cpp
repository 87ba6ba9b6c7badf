// The playback of an ended live class on the manual clock: the event
// clock and the seek walk over records of our own, the files one after
// another (reversed list, stored position, end, rewind, exit question,
// calls, headphones, the slider under a finger), the replayed events on
// the half-second tick (sketchpad, whiteboard frames, chat by type, clear
// screen, the re-sync after a replay), the longest stroke and its redo
// from the class's recorder through a file onto the playback's board, the
// paid minutes against the local server's money ledger (the limit, the buy
// with 0 and 306, the alert slot, the recharge roads), the menu (owner,
// gift against the balance, share one at a time) and the seeded ended
// course opened through the course entry and pictured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/account/UserMgr.h"
#include "app/chat/BQChatViewController.h"
#include "app/core/DeviceMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/live/CurrenPlayTime.h"
#include "app/live/GiftMgr.h"
#include "app/live/GiftModel.h"
#include "app/live/IMMsgRecord.h"
#include "app/live/LiveCommonChatView.h"
#include "app/live/LiveCommonChatCell.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveMsgObj.h"
#include "app/live/LivePlayBackMenu.h"
#include "app/live/LivePlaybackEvents.h"
#include "app/live/LivePlaybackViewController.h"
#include "app/live/LiveRecorder.h"
#include "app/live/LiveRewardView.h"
#include "app/live/LiveUtil.h"
#include "app/money/MoneyMgr.h"
#include "app/ui/BQCustomAlertView.h"
#include "app/ui/BQActionSheet.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/ReportUtil.h"
#include "app/ui/PlayerView.h"
#include "app/whiteboard/DrawAction.h"
#include "app/whiteboard/RoomMsg.h"
#include "app/whiteboard/WBClassRoom.h"
#include "app/whiteboard/WBDrawView.h"
#include "app/whiteboard/WBViewController.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/WorkQueue.h"
#include "platform/net/MediaPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TouchInjector.h"
#include "app/live/LiveSystemMsgModel.h"
#include "app/live/LiveTranslationView.h"
#include "app/live/LiveViewBox.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Window.h"
#include "tests/app/live/LiveTestSupport.h"
#include "testnet/appserver/LocalData.h"
#include "tests/platform/ui/MovieTestFiles.h"

namespace liveplaybacktest {

namespace pn = plat::net;

// This id ties together the seeded server course that SetUp stores, the model that course() builds
// and the key of the stored position. SetUp copies a seeded course to the server if its recordId
// equals this one. An id with no match would store nothing and raise no error there.
constexpr const char* kPlaybackCourse = "300005";

// Every label text inside a view, depth first.
void labelTexts(const plat::ui::View& view, std::vector<std::string>& out) {
  // The view itself is tested before its children, so a label handed in directly is reported too.
  // Hidden labels are included, unlike in buttonTitles.
  if (auto* label = dynamic_cast<const plat::ui::Label*>(&view)) out.push_back(label->text());
  for (const auto& sub : view.subviews()) labelTexts(*sub, out);
}

// The titles of the shown buttons inside a view, depth first.
void buttonTitles(const plat::ui::View& view, std::vector<std::string>& out) {
  // A hidden view ends the walk here, so a shown button inside a hidden container is left out as
  // well.
  if (view.isHidden()) return;
  if (auto* button = dynamic_cast<const plat::ui::Button*>(&view)) {
    const auto title = button->titleForState(plat::ui::kControlStateNormal);
    // A button with no title or an empty one, such as a picture button, adds nothing, so a test
    // can compare the list with the words alone.
    if (title && !title->empty()) out.push_back(*title);
  }
  for (const auto& sub : view.subviews()) buttonTitles(*sub, out);
}

// `at` is a time in milliseconds on the event clock. The default sender is the viewer, whose
// profile SetUp adds to UserMgr, so a line from this sender has a known speaker.
std::shared_ptr<BaseRecord> chatRecord(int64_t at, int32_t type, const std::string& text,
                                       const std::string& sender = moneytest::kUid) {
  auto record = std::make_shared<IMMsgRecord>();
  record->setBeginMS(at);
  record->setC_type(type);
  record->setText(text);
  record->setSender(sender);
  return record;
}

// The serialized frame of a short six-point stroke. The id comes from x, so strokes with different
// x have different ids: x = 5 gives "s5" with points from (5, 40) in steps of 10 and 8 to (55,
// 80).
std::vector<uint8_t> strokeFrame(int16_t x) {
  ActionPencil stroke;
  stroke.setId("s" + std::to_string(x));
  for (int16_t p = 0; p < 6; ++p) stroke.addPoint(static_cast<int16_t>(x + p * 10), static_cast<int16_t>(40 + p * 8));
  return NewPencilMsg(stroke)->serialize();
}

std::shared_ptr<BaseRecord> frameRecord(int64_t at, const std::vector<uint8_t>& frame) {
  return std::make_shared<WBDrawRecord>(at, frame.data(), static_cast<int64_t>(frame.size()));
}

// A record that carries a type and a time but no content, as the opening and closing of the
// sketchpad need. The result is moved into a shared pointer so that it fits in one record set with
// the chat and frame records.
std::shared_ptr<BaseRecord> timeRecord(int64_t at, uint64_t type) {
  auto record = LiveRecordOfType(type);
  record->setBeginMS(at);
  return std::shared_ptr<BaseRecord>(std::move(record));
}

// The duration is the one field set, which is enough for the arithmetic of the clock; no address
// is needed as nothing is played.
std::shared_ptr<TAvVideoModel> video(int64_t seconds) {
  auto v = std::make_shared<TAvVideoModel>();
  v->duration = seconds;
  return v;
}

// ---- The event clock and the seek walk ----

TEST(LivePlaybackEventsTest, TheClockCountsEachEarlierFileWithTwoSecondsMore) {
  // Three different lengths, so that a mix-up of the files' order or a gap counted once too often
  // would change the sums.
  const LivePlaybackEvents::Videos files = {video(14), video(30), video(7)};
  // Each earlier file counts its own length plus a two-second gap.
  constexpr double kFirstMs = 14 * 1000, kSecondMs = 30 * 1000, kGapMs = 2 * 1000;
  struct Case {
    int64_t index, second;
    double clock;
  };
  // The last case traced: 14,000 + 2,000 + 30,000 + 2,000 + 1,000 = 49,000 ms. The file being
  // played adds no gap of its own, so the first file at second 9 is plainly 9,000.
  for (const Case& c : {Case{0, 0, 0}, Case{0, 9, 9 * 1000}, Case{1, 5, kFirstMs + kGapMs + 5 * 1000},
                        Case{2, 1, kFirstMs + kGapMs + kSecondMs + kGapMs + 1 * 1000}}) {
    // Index and second share one number in the failure text: 105 is second 5 of file 1.
    SCOPED_TRACE(c.index * 100 + c.second);
    EXPECT_EQ(LivePlaybackEvents::eventClockMs(files, c.index, c.second), c.clock);
  }
  // These two sums leave out the gaps: 14 + 30 = 44 before the third file and 51 in all, while the
  // event clock at the start of the third file stands at 48,000 ms. Code that mixes the two scales
  // drifts by two seconds a file.
  EXPECT_EQ(LivePlaybackEvents::secondsBefore(files, 2), 44);
  EXPECT_EQ(LivePlaybackEvents::totalSeconds(files), 51);
  // The earlier files' part is a 32-bit sum.
  const LivePlaybackEvents::Videos huge = {video(3000000), video(1)};
  // 3,000,000 s make 3,000,002,000 ms with the gap, which is above the 32-bit limit of
  // 2,147,483,647. The sum wraps to -1,294,965,296, and the test holds the clock to exactly that
  // negative value.
  EXPECT_EQ(LivePlaybackEvents::eventClockMs(huge, 1, 0),
            static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(3000000ull * 1000 + 2000))));
}

TEST(LivePlaybackEventsTest, ThePlaybackListPlaysLastItemFirst) {
  const auto files = LivePlaybackEvents::playOrder(
      R"([{"play_url":"A","duration":3},{"play_url":"B","duration":4}])");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0]->play_url, "B");
  EXPECT_EQ(files[1]->play_url, "A");
  // Text that is not JSON gives an empty list instead of an error, so a caller has to handle
  // having no file at all.
  EXPECT_TRUE(LivePlaybackEvents::playOrder("not a list").empty());
}

TEST(LivePlaybackEventsTest, TheSeekWalkKeepsLastingStateAndSkipsTransientChat) {
  LiveRecorder recorder;
  recorder.open(std::nullopt, 300);  // a file-less recorder reading milliseconds
  const auto background = NewChangeBkgMsg(std::string("local/bg/1.jpg"))->serialize();
  const auto later = NewChangeBkgMsg(std::string("local/bg/2.jpg"))->serialize();
  // Twelve records lie before 5,000 ms and one lies exactly on it. The set has two background
  // changes, and an opening, a closing and another opening of the sketchpad, so that the result
  // shows whether the last state wins.
  recorder.setRecordSet({chatRecord(100, kLiveMsgChat, "one"), chatRecord(200, kLiveMsgBarrage, "two"),
                         timeRecord(300, kLiveRecordOpenSketchpad), frameRecord(400, background),
                         chatRecord(500, kLiveMsgGift, "{}"), chatRecord(600, kLiveMsgPraise, ""),
                         chatRecord(700, kLiveMsgTeacherLine, "eight"), frameRecord(800, strokeFrame(5)),
                         chatRecord(900, kLiveMsgSystem, "{}"), frameRecord(1000, later),
                         timeRecord(1100, kLiveRecordCloseSketchpad), timeRecord(1200, kLiveRecordOpenSketchpad),
                         chatRecord(5000, kLiveMsgChat, "after")});
  std::vector<int64_t> shown;
  size_t frames = 0;
  // The walk hands the whiteboard frames to the first callback and the chat to the second, and
  // returns the state it gathered: the count, the background and whether the sketchpad is open.
  const auto seek = LivePlaybackEvents::seekWalk(
      recorder, 5000, [&](const std::vector<uint8_t>&) { ++frames; },
      [&](const LiveMsgObj& msg) { shown.push_back(msg.type); });
  // The record at 5,000 ms is not among the twelve, so the end of the walk is exclusive: what is
  // due at the seek time itself is left to normal playing.
  EXPECT_EQ(seek.walked, 12);
  // Barrage, gift and praise were walked and counted, yet not shown again, since their effect had
  // passed by the time sought.
  EXPECT_EQ(shown, (std::vector<int64_t>{kLiveMsgChat, kLiveMsgTeacherLine, kLiveMsgSystem}));
  EXPECT_EQ(frames, 1u) << "the stroke; background changes are remembered instead";
  EXPECT_EQ(seek.backgroundUrl.value_or(""), "local/bg/2.jpg");
  // Open at 300, closed at 1,100 and open again at 1,200: the last change before the seek time
  // decides.
  EXPECT_TRUE(seek.sketchpadOpen);

  // The first record lies at 100, so a seek to 100 walks nothing. The state stays at its defaults,
  // and the null callbacks have nothing to be called for.
  const auto before = LivePlaybackEvents::seekWalk(recorder, 100, nullptr, nullptr);
  EXPECT_EQ(before.walked, 0);
  EXPECT_FALSE(before.sketchpadOpen);
  EXPECT_FALSE(before.backgroundUrl);
}

TEST(LivePlaybackEventsTest, TheStoredPositionIsAJsonObjectOfIntegers) {
  plat::ScopedTestHome home;
  CurrenPlayTime position;
  position.fileIndex = 1;
  position.curTime = 35;
  // The text is compared exactly, with the keys in alphabetical order, since this is the form in
  // which the position is stored.
  EXPECT_EQ(position.getJsonStr(), R"({"curTime":35,"fileIndex":1})");
  EXPECT_EQ(CurrenPlayTime::keyForCourse("300005"), "KEY_LIVE_PLAYBACK_PRV_300005");
  position.saveForCourse("300005");
  // Dropping the defaults held in memory makes the next read come from what was saved, so the
  // check covers the saving and not just an object still at hand.
  plat::UserDefaults::resetForTesting();
  const auto back = CurrenPlayTime::storedForCourse("300005");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fileIndex, 1);
  EXPECT_EQ(back->curTime, 35);
  // Valid JSON that is not an object is refused, and a course without a stored position gives no
  // value instead of second 0 of file 0.
  EXPECT_FALSE(CurrenPlayTime::initWithJsonStr("[1,2]"));
  EXPECT_FALSE(CurrenPlayTime::storedForCourse("300006"));
}

// ---- The screen ----

class LivePlaybackTest : public livetest::LiveTest {
 protected:
  // The base class goes first because the server, the window and the clock used below come from
  // it. The recorder is in place before a test can open a screen, since the screen works with the
  // shared instance.
  void SetUp() override {
    LiveTest::SetUp();
    recorder_ = std::make_unique<LiveRecorder>();
    // The shared instance is a plain pointer to an object this fixture owns. TearDown has to take
    // it back before recorder_ is destroyed.
    LiveRecorder::setSharedInstanceForTesting(recorder_.get());
    recorder_->open(std::nullopt, 300);
    // The seeded ended course on the server, for the requests about it.
    testnet::LocalContent content;
    std::string error;
    // A fatal assertion here ends SetUp, and gtest then does not run the test body, so no test
    // works with a half-seeded server.
    ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    testnet::LocalData data(server_.store());
    for (const testnet::LocalCourse& seeded : content.courses()) {
      if (seeded.recordId == kPlaybackCourse) {
        ASSERT_TRUE(data.putCourse(seeded, &error)) << error;
      }
    }
    // These objects outlive a single test, so a gift catalogue or a toast left by the test before
    // would otherwise show up in this one.
    GiftMgr::sharedInstance().resetForTesting();
    plat::ui::Toast::resetForTesting();
    host_ = std::make_shared<BaseViewController>();
    window_->setRootViewController(host_);
    host_->view();
    window_->layoutIfNeeded();
    // The viewer's profile is put in directly, so that lines sent under kUid need no request for
    // the speaker.
    Json::Value me(Json::objectValue);
    me["uid"] = moneytest::kUid;
    me["nickname"] = "Mia";
    UserMgr::sharedInstance().addUserWithDic(me);
  }
  void TearDown() override {
    // Several tests tear the screen down themselves, by leaving or by a call to dealloc1, so the
    // flag is checked to keep this from happening twice.
    if (screen_ && !screen_->tornDown()) screen_->dealloc1();
    for (const auto& v : window_->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<BQCustomAlertView>(v)) alert->close(false);
    }
    // Queued work runs while the screen, the host and the recorder still exist; the members are
    // released after that.
    settleAll();
    screen_.reset();
    host_.reset();
    // The shared pointer is cleared before the member that owns the recorder goes away with the
    // fixture.
    LiveRecorder::setSharedInstanceForTesting(nullptr);
    GiftMgr::sharedInstance().resetForTesting();
    // The busy flag belongs to the shared DeviceMgr, and opening a playback sets it, so it must
    // not leak into the next test.
    DeviceMgr::sharedInstance().setIsBusy(false);
    LiveTest::TearDown();
  }
  // A movie of `seconds` at 2 pictures a second, as a file address.
  std::string movie(int seconds) {
    // The counter gives each movie its own name, so a test with two files does not write the
    // second over the first.
    const std::string path = plat::AppPaths::documents() + "/pb" + std::to_string(++movies_) + ".mp4";
    // Two pictures a second, so a movie of 3 s has 6 pictures.
    EXPECT_TRUE(movietest::writeMovie(path, seconds * 2, 2, 64, 48));
    return "file://" + path;
  }
  // A course whose files play in the order given (the list holds them
  // reversed), priced `unitFen` a minute with `remainMinutes` to buy.
  std::shared_ptr<LiveModel> course(const std::vector<std::pair<std::string, int64_t>>& files, double unitFen = 0,
                                    double remainMinutes = 0, const std::string& durationMinutes = "60") {
    // The teacher is someone other than the viewer here; a test that wants the owner's view
    // changes teacher_uid afterwards. The class lasts 60 minutes by default, and the paid limit is
    // worked out from that length, not from the length of the files.
    auto model = std::make_shared<LiveModel>();
    model->course_id = kPlaybackCourse;
    model->teacher_uid = 200001;
    model->nickname = "Dan";
    model->course_title = "Linking words";
    model->live_status = kLiveStatusPlayback;
    model->course_unit_price = unitFen;
    model->remain_buy_time = remainMinutes;
    model->duration = durationMinutes;
    model->im_room_id = "@TGS#local300005";
    model->course_ext = R"({"wb_status":1})";
    Json::Value list(Json::arrayValue);
    // Walking backwards undoes the reversal of the playback list: files given as {A, B} are
    // written as [B, A], and the screen plays A first.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
      Json::Value item(Json::objectValue);
      item["play_url"] = it->first;
      item["duration"] = Json::Int64(it->second);
      list.append(item);
    }
    model->playback_url = plat::json::write(list, plat::json::Style::kCompact);
    return model;
  }
  // Presents the playback through the course entry and waits for its
  // first file's status.
  void open(const std::shared_ptr<LiveModel>& model, bool waitReady = true) {
    // A fatal assertion in this helper returns from the helper alone, not from the test, so a
    // screen that failed to open shows up as further failures in the test that called it.
    LiveUtil::sharedInstance().presentLivePlayBackWithVc(host_.get(), model);
    auto nav = std::dynamic_pointer_cast<plat::ui::NavigationController>(host_->presentedViewController());
    ASSERT_TRUE(nav);
    // The playback is the first controller of a navigation controller of its own, which is where
    // the teacher's chat is pushed later.
    screen_ = std::dynamic_pointer_cast<LivePlaybackViewController>(nav->viewControllers().front());
    ASSERT_TRUE(screen_);
    settleAll();
    if (waitReady) {
      ASSERT_TRUE(ready());
    }
  }
  bool ready() {
    // A status other than Unknown is enough, so a file that failed also counts as ready. Tests
    // that need a playable file check for ReadyToPlay as well.
    return runUntil([&] {
      return screen_->playerItem() && screen_->playerItem()->status() != pn::MediaPlayerItemStatus::Unknown;
    });
  }
  void settleAll() {
    // Background work may post to the main loop, and the main loop may queue more background work,
    // so one round is not enough. Five rounds are the limit, and the manual clock does not move
    // meanwhile.
    for (int i = 0; i < 5; ++i) {
      plat::WorkQueue::global().drain();
      plat::MainLoop::main().runUntilIdle();
    }
  }
  // Lets `seconds` pass on the manual clock in steps of 0.05 s, delivering
  // what falls due on the way.
  void pass(double seconds) {
    // The division is rounded, not cut off, since a quotient such as 3.3 / 0.05 can come out just
    // below the whole number and a step would be lost. pass(1.9) is 38 steps.
    const int steps = static_cast<int>(std::lround(seconds / 0.05));
    for (int i = 0; i < steps; ++i) {
      // A small step followed by a settle lets timers that set further timers fall due at nearly
      // their right times; one big jump would run them late and together. Tests that count steps
      // rely on 20 of them making one second.
      clock_->advance(plat::millis(50));
      settleAll();
    }
  }
  // Waits for the answer of a request sent just now.
  void answered(const std::string& apiName, size_t count) {
    // The count covers the whole test, not just the requests made since this call, so a caller
    // waiting for a second answer has to add the earlier ones.
    ASSERT_TRUE(runUntil([&] {
      const auto found = requestsTo("/liveapi/" + apiName);
      size_t done = 0;
      for (const auto& r : found) done += r.answeredSequence != 0 ? 1 : 0;
      return done >= count;
    }));
    // The server having answered does not mean the screen has seen the answer, so the callbacks
    // are run before the test goes on.
    settleAll();
  }
  std::vector<std::string> alertTexts() const {
    std::vector<std::string> texts;
    // The screen keeps its last alert after it closed, so having a superview is what tells that
    // the alert is still up.
    if (screen_->lastAlert() && screen_->lastAlert()->superview()) labelTexts(*screen_->lastAlert(), texts);
    return texts;
  }
  int64_t alertTag() const {
    const auto& alert = screen_->lastAlert();
    // -1 stands for no alert up, which includes one that was shown and then closed.
    return alert && alert->superview() ? alert->tag() : -1;
  }
  // The chat list's lines as type and text.
  std::vector<std::pair<int64_t, std::string>> chatLines() const {
    std::vector<std::pair<int64_t, std::string>> lines;
    // A row holds either a chat message or a system notice. Notices are reported under the system
    // type, so that texts() can leave them out.
    for (const LiveChatRow& row : screen_->commonChatView()->rows()) {
      if (const LiveMsgObj* chat = row.chat()) lines.emplace_back(chat->type, chat->text.value_or(""));
      if (const LiveSystemMsgModel* notice = row.notice()) lines.emplace_back(kLiveMsgSystem, notice->content.value_or(""));
    }
    return lines;
  }
  void press(int64_t buttonIndex) {
    // The local shared pointer keeps the alert alive through the callback, which may put another
    // alert in its place on the screen.
    auto alert = screen_->lastAlert();
    ASSERT_TRUE(alert);
    // The alert is closed before its answer is delivered, so an alert raised by the answer is the
    // one left up. The delegate is called directly, with no touch and no wait for the alert's
    // animation.
    alert->close(false);
    screen_->clickedButtonAtIndexView(*alert, buttonIndex);
    settleAll();
  }
  // The player's rate decides, not the button. The two can differ, as when the headphones go away
  // and come to play again without the button changing.
  bool playing() const { return screen_->player() && screen_->player()->rate() == 1; }
  void useLocalCatalogue() {
    testnet::LocalContent content;
    std::string error;
    ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    // The gift list's route alone is taken from the local content; the answers set for other
    // requests stay as the fixture has them.
    for (const testnet::LocalAnswer& a : content.answers()) {
      if (a.path == "/liveapi/v2/multilive/gift/list") server_.setRoute(a.path, a.route);
    }
    bool loaded = false;
    // The list arrives by a request, so the helper waits for the callback; getGiftList can be read
    // once it returns.
    GiftMgr::sharedInstance().asyncLoadListSucc([&](const GiftMgr::GiftList&) { loaded = true; });
    ASSERT_TRUE(runUntil([&] { return loaded; }));
  }

  // Owned here and installed as the shared recorder, so a test fills it through this member and
  // the screen plays from the same object.
  std::unique_ptr<LiveRecorder> recorder_;
  std::shared_ptr<BaseViewController> host_;
  // Set by open(), and again for each case of a test that opens several playbacks in turn.
  std::shared_ptr<LivePlaybackViewController> screen_;
  int movies_ = 0;
};

TEST_F(LivePlaybackTest, TheFilesPlayInReversedListOrderAndTheEndAlertComesOnce) {
  const std::string a = movie(3);
  const std::string b = movie(2);
  // The list holds [B, A]; A plays first.
  open(course({{a, 3}, {b, 2}}));
  EXPECT_EQ(screen_->playerItem()->url(), a);
  // The total and the time label cover both files, 3 + 2 = 5 s, while the slider spans the current
  // file alone.
  EXPECT_EQ(screen_->realVideoTotalTime(), 5);
  EXPECT_EQ(screen_->timeLabel()->text(), "00:00:05");
  EXPECT_EQ(screen_->mySlider()->maximumValue(), 3);
  EXPECT_TRUE(DeviceMgr::sharedInstance().getIsBusy());
  EXPECT_FALSE(screen_->tipsView());
  pass(1);
  EXPECT_TRUE(screen_->playBtn()->isSelected()) << "the file's own play after 1 s";
  EXPECT_TRUE(recorder_->isPlaying());
  // The first file starts at 1 s and ends at 4 s. At 4.2 s it is over but the next is not loaded
  // yet, as that happens at 5 s, which the following pass reaches.
  pass(3.2);
  // The first file ended: the button shows play, the next file loads 1 s
  // later.
  EXPECT_FALSE(screen_->hasTimeObserver());
  EXPECT_EQ(screen_->currentVedioFileIndex(), 0);
  pass(1);
  EXPECT_EQ(screen_->currentVedioFileIndex(), 1);
  // The second file brings a new player item with a status of its own, so readiness is waited for
  // again.
  ASSERT_TRUE(ready());
  EXPECT_EQ(screen_->playerItem()->url(), b);
  // B to its end: the button is deselected at the end tick and the end
  // alert follows 1 s later.
  int deselectedAt = -1;
  int alertAt = -1;
  // deselectedAt goes through three stages: -1 until the file plays, -2 while it plays, then the
  // number of the step at which the button went off. Without the middle stage, a button that is
  // off before the start would be taken for the end.
  for (int step = 0; step < 200 && alertAt < 0; ++step) {
    pass(0.05);
    if (deselectedAt < 0 && playing()) deselectedAt = -2;
    if (deselectedAt == -2 && !screen_->playBtn()->isSelected()) deselectedAt = step;
    if (alertTag() == kPlaybackAlertEnd) alertAt = step;
  }
  ASSERT_GE(deselectedAt, 0);
  ASSERT_GE(alertAt, 0);
  // 20 steps of 0.05 s are one second. Comparing step numbers pins the delay down without relying
  // on when the file began.
  EXPECT_EQ(alertAt - deselectedAt, 20) << "1 s after the last file ended";
  EXPECT_EQ(alertTag(), kPlaybackAlertEnd);
  EXPECT_TRUE(screen_->isWantToShowEnd());
  EXPECT_FALSE(recorder_->isPlaying());
  const auto shown = screen_->lastAlert();
  // Asking again by hand stands for a second end event; the alert has to stay the same object.
  screen_->checkNext();
  EXPECT_EQ(screen_->lastAlert(), shown) << "no second end alert while one is up";
}

TEST_F(LivePlaybackTest, PlayOnAnEndedFileRewindsAtOnceAndSeeksTwoSecondsLater) {
  open(course({{movie(2), 2}}));
  // Play begins at 1 s and the 2 s file ends at 3 s, so at 3.3 s the slider rests at its maximum
  // with the button off.
  pass(3.3);
  ASSERT_FALSE(screen_->playBtn()->isSelected());
  ASSERT_EQ(screen_->mySlider()->value(), 2);
  screen_->btnDidTouch(screen_->playBtn().get());
  EXPECT_EQ(screen_->mySlider()->value(), 0) << "the slider at once";
  // The slider and the player disagree on purpose for two seconds: the slider is back at 0 while
  // the player still stands at the end.
  EXPECT_DOUBLE_EQ(screen_->playerItem()->currentSeconds(), 2);
  pass(1.9);
  EXPECT_DOUBLE_EQ(screen_->playerItem()->currentSeconds(), 2) << "no seek before 2 s";
  pass(0.2);
  // The bound is 0.5 and not 0 because playing may already have gone on for the 0.1 s after the
  // seek.
  EXPECT_LT(screen_->playerItem()->currentSeconds(), 0.5) << "the seek to 0 after 2 s";
}

TEST_F(LivePlaybackTest, ExitQuestionCancelledInTheLastSecondMovesOnAndCallsPauseAndResume) {
  open(course({{movie(3), 3}, {movie(2), 2}}));
  pass(1);
  // Without this check the test that a call pauses would pass on a video that had not started.
  ASSERT_TRUE(playing());
  // A call pauses, its end resumes; headphones going away keep playing.
  NotificationUtil::postNotification("SYSTEM_CALL_STATUS",
                                     plat::NotificationObject::make(std::string("CTCallStateIncoming")));
  EXPECT_FALSE(playing());
  EXPECT_FALSE(screen_->playBtn()->isSelected());
  EXPECT_EQ(screen_->callStatus(), "CTCallStateIncoming");
  NotificationUtil::postNotification("SYSTEM_CALL_STATUS",
                                     plat::NotificationObject::make(std::string("CTCallStateDisconnected")));
  EXPECT_TRUE(playing());
  // The player is paused directly, past the screen, so the button stays selected; the notice then
  // makes the player run again without touching it.
  screen_->player()->pause();
  NotificationUtil::postNotification(kNotificationHeadsetOutAudioStop);
  EXPECT_TRUE(playing());
  EXPECT_TRUE(screen_->playBtn()->isSelected()) << "the button is not touched";

  // The exit question in the middle of the file resumes it when cancelled.
  pass(0.5);
  screen_->alertExit();
  EXPECT_EQ(alertTag(), kPlaybackAlertExit);
  EXPECT_FALSE(playing());
  press(kCustomAlertCancelIndex);
  EXPECT_TRUE(playing());
  EXPECT_EQ(screen_->currentVedioFileIndex(), 0);
  // Within the file's last second it moves on instead.
  pass(2);
  // After 0.5 s and 2 s more of playing, the position is about 2.5 s of 3. The slider holds whole
  // seconds, so it reads 2, which is one below its maximum and counts as the last second.
  ASSERT_EQ(screen_->mySlider()->value(), 2);
  screen_->alertExit();
  // The same answer that resumed the file a moment ago now goes to the next one, so the position
  // at the time of the answer decides what cancel does.
  press(kCustomAlertCancelIndex);
  EXPECT_EQ(screen_->currentVedioFileIndex(), 1);
  ASSERT_TRUE(ready()) << "the next file loads";
}

TEST_F(LivePlaybackTest, NoFileOrAFileThatFailsRaisesTheFailureAlertWhoseOneButtonLeaves) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int64_t>> files;
  };
  for (const Case& c : {Case{"an empty list", {}}, Case{"a file that does not load", {{"file:///nowhere.mp4", 20}}}}) {
    SCOPED_TRACE(c.name);
    open(course(c.files));
    // An empty list also yields a player item, one that has failed, so both cases take the same
    // road to the alert.
    ASSERT_EQ(screen_->playerItem()->status(), pn::MediaPlayerItemStatus::Failed);
    ASSERT_TRUE(screen_->lastAlert() && screen_->lastAlert()->superview());
    EXPECT_TRUE(screen_->isShowAlert());
    pass(0.5);  // the alert has popped in
    std::vector<std::string> buttons;
    buttonTitles(*screen_->lastAlert(), buttons);
    EXPECT_EQ(buttons, (std::vector<std::string>{"Leave"})) << "its only button leaves";
    // The alert by itself does not close the screen; the screen goes once its button is pressed.
    EXPECT_FALSE(screen_->tornDown());
    press(kCustomAlertDoneIndex);
    pass(1);
    EXPECT_TRUE(screen_->tornDown()) << "the screen left";
    EXPECT_FALSE(host_->presentedViewController());
    // Leaving gives the device back, which the end of the screen has to do on this road as on the
    // others.
    EXPECT_FALSE(DeviceMgr::sharedInstance().getIsBusy());
  }
}

// The welcome line's text by who watches and what is left to buy (the
// local language table's English; the minute price is 800 fen, 8 coins).
TEST_F(LivePlaybackTest, TheWelcomeLineTellsThePriceAndTheMinutesBought) {
  struct Case {
    const char* name;
    bool owner;
    double unitFen, remain;
    int64_t superStudent;
    const char* text;
  };
  // Where a later literal is split after its escapes, the split is needed: a hex escape takes in
  // every hex digit that follows, so the "f" of "free" or the "8" of "8 coins" would become part
  // of it. The "L" here is no hex digit, so this one can stay whole.
  const std::string w = "You are watching the recording of\xef\xbc\x9aLinking words";
  // With 3.7 of 60 minutes left to buy the line says 57 bought, so a minute begun counts as
  // bought. With 0.5 left it gives neither price nor minutes, while a negative rest gives the
  // price alone.
  for (const Case& c : {
           Case{"the teacher", true, 800, 3, 1, ""},
           Case{"a free course", false, 0, 3, 1, "\xef\xbc\x8c" "free to watch"},
           Case{"minutes to buy", false, 800, 3.7, 0, "\xef\xbc\x8c" "8 coins a minute, 57 minutes bought"},
           Case{"minutes to buy, a super student", false, 800, 3, 1,
                "\xef\xbc\x8c" "8 coins a minute\xef\xbc\x8c" "free for the teacher's super students"},
           Case{"less than a minute to buy", false, 800, 0.5, 0, ""},
           Case{"nothing to buy, a super student", false, 800, 0, 1,
                ",8 coins a minute\xef\xbc\x8c" "free for the teacher's super students"},
           Case{"a negative rest", false, 800, -1, 0, "\xef\xbc\x8c" "8 coins a minute"},
           Case{"a negative rest, a super student", false, 800, -2.5, 1,
                "\xef\xbc\x8c" "8 coins a minute\xef\xbc\x8c" "free for the teacher's super students"},
       }) {
    SCOPED_TRACE(c.name);
    auto model = course({{movie(2), 2}}, c.unitFen, c.remain);
    // Giving the course the viewer's own uid makes the viewer its teacher, who is told no price
    // even though one is set.
    if (c.owner) model->teacher_uid = plat::text::integerValue(std::string(moneytest::kUid));
    model->is_thisTeacher_superstudent = c.superStudent;
    open(model);
    const auto lines = chatLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, kLiveMsgSystem);
    EXPECT_EQ(lines[0].second, w + c.text);
    // Each case takes its screen down by hand, so that the next one starts with a host that
    // presents nothing.
    screen_->dealloc1();
    host_->dismissViewControllerAnimated(false);
    settleAll();
  }
}

TEST_F(LivePlaybackTest, StoredPositionsResumeOnlyWhenFarEnoughFromTheEndAndNothingIsToBuy) {
  struct Case {
    const char* name;
    int64_t fileIndex, curTime;
    double unitFen, remain;
    int64_t startIndex;
    bool resumed;
  };
  // Files of 20 s each: 40 s in all.
  const std::string first = movie(20);
  const std::string second = movie(20);
  // The distance rule traced: second 2 of the second file is 20 + 2 + 10 = 32, below the total of
  // 40, so it resumes. Second 10 gives 20 + 10 + 10 = 40, which reaches the total, and the
  // playback starts from the beginning.
  for (const Case& c : {Case{"free, far from the end", 1, 2, 0, 0, 1, true},
                        Case{"overall + 10 reaches the total", 1, 10, 0, 0, 0, false},
                        Case{"second 0 is not resumed", 0, 0, 0, 0, 0, false},
                        Case{"paid, all bought", 0, 5, 800, 0, 0, true},
                        Case{"paid with minutes to buy", 0, 5, 800, 2, 0, false},
                        Case{"a file outside the list", 5, 1, 0, 0, 0, false}}) {
    SCOPED_TRACE(c.name);
    CurrenPlayTime stored;
    stored.fileIndex = c.fileIndex;
    stored.curTime = c.curTime;
    stored.saveForCourse(kPlaybackCourse);
    open(course({{first, 20}, {second, 20}}, c.unitFen, c.remain));
    EXPECT_EQ(screen_->currentVedioFileIndex(), c.startIndex);
    pass(1.9);
    // The file plays from 1 s on, so at 1.9 s it stands near 0.9 whether or not a position is to
    // be resumed. This shows that the seek has not come yet.
    const double before = screen_->playerItem()->currentSeconds();
    EXPECT_LT(before, 1.0);
    pass(0.2);
    const double after = screen_->playerItem()->currentSeconds();
    if (c.resumed) {
      // The seek comes at 2 s and the check at 2.1 s, which accounts for the 0.1 above the stored
      // second.
      EXPECT_NEAR(after, static_cast<double>(c.curTime) + 0.1, 0.06) << "the seek 2 s after ready";
    } else {
      EXPECT_LT(after, 1.5);
    }
    screen_->dealloc1();
    host_->dismissViewControllerAnimated(false);
    settleAll();
  }
}

TEST_F(LivePlaybackTest, WhileTheSliderIsHeldTheTicksNeitherMoveItNorStore) {
  open(course({{movie(12), 12}}));
  // Play begins at 1 s, so 6.1 s on the clock is second 5 of the file, the first one past 0 that
  // is stored.
  pass(6.1);
  const auto stored = CurrenPlayTime::storedForCourse(kPlaybackCourse);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->curTime, 5) << "stored on the seconds divisible by 5";
  // A finger on the slider's thumb holds it.
  plat::ui::TouchInjector finger(*window_);
  // Converting to a null view gives window coordinates, which the injected touch needs. The
  // thumb's place follows from the slider's value, so it is worked out just before the touch.
  const plat::ui::Rect thumb = screen_->mySlider()->convertRectToView(
      screen_->mySlider()->thumbRectForBounds(screen_->mySlider()->bounds(),
                                              screen_->mySlider()->trackRectForBounds(screen_->mySlider()->bounds()),
                                              screen_->mySlider()->value()),
      nullptr);
  auto touch = finger.down({thumb.midX(), thumb.midY()});
  // Read once the finger is down, so that a change made by the grip itself is not taken for a move
  // by a tick.
  const float held = screen_->mySlider()->value();
  // The file runs on underneath to about second 10. That second would be stored if the slider were
  // free, and the release then has to bring the player back to the thumb.
  pass(5);
  EXPECT_EQ(screen_->mySlider()->value(), held);
  EXPECT_EQ(CurrenPlayTime::storedForCourse(kPlaybackCourse)->curTime, 5) << "second 10 passed under the finger";
  finger.up(touch);
  settleAll();
  EXPECT_DOUBLE_EQ(screen_->playerItem()->currentSeconds(), held) << "the release seeks to the thumb";
  pass(2);
  EXPECT_GT(screen_->mySlider()->value(), held) << "the ticks move it again once released";
}

// ---- Replayed events ----

// The chat lines but the welcome line.
std::vector<std::string> texts(const std::vector<std::pair<int64_t, std::string>>& lines) {
  std::vector<std::string> out;
  for (const auto& [type, text] : lines) {
    // The filter goes by type, so other system notices drop out along with the welcome line; a
    // test about notices has to read chatLines() itself.
    if (type != kLiveMsgSystem) out.push_back(text);
  }
  return out;
}

TEST_F(LivePlaybackTest, RecordsDueTogetherComeOneATickAndUpToThreeSecondsEarly) {
  recorder_->setRecordSet({chatRecord(3000, kLiveMsgChat, "a"), chatRecord(3000, kLiveMsgChat, "b"),
                           chatRecord(3000, kLiveMsgChat, "c"), chatRecord(10000, kLiveMsgChat, "late")});
  open(course({{movie(12), 12}}));
  // No event file was loaded for this course, so the timer that hands out the records is started
  // by hand.
  screen_->startPlayEventTimer();
  ASSERT_EQ(chatLines().size(), 1u) << "the welcome line";
  EXPECT_EQ(chatLines()[0].first, kLiveMsgSystem);
  std::vector<int> arrived;
  std::vector<int64_t> secondAt;
  // At most 240 steps, or 12 s, so a line that does not come fails the count below instead of
  // hanging the test.
  for (int step = 0; step < 240 && arrived.size() < 4; ++step) {
    const size_t before = texts(chatLines()).size();
    pass(0.05);
    if (texts(chatLines()).size() > before) {
      arrived.push_back(step);
      secondAt.push_back(screen_->videoCurSecon());
    }
  }
  ASSERT_EQ(arrived.size(), 4u);
  EXPECT_EQ(texts(chatLines()), (std::vector<std::string>{"a", "b", "c", "late"}));
  // The three lines at 3,000 ms are due from the start, as 3,000 less the 3 s of lead is 0. One is
  // handed out on a tick, so they come 10 steps apart.
  EXPECT_EQ(arrived[1] - arrived[0], 10) << "0.5 s apart";
  EXPECT_EQ(arrived[2] - arrived[1], 10);
  EXPECT_EQ(secondAt[3], 7) << "10,000 ms is due once the clock reaches 7,000 ms";
  EXPECT_EQ(screen_->eventClockMs(), 7000);
}

TEST_F(LivePlaybackTest, ASeekRebuildsTheLastingStateAndTheRecorderGoesOnFromThere) {
  std::vector<std::vector<uint8_t>> posted;
  // The handlers hold references to variables of this test, so they have to be removed before it
  // returns; a later notice would otherwise write to objects that are gone.
  NotificationUtil::registerNotification(
      this,
      [&](const plat::Notification& n) {
        if (auto bytes = n.object.as<std::vector<uint8_t>>()) posted.push_back(*bytes);
      },
      kNotificationPlaybackWhiteBoardMsg);
  Json::Value backgrounds(Json::arrayValue);
  NotificationUtil::registerNotification(
      this, [&](const plat::Notification& n) { backgrounds.append(n.userInfo); }, "Wb_doBackgroundImgUrl");
  const auto stroke = strokeFrame(20);
  recorder_->setRecordSet({chatRecord(1000, kLiveMsgChat, "one"), chatRecord(2000, kLiveMsgBarrage, "barrage"),
                           chatRecord(3000, kLiveMsgGift, "{}"), chatRecord(4000, kLiveMsgPraise, ""),
                           chatRecord(5000, kLiveMsgTeacherLine, "teacher"),
                           timeRecord(6500, kLiveRecordOpenSketchpad), frameRecord(7000, stroke),
                           frameRecord(7500, NewChangeBkgMsg(std::string("local/bg/3.jpg"))->serialize()),
                           chatRecord(15000, kLiveMsgChat, "later")});
  open(course({{movie(20), 20}}));
  pass(1.1);
  // Before every record: nothing shown, the recorder from index 1.
  screen_->seekEvent(0);
  // The rebuild clears the whole list, the welcome line included, and at second 0 there is nothing
  // to put back.
  EXPECT_TRUE(chatLines().empty());
  // After a seek the recorder stands at one more than the number of records walked, here 0 + 1.
  EXPECT_EQ(recorder_->getCurrentPlayIndex(), 1);
  EXPECT_TRUE(recorder_->isPlaying());
  EXPECT_FALSE(screen_->isInSk());

  screen_->mySlider()->setValue(10);
  // The handler is called directly, as setting the value is not relied on to trigger the seek.
  screen_->sliderValueChanged(screen_->mySlider().get());
  settleAll();
  EXPECT_EQ(texts(chatLines()), (std::vector<std::string>{"one"})) << "barrage, gift and praise are not shown again";
  EXPECT_EQ(screen_->commonChatView()->translationView().getdatalist().size(), 1u) << "the teacher's line";
  // Before 10,000 ms lie the records from 1,000 to 7,500, eight in all. The chat line at 15,000 is
  // left for the timer.
  EXPECT_EQ(recorder_->getCurrentPlayIndex(), 9) << "one more than the eight records walked";
  ASSERT_EQ(posted.size(), 1u);
  // The stroke is the one frame posted. The background change is not posted as a frame; it is
  // announced once by its own notification, which is checked below.
  EXPECT_EQ(posted[0], stroke);
  EXPECT_TRUE(screen_->isInSk());
  // The timer is off right after the seek, so no new event mixes into the rebuilt state until it
  // starts again.
  EXPECT_FALSE(screen_->hasEventTimer());
  pass(1.05);
  EXPECT_TRUE(screen_->hasEventTimer()) << "the event timer 1 s after the re-sync";
  ASSERT_EQ(backgrounds.size(), 1u);
  EXPECT_EQ(backgrounds[0]["backgroundImgUrl"].asString(), "local/bg/3.jpg");
  EXPECT_EQ(backgrounds[0]["must_ch"].asString(), "1");
  NotificationUtil::removeObserver(this);
}

// What a board shows: each stroke's id, look and points, in order.
struct ShownStroke {
  std::string id;
  int32_t width = 0;
  int32_t colorIndex = 0;
  int16_t canvasWidth = 0;
  int16_t canvasHeight = 0;
  std::vector<WBPoint> points;
  // The comparison takes in each member, so comparing two lists of strokes compares the boards
  // down to the single point.
  bool operator==(const ShownStroke&) const = default;
};

std::vector<ShownStroke> shownStrokes(const WBDrawView& board) {
  std::vector<ShownStroke> shown;
  const auto& actions = board.allActions();
  // The strokes before the board's current index are the shown ones. A negative index is taken as
  // 0 and one beyond the list is cut to its size, so the loop stays inside the list.
  const size_t n = std::min(actions.size(), static_cast<size_t>(std::max(board.currentActionIdx(), 0)));
  for (size_t i = 0; i < n; ++i) {
    // The cast is unchecked, so this helper is for boards that hold pencil strokes and nothing
    // else.
    const auto& pencil = static_cast<const ActionPencil&>(*actions[i]);
    // A stroke is drawn bit by bit, so the board has to be settled first; a half-drawn stroke
    // fails here even if its points are all there.
    EXPECT_EQ(pencil.drawnCount, pencil.count()) << "drawn whole";
    shown.push_back({pencil.id(), pencil.width, pencil.colorIndex, pencil.canvasWidth, pencil.canvasHeight,
                     pencil.points()});
  }
  return shown;
}

// Ticks a board until it has taken in every frame it was given.
bool boardSettled(WBDrawView& board) {
  for (int i = 0; i < 2000; ++i) {
    bool revealing = false;
    for (int slot = 0; slot < kWBRevealSlots; ++slot) revealing = revealing || board.revealSlot(slot);
    // Settled means that no slot is still revealing a stroke and that both waiting lists are
    // empty. Any one of the three alone could hold while a frame is still on its way.
    if (!revealing && board.waitingNetActions() == 0 && board.waitingDelActions() == 0) return true;
    // One call stands for one tick of the board. The loop gives up after 2,000, so a board that
    // gets stuck returns false.
    board.doRoomAction();
  }
  return false;
}

TEST_F(LivePlaybackTest, ALongStrokeAndItsRedoRecordedInTheClassEndThePlaybackOnTheLiveBoard) {
  // The teacher's stroke: the most points a stroke holds, an id of 14.
  ActionPencil stroke;
  stroke.setId("7-1450000000-3");
  stroke.width = 6;
  stroke.colorIndex = 4;
  stroke.canvasWidth = 375;
  stroke.canvasHeight = 667;
  // The points fill 8 rows of 300, with x from 20 to 319 and y from 40 to 110, all inside the
  // canvas. Point 301 lies at (21, 50).
  for (int i = 0; i < 2400; ++i) stroke.addPoint(static_cast<int16_t>(20 + i % 300), static_cast<int16_t>(40 + i / 300 * 10));
  ASSERT_EQ(stroke.count(), 2400);
  // Drawn, taken back and drawn again: what the board sends, in order.
  const std::vector<std::vector<uint8_t>> frames = {NewPencilMsg(stroke)->serialize(), NewBackMsg(stroke)->serialize(),
                                                     NewFrontMsg(stroke)->serialize()};
  // The drawing and its redo are both large, the redo 27 bytes more, so the recorder, the file and
  // the board all have to carry frames of this size uncut.
  ASSERT_EQ(frames[0].size(), 9647u);
  ASSERT_EQ(frames[2].size(), 9674u);

  // The class: a viewer's board takes the frames as they arrive, and the
  // teacher's recorder keeps them, the sketchpad opened first.
  const std::string teacherUid = "200001";
  auto live = WBDrawView::create({{0, 0}, {375, 667}});
  // The string is built from the two ends of the frame and not from a C string, since a frame may
  // contain zero bytes.
  for (const auto& frame : frames) live->classroom()->newWBData(std::string(frame.begin(), frame.end()), teacherUid);
  ASSERT_TRUE(boardSettled(*live));
  // The live board is copied out now, as the measure for the playback's board at the end.
  const std::vector<ShownStroke> liveBoard = shownStrokes(*live);
  ASSERT_EQ(liveBoard.size(), 1u);
  EXPECT_EQ(liveBoard[0].points, stroke.points());

  // The flag lives in the shared DeviceMgr. It is put back before the next assertion that could
  // end the test, so a failure does not leave it changed.
  const bool collecting = DeviceMgr::sharedInstance().isCollectEvent();
  DeviceMgr::sharedInstance().setIsCollectEvent(true);
  // The teacher's recorder is separate from the fixture's, so the records can reach the playback
  // through the file alone.
  LiveRecorder teacher;
  teacher.beginRecord(kPlaybackCourse);
  teacher.setRecordOffsetTime(1000);
  teacher.append(kLiveRecordOpenSketchpad, 0, nullptr, 0);
  int64_t at = 1500;
  for (const auto& frame : frames) {
    // The frames are stamped 2,000, 2,500 and 3,000 ms, after the sketchpad's opening at 1,000.
    teacher.setRecordOffsetTime(at += 500);
    teacher.append(kLiveRecordWhiteBoard, 0, frame.data(), static_cast<int64_t>(frame.size()));
  }
  // The bytes are taken while the recording is still open, and endRecord follows.
  const auto file = teacher.getCurrentFileData();
  teacher.endRecord();
  DeviceMgr::sharedInstance().setIsCollectEvent(collecting);
  ASSERT_TRUE(file);
  const std::string path = plat::AppPaths::documents() + "/class_300.1";
  ASSERT_TRUE(plat::FileManager::writeAtomically(path, std::string_view(reinterpret_cast<const char*>(file->data()), file->size())));

  // The playback reads the file whole and replays it onto its own board.
  ASSERT_TRUE(recorder_->open(path, 300));
  // One opening of the sketchpad and three frames. The comparison below starts at index 1 to step
  // over the opening.
  ASSERT_EQ(recorder_->recordSet().size(), 4u) << "every recorded frame reads back";
  for (size_t i = 0; i < frames.size(); ++i) {
    const BaseRecord& record = *recorder_->recordSet()[i + 1];
    EXPECT_EQ(std::vector<uint8_t>(record.getCustomData(), record.getCustomData() + record.getCustomDataLen()), frames[i]);
  }
  open(course({{movie(8), 8}}));
  screen_->startPlayEventTimer();
  // All four records lie within the 3 s of lead, so they are due at once and come one on each
  // half-second tick; 200 steps are ample.
  for (int i = 0; i < 200 && recorder_->getCurrentPlayIndex() < 4; ++i) pass(0.05);
  ASSERT_EQ(recorder_->getCurrentPlayIndex(), 4) << "every record handed out";
  ASSERT_TRUE(screen_->wbVc());
  WBDrawView* played = screen_->wbVc()->drawView();
  ASSERT_TRUE(played);
  // The recorder having handed out the last frame does not mean the board has drawn it, so the
  // board is ticked to its end before the comparison.
  ASSERT_TRUE(boardSettled(*played));
  EXPECT_EQ(shownStrokes(*played), liveBoard) << "the playback ends on the board the class ended on";
  // This board belongs to no screen, so the test closes it itself.
  live->close();
}

TEST_F(LivePlaybackTest, InTheSecondFileTheClockAndTheSeekCountTheFirstFileAndTwoSeconds) {
  // The first file lasts 3 s: its part of the clock is 5,000 ms.
  recorder_->setRecordSet({chatRecord(1000, kLiveMsgChat, "first file"), chatRecord(6000, kLiveMsgChat, "second 1"),
                           chatRecord(9000, kLiveMsgChat, "second 4"), chatRecord(60000, kLiveMsgChat, "much later")});
  open(course({{movie(3), 3}, {movie(12), 12}}));
  for (int i = 0; i < 200 && screen_->currentVedioFileIndex() == 0; ++i) pass(0.05);
  ASSERT_EQ(screen_->currentVedioFileIndex(), 1);
  ASSERT_TRUE(ready());
  for (int i = 0; i < 400 && screen_->videoCurSecon() < 5; ++i) pass(0.05);
  ASSERT_EQ(screen_->videoCurSecon(), 5);
  // 3,000 + 2,000 + 5,000 = 10,000 ms, so the line at 9,000 belongs to second 4 of the second
  // file.
  EXPECT_EQ(screen_->eventClockMs(), 3 * 1000 + 2000 + 5000);
  struct Case {
    int64_t second;
    std::vector<std::string> lines;
    int64_t index;
  };
  // A seek does not use the 3 s of lead that the ticks have. Second 2 is 7,000 ms on the clock,
  // and the line at 9,000 is left out although a tick at that time would already hand it out.
  for (const Case& c : {Case{0, {"first file"}, 2}, Case{2, {"first file", "second 1"}, 3},
                        Case{5, {"first file", "second 1", "second 4"}, 4}}) {
    SCOPED_TRACE(c.second);
    screen_->seekEvent(c.second);
    EXPECT_EQ(texts(chatLines()), c.lines);
    EXPECT_EQ(recorder_->getCurrentPlayIndex(), c.index);
  }
}

TEST(LivePlaybackEventsTest, ClearScreenSuppressesBarrageGiftsAndPraiseOnly) {
  using E = LivePlaybackChatEffect;
  struct Case {
    int64_t type;
    E normal, clear;
  };
  // The effect depends on the type and the switch alone. A barrage is listed in normal playing,
  // whereas the seek walk leaves it out, so the two rules must not be merged.
  for (const Case& c : {Case{kLiveMsgChat, E::kList, E::kList}, Case{kLiveMsgTeacherLine, E::kList, E::kList},
                        Case{kLiveMsgSystem, E::kList, E::kList}, Case{kLiveMsgBarrage, E::kList, E::kNone},
                        Case{kLiveMsgGift, E::kList, E::kNone}, Case{kLiveMsgPraise, E::kPraise, E::kNone},
                        Case{kLiveMsgCourseEnd, E::kNone, E::kNone}, Case{kLiveMsgWhiteboardStatus, E::kNone, E::kNone}}) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(LivePlaybackEvents::chatEffect(c.type, false), c.normal);
    EXPECT_EQ(LivePlaybackEvents::chatEffect(c.type, true), c.clear);
  }
}

TEST_F(LivePlaybackTest, TheClearScreenSwitchHidesTheMenuAndChatAndStopsPraise) {
  open(course({{movie(12), 12}}));
  auto switchButton = screen_->menuView()->btnClose();
  ASSERT_TRUE(switchButton);
  for (bool clear : {false, true, false}) {
    SCOPED_TRACE(clear);
    // The first round finds the screen in its starting state and presses nothing; the second
    // switches over and the third switches back.
    if (clear != screen_->isClearScreem()) {
      switchButton->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
      EXPECT_FALSE(switchButton->isEnabled()) << "the switch rests 0.5 s";
      pass(0.6);
      EXPECT_TRUE(switchButton->isEnabled());
    }
    ASSERT_EQ(screen_->isClearScreem(), clear);
    EXPECT_EQ(screen_->menuView()->btnGift()->isHidden(), clear);
    EXPECT_EQ(screen_->commonChatView()->container().isHidden(), clear);
    EXPECT_FALSE(switchButton->isHidden()) << "the switch never hides";
    const size_t rows = screen_->commonChatView()->rows().size();
    screen_->handlerLiveMsg(LiveMsgObj::initWithType(kLiveMsgChat, std::string("hi"), std::string(moneytest::kUid)));
    // The message goes straight to the screen's handler, so the row has to be there at once. Under
    // clear screen it is still added to the hidden list, ready for when the chat shows again.
    EXPECT_EQ(screen_->commonChatView()->rows().size(), rows + 1) << "chat lines always";
    const size_t views = screen_->view()->subviews().size();
    screen_->handlerLiveMsg(LiveMsgObj::initWithType(kLiveMsgPraise, std::string(), std::string(moneytest::kUid)));
    EXPECT_EQ(screen_->view()->subviews().size() - views, clear ? 0u : 1u) << "the praise picture";
    pass(3);
  }
}

TEST_F(LivePlaybackTest, TheReSyncAfterAReplayIsSkippedExactlyOnce) {
  recorder_->setRecordSet({chatRecord(1000, kLiveMsgChat, "one"), chatRecord(9000, kLiveMsgChat, "two")});
  open(course({{movie(12), 12}}));
  screen_->startPlayEventTimer();
  pass(2);
  // The line at 9,000 ms is due from 6,000 on and cannot have come yet, so it is there to tell a
  // skipped walk from a real one.
  ASSERT_EQ(texts(chatLines()), (std::vector<std::string>{"one"}));
  screen_->showSketchpad();
  pass(0.1);
  ASSERT_TRUE(screen_->wbVc());
  screen_->replay();
  EXPECT_FALSE(screen_->wbVc()) << "the whiteboard is forgotten";
  EXPECT_FALSE(screen_->isInSk());
  EXPECT_TRUE(chatLines().empty());
  EXPECT_EQ(recorder_->getCurrentPlayIndex(), 1);
  EXPECT_TRUE(recorder_->isPlaying());
  EXPECT_TRUE(screen_->isReplayNoSeek());
  // The skip is used up by this call. Had it walked, second 10 would have passed both records and
  // left the recorder at 3.
  screen_->seekEvent(10);
  EXPECT_FALSE(screen_->isReplayNoSeek());
  EXPECT_EQ(recorder_->getCurrentPlayIndex(), 1) << "the first re-sync is skipped";
  screen_->seekEvent(10);
  EXPECT_EQ(recorder_->getCurrentPlayIndex(), 3) << "the next one walks";
  EXPECT_EQ(texts(chatLines()), (std::vector<std::string>{"one", "two"}));
}

TEST_F(LivePlaybackTest, TheSketchpadPutsTheVideoInASmallWindowAndBack) {
  open(course({{movie(12), 12}}));
  ASSERT_TRUE(screen_->anchorView());
  // The card shows once the teacher's record is in.
  ASSERT_TRUE(runUntil([&] { return !screen_->anchorView()->isHidden(); }));
  screen_->closeSketchpad();
  EXPECT_FALSE(screen_->wbVc()) << "closing without a whiteboard does nothing";
  EXPECT_FALSE(screen_->anchorView()->isHidden());
  screen_->showSketchpad();
  EXPECT_TRUE(screen_->isInSk());
  EXPECT_TRUE(screen_->anchorView()->isHidden());
  // Showing and closing are animated, so the frames are read after the animation has had time to
  // end.
  pass(0.3);
  ASSERT_TRUE(screen_->wbVc());
  const auto board = screen_->wbVc();
  EXPECT_EQ(screen_->playerView()->frame(), plat::ui::Rect(10, 10, 107, 150));
  // The last subview is drawn in front, so the back of the list is the topmost view.
  EXPECT_EQ(screen_->view()->subviews().back(), screen_->playerView()) << "the video in front of everything";
  screen_->showSketchpad();
  pass(0.3);
  EXPECT_EQ(screen_->wbVc(), board) << "a second opening makes no second whiteboard";
  screen_->closeSketchpad();
  pass(0.3);
  EXPECT_FALSE(screen_->isInSk());
  // Closing hides the whiteboard and keeps it, so a later opening can use the same one.
  EXPECT_TRUE(board->view()->isHidden());
  EXPECT_EQ(screen_->playerView()->frame(), screen_->view()->bounds());
  EXPECT_FALSE(screen_->anchorView()->isHidden());
}

// The next file while the sketchpad shows: its new video takes the small
// window in front of the opaque whiteboard, as the one before it had, and
// the sketchpad's close takes it back to the full screen behind the rest.
TEST_F(LivePlaybackTest, AFileChangeWithTheSketchpadOpenKeepsTheVideoInFrontOfTheWhiteboard) {
  open(course({{movie(2), 2}, {movie(12), 12}}));
  screen_->showSketchpad();
  pass(0.3);
  ASSERT_TRUE(screen_->wbVc());
  const auto first = screen_->playerView();
  ASSERT_EQ(screen_->view()->subviews().back(), first);
  for (int i = 0; i < 120 && screen_->currentVedioFileIndex() == 0; ++i) pass(0.1);
  ASSERT_EQ(screen_->currentVedioFileIndex(), 1);
  ASSERT_TRUE(ready());
  // ready() also accepts a failed file, so the status is checked on its own before the test waits
  // for the video to play.
  ASSERT_EQ(screen_->playerItem()->status(), pn::MediaPlayerItemStatus::ReadyToPlay);
  pass(2);
  ASSERT_TRUE(playing()) << "the second file plays";
  const auto second = screen_->playerView();
  // A file change makes a new video view. The place and the order that the first view had must
  // therefore be given to the second one too, or it would lie full screen or behind the
  // whiteboard.
  ASSERT_NE(second, first);
  EXPECT_TRUE(screen_->isInSk());
  EXPECT_EQ(screen_->view()->subviews().back(), second) << "the new video in front of everything";
  EXPECT_EQ(second->frame(), plat::ui::Rect(10, 10, 107, 150));
  EXPECT_FALSE(second->dragEnable()) << "the small window moves under a finger";
  EXPECT_FALSE(screen_->wbVc()->view()->isHidden());
  auto picture = plat::ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(picture);
  // The small window covers x 10 to 117 and y 10 to 160, so this point lies near its middle. The
  // colour read there shows which of the two views is really in front.
  const plat::ui::Color video = picture->pixelAt(60, 85);
  const plat::ui::Color board = ImageUtil::colorWithStr("2D3132");
  EXPECT_GT(std::fabs(video.red - board.red) + std::fabs(video.green - board.green) + std::fabs(video.blue - board.blue),
            0.3)
      << "not the whiteboard's dark grey";
  EXPECT_GT(video.blue, 0.8) << "the second file's picture";
  EXPECT_LT(video.red, 0.2);

  screen_->closeSketchpad();
  pass(0.3);
  EXPECT_EQ(second->frame(), screen_->view()->bounds());
  // The first subview is drawn behind the others, so the full-screen video does not cover the
  // controls.
  EXPECT_EQ(screen_->view()->subviews().front(), second) << "back behind the controls";
  EXPECT_TRUE(screen_->wbVc()->view()->isHidden());
}

// ---- Paid minutes ----

class LivePlaybackFeesTest : public LivePlaybackTest {
 protected:
  // The server's record of the course: `priceFen` is what the server
  // answers divided by 100 as the minute price.
  void seedCourse(int64_t priceFen, double remainMinutes) {
    // Called again for the same course with another price, this changes what the server charges;
    // the model already on a screen keeps its own numbers.
    testnet::LocalCourse seeded;
    seeded.recordId = kPlaybackCourse;
    seeded.teacherUid = moneytest::kTeacherUid;
    seeded.record["record_id"] = kPlaybackCourse;
    seeded.record["type"] = 1;
    seeded.record["live_status"] = 2;
    seeded.record["title"] = "Linking words";
    seeded.record["duration"] = 60;
    seeded.record["price"] = Json::Int64(priceFen);
    seeded.record["remain_buy_time"] = remainMinutes;
    testnet::LocalData data(server_.store());
    std::string error;
    ASSERT_TRUE(data.putCourse(seeded, &error)) << error;
  }
  // A course whose first file (3440 s, never played) is passed over by a
  // stored position in the second, a 20 s movie.
  std::shared_ptr<LiveModel> lateCourse(double unitFen, double remain) {
    // The files last 3,440 + 20 = 3,460 s and the stored place is second 3,440. With the 10 s
    // margin that makes 3,450, still short of the total, so the playback starts in the second file
    // and the missing first one is not loaded.
    CurrenPlayTime stored;
    stored.fileIndex = 1;
    stored.curTime = 0;
    stored.saveForCourse(kPlaybackCourse);
    return course({{"file:///nowhere.mp4", 3440}, {movie(20), 20}}, unitFen, remain);
  }
  size_t balanceReads() const { return requestsTo("/liveapi/bank/account/getBalance").size(); }
};

TEST_F(LivePlaybackFeesTest, TheLimitStopsThePlaybackJustAfterTheBoughtSeconds) {
  open(lateCourse(800, 2.5));
  // 2.5 unbought minutes are 150 s, and a class of 60 minutes is 3,600 s, so 3,450 s are bought.
  // That limit lies 10 s into the second file.
  EXPECT_EQ(screen_->notbuyTime(), 150);
  EXPECT_EQ(screen_->lookTime(), 3450);
  EXPECT_EQ(screen_->currentVedioFileIndex(), 1);
  // Play begins at 1 s, so at 11.9 s the file is in its second 10, overall 3,450. At 12.1 s it is
  // in second 11, overall 3,451, the first one not bought.
  pass(11.9);
  EXPECT_TRUE(playing()) << "overall second 3450 is still bought";
  EXPECT_EQ(alertTag(), -1);
  pass(0.2);
  EXPECT_FALSE(playing());
  EXPECT_EQ(alertTag(), kPlaybackAlertBuy);
  const auto words = alertTexts();
  // The minutes are cut to whole ones, the price is not: 2.5 × 800 = 2,000 fen, or 20 coins, next
  // to "2" minutes.
  const std::string expected = LangUtil::fill(LangUtil::langForKey("pb_buy_rest", "halvet"), {"2", "20"});
  EXPECT_NE(std::find(words.begin(), words.end(), expected), words.end()) << "2 minutes for 20 coins";
}

TEST_F(LivePlaybackFeesTest, TheTeacherAndAViewerWithAnotherAlertUpAreNotOfferedTheRest) {
  struct Case {
    const char* name;
    int64_t teacher;
    bool otherAlert;
  };
  for (const Case& c : {Case{"the teacher", 100001, false}, Case{"another alert up", 200001, true}}) {
    SCOPED_TRACE(c.name);
    auto model = lateCourse(800, 2.5);
    model->teacher_uid = c.teacher;
    open(model);
    // The file is at its second 10 here, the last one bought, so the next second that plays goes
    // past the limit.
    pass(11);
    if (c.otherAlert) {
      // The exit question is up when the limit passes: the video pauses
      // and no buy alert replaces it.
      screen_->alertExit();
      press(kCustomAlertCancelIndex);
      screen_->alertExit();
      pass(1.1);
      EXPECT_EQ(alertTag(), kPlaybackAlertExit);
      // The exit question had paused the video. It is started by hand so that the limit is passed
      // while that question is up.
      screen_->video_play();
      pass(2);
      EXPECT_FALSE(playing()) << "each second past the limit pauses again";
      EXPECT_EQ(alertTag(), kPlaybackAlertExit);
    } else {
      // The model still has 2.5 minutes to buy, but the teacher has nothing to pay, so there is no
      // limit to reach.
      EXPECT_EQ(screen_->notbuyTime(), 0);
      pass(2);
      EXPECT_TRUE(playing());
      EXPECT_EQ(alertTag(), -1);
    }
    screen_->dealloc1();
    if (screen_->lastAlert()) screen_->lastAlert()->close(false);
    host_->dismissViewControllerAnimated(false);
    settleAll();
  }
}

TEST_F(LivePlaybackFeesTest, BuyingTheRestMovesItsPriceOnceAndACodeOf306OffersARecharge) {
  // A minute price of 20000 fen: the rest (2.5 minutes) is more than the
  // viewer's 30000.
  seedCourse(20000, 2.5);
  open(lateCourse(20000, 2.5));
  // The alert is raised directly, which spares the wait for the limit.
  screen_->showBuyAlert(true);
  ASSERT_EQ(alertTag(), kPlaybackAlertBuy);
  press(kCustomAlertDoneIndex);
  ASSERT_TRUE(runUntil([&] { return alertTag() == kPlaybackAlertFunds; }));
  EXPECT_TRUE(screen_->isShowAlert());
  // 20,000 × 2.5 = 50,000 fen is more than the 30,000 on the account. The balance is read from the
  // server's ledger, so it shows that the refused purchase moved nothing.
  EXPECT_EQ(money_.ledger().balance(moneytest::kUid).available, moneytest::kOpeningFen);

  // The cheaper course is bought once: what the alert showed, 800 fen a
  // minute × 2.5 = 2000 fen (20 coins), moves; a second buy moves nothing.
  seedCourse(800, 2.5);
  screen_->lastAlert()->close(false);
  screen_->clickedButtonAtIndexView(*screen_->lastAlert(), kCustomAlertCancelIndex);  // leaves
  pass(1);
  EXPECT_TRUE(screen_->tornDown()) << "the screen left";
  open(lateCourse(800, 2.5));
  for (size_t n = 1; n <= 2; ++n) {
    screen_->buy();
    // The refused purchase above was the first request of this kind, so the two made here are
    // awaited as the second and the third.
    answered("v2/multilive/record/buyPlayBack", 1 + n);
    // 30,000 - 2,000 = 28,000 after the first purchase and still 28,000 after the second, so
    // asking twice does not charge twice.
    EXPECT_EQ(money_.ledger().balance(moneytest::kUid).available, moneytest::kOpeningFen - 2000);
  }
  ASSERT_TRUE(runUntil([&] { return screen_->notbuyTime() == 0; }));
  EXPECT_EQ(screen_->liveModel()->remain_buy_time, 0);
  EXPECT_TRUE(playing());
}

TEST_F(LivePlaybackFeesTest, APurchaseConfirmedAfterTheLastFileShowsTheEndAlert) {
  // 59.98 minutes at 400 fen, which the viewer's 30000 covers.
  seedCourse(400, 59.98);
  // 1 s of 3600 is bought: the buy alert comes at the 2 s file's end tick.
  open(course({{movie(2), 2}}, 400, 59.98));
  // 59.98 minutes are 3,598.8 s, so 1.2 of the 3,600 s are bought and the limit is second 1.
  // Second 2 is past the limit and is also the end of the file.
  EXPECT_EQ(screen_->lookTime(), 1);
  pass(3.1);
  ASSERT_EQ(alertTag(), kPlaybackAlertBuy);
  pass(1);
  // The wish to show the end is remembered while the buy alert holds the slot, and it is honoured
  // once the purchase is through.
  EXPECT_TRUE(screen_->isWantToShowEnd());
  EXPECT_EQ(alertTag(), kPlaybackAlertBuy) << "the end alert waits behind the buy alert";
  press(kCustomAlertDoneIndex);
  ASSERT_TRUE(runUntil([&] { return alertTag() == kPlaybackAlertEnd; }));
  EXPECT_FALSE(playing());
}

TEST_F(LivePlaybackFeesTest, OnlyARechargeForMinutesRechecksOnReturnButEveryBalanceNoticeDoes) {
  seedCourse(20000, 2.5);
  open(lateCourse(20000, 2.5));
  struct Case {
    int64_t tag;
    int64_t reason;
    bool recheck;
  };
  // Both cases use the same screen, and the gift comes first because its case has to end with no
  // alert up.
  for (const Case& c : {Case{kPlaybackAlertGiftFunds, kPlaybackPayGift, false},
                        Case{kPlaybackAlertFunds, kPlaybackPayMinutes, true}}) {
    SCOPED_TRACE(c.reason);
    if (c.tag == kPlaybackAlertGiftFunds) {
      screen_->giveFileByNoTEnough();
      EXPECT_FALSE(screen_->isShowAlert()) << "the gift's alert holds no slot";
    } else {
      screen_->alertFunds();
      EXPECT_TRUE(screen_->isShowAlert());
    }
    ASSERT_EQ(alertTag(), c.tag);
    press(kCustomAlertDoneIndex);
    EXPECT_TRUE(screen_->isGoingPay());
    EXPECT_EQ(screen_->currentPayType(), c.reason);
    ASSERT_TRUE(screen_->presentedViewController()) << "the recharge screen";
    screen_->dismissViewControllerAnimated(false);
    settleAll();
    EXPECT_FALSE(screen_->isGoingPay());
    // The close button is off while a re-check is pending, which makes it the visible sign of the
    // 3 s wait.
    EXPECT_EQ(!screen_->closeBtn()->isEnabled(), c.recheck);
    pass(3.1);
    EXPECT_TRUE(screen_->closeBtn()->isEnabled());
    if (c.recheck) {
      // The re-check reads the balance, still short: the alert again.
      ASSERT_TRUE(runUntil([&] { return alertTag() == kPlaybackAlertFunds; })) << "still short: the alert again";
      screen_->lastAlert()->close(false);
      screen_->clickedButtonAtIndexView(*screen_->lastAlert(), 99);
    } else {
      // A balance read of the test's own, issued after the 3 s, is
      // answered with no alert up: nothing read on the screen's behalf.
      bool answered = false;
      // That a request was not made can't be waited for. A balance read issued later and answered
      // with no alert showing stands in for it, and both callbacks count as an answer, so a
      // refusal does not hang the test.
      MoneyMgr::sharedInstance().getBalance([&](const Json::Value&) { answered = true; },
                                            [&](const Json::Value&) { answered = true; });
      ASSERT_TRUE(runUntil([&] { return answered; }));
      settleAll();
      EXPECT_EQ(alertTag(), -1);
    }
  }
  // A balance notice always looks again, and a balance that covers the rest
  // buys it.
  seedCourse(800, 2.5);
  // The screen weighs the balance against the price in its own model, so the model is changed
  // along with the server: 800 × 2.5 = 2,000 fen is covered by 30,000.
  screen_->liveModel()->course_unit_price = 800;
  // The count is taken before the notice is posted, so an earlier read is not taken for the one it
  // causes.
  const size_t reads = balanceReads();
  NotificationUtil::postNotification(kNotificationMoneyUpdateBalance);
  ASSERT_TRUE(runUntil([&] { return balanceReads() > reads; }));
  EXPECT_TRUE(runUntil([&] { return screen_->notbuyTime() == 0; })) << "bought";
}

// ---- The menu ----

TEST_F(LivePlaybackTest, TheTeachersMenuShowsShareAndTheSwitchOnlyWithShareLower) {
  // The menu's interface file has to be registered before a menu can be loaded from it.
  LivePlayBackMenu::registerInterfaceFile();
  const double height = plat::ui::Screen::mainScreen().bounds().height();
  auto viewer = LivePlayBackMenu::loadFromInterfaceFile();
  auto teacher = LivePlayBackMenu::loadFromInterfaceFile();
  // The owner is set before the menu is shown, since showing it places the buttons and decides
  // which of them are hidden.
  teacher->setIsOwner(true);
  viewer->showWithGift(nullptr, nullptr, nullptr, nullptr, nullptr);
  teacher->showWithGift(nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(viewer->frame().y(), height - 346 - 40);
  EXPECT_EQ(teacher->frame().y(), height - 346 - 30);
  EXPECT_EQ(teacher->btnShare()->frame().y() - viewer->btnShare()->frame().y(), 60);
  for (const auto& b : {teacher->btnGift(), teacher->btnLetter(), teacher->btnReport()}) EXPECT_TRUE(b->isHidden());
  EXPECT_FALSE(teacher->btnShare()->isHidden());
  EXPECT_FALSE(teacher->btnClose()->isHidden());
  for (const auto& b : {viewer->btnGift(), viewer->btnLetter(), viewer->btnShare(), viewer->btnReport()}) {
    EXPECT_FALSE(b->isHidden());
  }
  // Shown again, the share button does not sink further.
  teacher->showWithGift(nullptr, nullptr, nullptr, nullptr, nullptr);
  // The shift of 60 belongs to the owner's layout and must not add up: a second showing that moved
  // the button from where it stood would give 120.
  EXPECT_EQ(teacher->btnShare()->frame().y() - viewer->btnShare()->frame().y(), 60);
  // Clear screen hides the teacher's share only.
  teacher->toggleAnima(true);
  // The buttons are hidden by an animation, so their state is read after it has had 0.6 s.
  pass(0.6);
  EXPECT_TRUE(teacher->btnShare()->isHidden());
  EXPECT_FALSE(teacher->btnClose()->isHidden());
  viewer->toggleAnima(true);
  pass(0.6);
  for (const auto& b : {viewer->btnGift(), viewer->btnLetter(), viewer->btnShare(), viewer->btnReport()}) {
    EXPECT_TRUE(b->isHidden());
  }
  EXPECT_FALSE(viewer->btnClose()->isHidden());
  // A button without its block does nothing.
  viewer->btnGift()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
}

TEST_F(LivePlaybackTest, AGiftUpToTheBalanceIsPresentedAndOneUnitMoreAsksForCoins) {
  open(course({{movie(12), 12}}));
  const std::string present = "/liveapi/v2/multilive/gift/presentInPlayback";
  // No catalogue: the gift button does nothing.
  screen_->menuView()->btnGift()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  settleAll();
  EXPECT_EQ(alertTag(), -1);
  EXPECT_TRUE(requestsTo(present).empty());

  useLocalCatalogue();
  const auto gift = GiftMgr::sharedInstance().getGiftList()->front();
  // One fen below the price is the nearest balance that must be refused; the exact price, tried
  // further down, must be accepted.
  MoneyMgr::sharedInstance().setAvailable_money(static_cast<double>(gift->gift_price) - 1);
  screen_->menuView()->btnGift()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  EXPECT_EQ(alertTag(), kPlaybackAlertGiftFunds);
  EXPECT_FALSE(screen_->isShowAlert());
  EXPECT_TRUE(requestsTo(present).empty());
  // Closed by hand, so that the alert of the refused gift is gone before the accepted one is
  // tried.
  screen_->lastAlert()->close(false);

  MoneyMgr::sharedInstance().setAvailable_money(static_cast<double>(gift->gift_price));
  screen_->menuView()->btnGift()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  ASSERT_TRUE(runUntil([&] { return gift->gift_numbber == gift->gift_price; })) << "the gift message carries the price";
  ASSERT_EQ(requestsTo(present).size(), 1u);
  EXPECT_EQ(requestsTo(present)[0].field("gift_id").value_or(""), gift->gift_id);
  // The request says one gift, while gift_numbber on the local gift ends up holding the price in
  // fen. The two numbers have different meanings and must not be exchanged.
  EXPECT_EQ(requestsTo(present)[0].field("gift_number").value_or(""), "1");
  EXPECT_EQ(requestsTo(present)[0].field("from_uid").value_or(""), moneytest::kUid);
}

TEST_F(LivePlaybackTest, TheLetterPausesForTheChatAndEveryReturnPlaysAndTheBackgroundPauses) {
  open(course({{movie(20), 20}}));
  pass(1);
  ASSERT_TRUE(playing());
  auto nav = screen_->navigationController();
  ASSERT_TRUE(nav);
  // The application going away pauses; its return plays again.
  NotificationUtil::postNotification(plat::ui::kApplicationDidEnterBackgroundNotification);
  EXPECT_FALSE(playing());
  NotificationUtil::postNotification(plat::ui::kApplicationWillEnterForegroundNotification);
  EXPECT_TRUE(playing());
  // The letter: paused, the teacher's chat pushed on the playback's own
  // navigation.
  screen_->menuView()->btnLetter()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  settleAll();
  EXPECT_FALSE(playing());
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  auto chat = std::dynamic_pointer_cast<BQChatViewController>(nav->viewControllers().back());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->uid(), "200001");
  EXPECT_TRUE(screen_->isGoingChat());
  nav->popViewControllerAnimated(false);
  settleAll();
  EXPECT_TRUE(playing()) << "back from the chat";
  // Once the chat was opened, every return plays.
  screen_->video_pause();
  // The video was paused by hand just before, with no chat and no background in between. It plays
  // all the same, because the sign that the chat was opened stays set.
  screen_->viewWillAppear(false);
  EXPECT_TRUE(playing());
}

TEST_F(LivePlaybackTest, TheReportNamesTheCourseAndItsTeacherAndToastsTheAnswer) {
  open(course({{movie(12), 12}}));
  screen_->menuView()->btnReport()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  settleAll();
  const auto dic = ReportUtil::sharedInstance().thedic();
  ASSERT_TRUE(dic);
  EXPECT_EQ((*dic)["type"].asString(), "2");
  EXPECT_EQ((*dic)["target_id"].asString(), kPlaybackCourse);
  EXPECT_EQ((*dic)["owner_uid"].asString(), "200001");
  EXPECT_FALSE(ReportUtil::sharedInstance().isteacher());
  // The reasons go up over the playback.
  std::shared_ptr<plat::ui::View> sheet;
  // The sheet is found by its type among the window's own subviews, as it lies above the playback
  // and not inside its view.
  for (const auto& v : window_->subviews()) {
    if (dynamic_cast<BQActionSheet*>(v.get())) sheet = v;
  }
  ASSERT_TRUE(sheet);
  // The sheet is put aside and the reason written straight into the report's data, so the part
  // below tests the sending and not the touch on a reason.
  sheet->removeFromSuperview();
  struct Case {
    int code;
    std::string toast;
  };
  // Code 0 shows the app's own words for success, and another code shows the message the server
  // sent.
  for (const Case& c : {Case{0, LangUtil::langForKey("report_success", "halvet")}, Case{1, "busy"}}) {
    SCOPED_TRACE(c.code);
    server_.setAnswer("/liveapi/v2/base/report", testnet::Answer::envelope(c.code, "busy", Json::Value()));
    // The last toast is cleared first; otherwise the wait below would be met at once by the one
    // from the case before.
    plat::ui::Toast::resetForTesting();
    (*dic)["content"] = "Disturbs the class";
    ReportUtil::sharedInstance().report();
    ASSERT_TRUE(runUntil([&] { return plat::ui::Toast::current() != nullptr; }));
    EXPECT_EQ(plat::ui::Toast::current()->text(), c.toast);
  }
}

TEST_F(LivePlaybackTest, ShareAsksOneAtATimeAndAFailureAllowsAnother) {
  open(course({{movie(12), 12}}));
  std::string sharePath;
  const auto share = screen_->menuView()->btnShare();
  share->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  EXPECT_FALSE(share->isEnabled()) << "the button rests 2 s";
  EXPECT_TRUE(screen_->isShareLoad());
  screen_->menuBlockShare();  // refused while the request runs
  ASSERT_TRUE(runUntil([&] { return !screen_->isShareLoad(); }));
  size_t asked = 0;
  for (const auto& r : server_.recordedRequests()) {
    // The path is taken from the request that was really made and used again below to set the
    // refusal, so the test need not spell it out in full.
    if (r.path.find("createStaticLive") != std::string::npos) {
      ++asked;
      sharePath = r.path;
    }
  }
  EXPECT_EQ(asked, 1u);
  // The button's rest and the running request are two separate locks. The request is already over
  // here, yet the button stays off until its 2 s have passed.
  pass(1.9);
  EXPECT_FALSE(share->isEnabled());
  pass(0.2);
  EXPECT_TRUE(share->isEnabled());
  // A refused share clears the flag: the next one asks again.
  server_.setAnswer(sharePath, testnet::Answer::envelope(1, "busy", Json::Value()));
  // Calling the block directly goes round the button's rest, so the flag alone decides whether a
  // request is made.
  screen_->menuBlockShare();
  ASSERT_TRUE(runUntil([&] { return !screen_->isShareLoad(); }));
  screen_->menuBlockShare();
  EXPECT_TRUE(screen_->isShareLoad()) << "asked again";
  ASSERT_TRUE(runUntil([&] { return !screen_->isShareLoad(); }));
}

TEST_F(LivePlaybackTest, TheRewardPopupAnswersThePlaybackWithAGiftLineOrTheCoinsAlert) {
  open(course({{movie(12), 12}}));
  useLocalCatalogue();
  const auto gift = GiftMgr::sharedInstance().getGiftList()->front();
  struct Case {
    double cachedFen;
    bool accepted;
  };
  // The chosen reward is 5 coins, or 500 fen, so 499 is one fen short. The accepted case has to
  // come first, as the refused one checks that the 500 it left is unchanged.
  for (const Case& c : {Case{30000, true}, Case{499, false}}) {
    SCOPED_TRACE(c.cachedFen);
    // The popup's own fresh balance (the server's) replaces a cached one
    // fen before the test sets the case's.
    MoneyMgr::sharedInstance().setAvailable_money(1);
    auto popup = LiveRewardView::init();
    popup->setLiveInfo(screen_->liveModel());
    // This form of shared pointer shares the ownership of the screen but points to its delegate
    // part, so the popup is given a pointer that belongs to the screen's own count.
    popup->setDelegate(std::shared_ptr<LiveRewardViewDelegate>(screen_, static_cast<LiveRewardViewDelegate*>(screen_.get())));
    popup->setShowType(LiveRewardView::kShowPlayback);
    popup->show();
    const std::string cached = popup->balanceLabel().text();
    // The label changing from the 1 fen text is the sign that the server's balance has arrived.
    // Setting the case's balance earlier would let that answer overwrite it.
    ASSERT_TRUE(runUntil([&] { return popup->balanceLabel().text() != cached; })) << cached;
    MoneyMgr::sharedInstance().setAvailable_money(c.cachedFen);
    for (const auto& b : popup->btns()) {
      if (b->tag() == 5) b->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
    }
    popup->btnComfirm().sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
    if (c.accepted) {
      ASSERT_TRUE(runUntil([&] { return gift->gift_numbber == 500; })) << "the gift line carries the reward's fen";
      EXPECT_EQ(alertTag(), -1);
    } else {
      EXPECT_EQ(alertTag(), kPlaybackAlertGiftFunds);
      EXPECT_EQ(gift->gift_numbber, 500) << "nothing given";
    }
    pass(0.3);
  }
}

// ---- The seeded ended course ----

// Pixels of `view`'s picture far from the board's plain colour.
size_t pixelsOffBoard(plat::ui::View& view) {
  auto image = plat::ui::snapshotImage(view, 1);
  // No picture counts as no pixels, so a failed snapshot fails the caller's lower bound instead of
  // passing unseen.
  if (!image) return 0;
  const plat::ui::Color board = ImageUtil::colorWithStr("2D3132");
  size_t n = 0;
  // Every second pixel is looked at in both directions, about a quarter of the picture, so a thin
  // stroke gives a smaller count than its true area.
  for (int y = 0; y < static_cast<int>(image->pixelHeight()); y += 2) {
    for (int x = 0; x < static_cast<int>(image->pixelWidth()); x += 2) {
      const plat::ui::Color c = image->pixelAt(x, y);
      // The differences of the three channels are added up, and 0.3 on that sum leaves small
      // changes of shade uncounted.
      if (std::fabs(c.red - board.red) + std::fabs(c.green - board.green) + std::fabs(c.blue - board.blue) > 0.3) ++n;
    }
  }
  return n;
}

TEST_F(LivePlaybackTest, TheSeededEndedCoursePlaysItsTwoFilesWithTheirEventsFromTheLocalServer) {
  testnet::LocalContent content;
  std::string error;
  ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
  // The course's videos and event files are served from this folder, so the screen fetches them
  // over the loopback as it would from a real server.
  server_.addResourceFolder(content.filesFolder());
  seed("200002", "token-200002", R"({"nickname": "Grace", "user_type": "2"})");
  seed("200003", "token-200003", R"({"nickname": "Oliver", "user_type": "2"})");
  // The speakers' profiles are in before the class, so that each line
  // shows at its tick.
  int profiles = 0;
  for (const char* uid : {"200002", "200003"}) {
    UserMgr::sharedInstance().getUserWithUid(uid, [&](const std::shared_ptr<UserModel>&) { ++profiles; });
  }
  ASSERT_TRUE(runUntil([&] { return profiles == 2; }));
  // Here the course is opened by its id, so its data comes from the server and not from a model
  // the test built.
  LiveUtil::sharedInstance().onCourseClickWithCourseID(kPlaybackCourse, host_.get(), false);
  ASSERT_TRUE(runUntil([&] { return host_->presentedViewController() != nullptr; }));
  auto nav = std::dynamic_pointer_cast<plat::ui::NavigationController>(host_->presentedViewController());
  ASSERT_TRUE(nav);
  screen_ = std::dynamic_pointer_cast<LivePlaybackViewController>(nav->viewControllers().front());
  ASSERT_TRUE(screen_);
  // The first event file, then the first video (fetched whole) from the
  // loopback server.
  ASSERT_TRUE(runUntil([&] { return screen_->hasEventTimer(); }));
  ASSERT_TRUE(ready());
  ASSERT_EQ(screen_->playerItem()->status(), pn::MediaPlayerItemStatus::ReadyToPlay);
  ASSERT_EQ(screen_->videos().size(), 2u);
  EXPECT_EQ(screen_->videos()[0]->duration, 14) << "the list's last file plays first";
  EXPECT_NE(screen_->playerItem()->url().find("/live-res/user/video/local/live/300005_1.mp4"), std::string::npos);
  // 14 s for the first file and 30 s for the second, without the gap that the event clock adds
  // between them.
  EXPECT_EQ(screen_->timeLabel()->text(), "00:00:44");

  // Ten seconds in: the two chat lines, the sketchpad and the first stroke.
  for (int i = 0; i < 20; ++i) pass(0.5);
  ASSERT_TRUE(runUntil([&] { return texts(chatLines()).size() >= 2; }));
  EXPECT_EQ(texts(chatLines()),
            (std::vector<std::string>{"Welcome, everyone: today we link our ideas.", "Hello!"}));
  ASSERT_TRUE(screen_->isInSk());
  ASSERT_TRUE(screen_->wbVc());
  EXPECT_GT(pixelsOffBoard(*screen_->wbVc()->view()), 20u) << "the replayed stroke";
  // The picture is written if the variable names a folder; in a normal run it is unset and this
  // step does nothing.
  if (const char* dir = std::getenv("TAVOLEN_SNAPSHOT_DIR")) {
    EXPECT_TRUE(plat::ui::writeSnapshot(*window_, std::string(dir) + "/live_playback.png"));
  }
  auto picture = plat::ui::snapshotImage(*window_, 1);
  ASSERT_TRUE(picture);
  // The small video window at the top left shows the first file's
  // classroom: its flat wall (#E4DBC8, as the movie tool paints it) left
  // of the chalkboard.
  const plat::ui::Color video = picture->pixelAt(20, 60);
  EXPECT_NEAR(video.red, 0xE4 / 255.0, 0.05);
  EXPECT_NEAR(video.green, 0xDB / 255.0, 0.05);
  EXPECT_NEAR(video.blue, 0xC8 / 255.0, 0.05);
  // The menu's buttons are drawn at the right edge.
  const plat::ui::Rect gift = screen_->menuView()->btnGift()->convertRectToView(screen_->menuView()->btnGift()->bounds(), nullptr);
  size_t drawn = 0;
  const plat::ui::Color board = ImageUtil::colorWithStr("2D3132");
  for (int y = static_cast<int>(gift.y()); y < static_cast<int>(gift.maxY()); ++y) {
    for (int x = static_cast<int>(gift.x()); x < static_cast<int>(gift.maxX()); ++x) {
      const plat::ui::Color c = picture->pixelAt(x, y);
      if (std::fabs(c.red - board.red) + std::fabs(c.green - board.green) + std::fabs(c.blue - board.blue) > 0.3) ++drawn;
    }
  }
  EXPECT_GT(drawn, 20u) << "the gift button's picture";

  // A finger on the clear-screen switch hides the chat; one on the
  // slider's track seeks and rebuilds the events there.
  plat::ui::TouchInjector finger(*window_);
  ASSERT_TRUE(finger.tapView(*screen_->menuView()->btnClose()));
  settleAll();
  EXPECT_TRUE(screen_->isClearScreem());
  pass(0.6);
  EXPECT_TRUE(screen_->commonChatView()->container().isHidden());
  const auto& slider = screen_->mySlider();
  const plat::ui::Rect track = slider->convertRectToView(slider->trackRectForBounds(slider->bounds()), nullptr);
  // Two points from the left end of the track is close to second 0, before the first event, so the
  // rebuilt state has to be empty.
  finger.tap({track.x() + 2, track.midY()});
  settleAll();
  // The spinner stopping marks the end of the seek; the slider and the chat are read after that.
  ASSERT_TRUE(runUntil([&] { return !screen_->activityIndicator()->isAnimating(); }));
  EXPECT_LT(screen_->mySlider()->value(), 2);
  EXPECT_FALSE(screen_->isInSk()) << "before the sketchpad opened";
  EXPECT_TRUE(texts(chatLines()).empty());

  // The second event file (fetched 3 s after the first) holds the
  // closing line; then on to the second video and that line.
  const std::string closing = "Thank you, see you next week.";
  // The recorder is searched for the line itself, as that shows the second event file has been
  // taken in. Moving on before that could pass the line's time without it.
  ASSERT_TRUE(runUntil([&] {
    for (const auto& record : LiveRecorder::sharedInstance().recordSet()) {
      const auto msg = LivePlaybackEvents::chatOf(*record);
      if (msg && msg->text == closing) return true;
    }
    return false;
  }));
  // Up to 60 s on the manual clock, well beyond the 14 s of the first file, so a change that does
  // not come fails the check below.
  for (int i = 0; i < 120 && screen_->currentVedioFileIndex() == 0; ++i) pass(0.5);
  ASSERT_EQ(screen_->currentVedioFileIndex(), 1);
  ASSERT_TRUE(ready());
  EXPECT_NE(screen_->playerItem()->url().find("300005_2.mp4"), std::string::npos);
  // A second press ends clear screen, so the closing line comes into a chat list that is shown
  // again.
  screen_->menuView()->btnClose()->sendActionsForControlEvents(plat::ui::kControlEventTouchUpInside);
  for (int i = 0; i < 80 && texts(chatLines()).size() < 4; ++i) pass(0.5);
  const auto lines = texts(chatLines());
  ASSERT_FALSE(lines.empty());
  // The last line is compared and not the whole list, so the check is that the closing line
  // arrived, and arrived last.
  EXPECT_EQ(lines.back(), closing);
}

}  // namespace liveplaybacktest
