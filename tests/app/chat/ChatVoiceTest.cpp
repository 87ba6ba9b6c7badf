// The chat's voice: the playback manager (replacing clips, finish blocks,
// the session switch, files fetched from the loopback resource server),
// the voice rows (widths, one row at a time, refusal in live rooms, the
// played mark, stop on recording, failed fetches) and the recorder overlay
// with its hold-to-talk button.
#include <gtest/gtest.h>

#include "app/chat/BQAudioButton.h"
#include "app/chat/BQChatSoundCell.h"
#include "app/chat/BQImAudioRecordView.h"
#include "app/chat/ChatNotifications.h"
#include "app/core/LangUtil.h"
#include "app/ui/UIViewMorlin.h"
#include "imkit/Vossa/source/ZELElem.h"
#include "platform/AudioSession.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TouchInjector.h"
#include "tests/app/chat/ChatMediaTestSupport.h"
#include "tests/app/chat/ChatRowsTestSupport.h"

namespace chatvoicetest {

using chatmediatest::ChatMediaTest;

// Fixture for the playback manager and the voice rows. Tests start a clip through the shared
// manager or by tapping a row, run the main loop past chosen moments of the clip, then look at the
// player, the session, the row and the notifications. The manager and the audio session are shared
// instances, so a clip left playing would be seen by whatever uses them next.
class ChatVoiceTest : public ChatMediaTest {
 protected:
  void SetUp() override {
    ChatMediaTest::SetUp();
    // An empty clip would play nothing, and the tests that expect silence would pass for the wrong
    // reason. Set-up therefore stops here when no clip could be made.
    clip_ = clip(1.0);
    ASSERT_FALSE(clip_.empty());
  }
  // Measures the duration from the encoded bytes, because the file may not last exactly the second
  // that was asked for. Bytes that cannot be read count as 0.
  static double lengthOf(const std::string& bytes) {
    const auto info = plat::readAudioClip(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return info ? info->duration : 0;
  }
  // Runs past the end of a clip of that length.
  static void playThrough(double seconds) { plat::MainLoop::main().runFor(plat::seconds(seconds + 0.05)); }
  static BQAudioMgr& mgr() { return BQAudioMgr::sharedInstance(); }
  static plat::AudioSession& session() { return plat::AudioSession::sharedInstance(); }

  // A received row comes from user 6001, a sent one from the signed-in user. Empty data stands for
  // a clip not fetched yet, and the element carries no file identifier, so a fetch for it is bound
  // to fail.
  std::shared_ptr<BQChatSoundModel> soundModel(bool inMsg, int second, const std::string& data) {
    auto model = std::make_shared<BQChatSoundModel>();
    model->inMsg = inMsg;
    model->second = second;
    model->data = data;
    model->msg = chatrowstest::message(1767225600, !inMsg, inMsg ? "6001" : chattest::kUid, {});
    model->elem = std::make_shared<ZELSoundElem>();
    return model;
  }
  // Puts the row into the window as an ordinary chat's row and then gives it its model. Both the
  // window and the caller refer to the cell afterwards, so a test that wants it destroyed has to
  // remove it from the window and drop its own pointer too.
  std::shared_ptr<BQChatSoundCell> soundCell(const std::shared_ptr<BQChatSoundModel>& model) {
    auto cell = std::make_shared<BQChatSoundCell>();
    UIViewMorlin::setHeight(*cell, 100);
    window_->addSubview(cell);
    cell->setFrom_type(kChatFromOrdinary);
    cell->setContent(model);
    return cell;
  }

  std::string clip_;
};

// ---- Playback manager ----

TEST_F(ChatVoiceTest, ASecondClipReplacesTheFirstWithoutItsFinish) {
  // Replacing a clip is silent: neither the first block nor the stop notification may come from
  // the clip that was cut off, only from the one that reached its end.
  chattest::PostedNames posted({kNotificationStopAudio});
  int first = 0;
  int second = 0;
  mgr().playWithData(clip_, [&] { ++first; });
  ASSERT_TRUE(mgr().player());
  EXPECT_TRUE(mgr().player()->isPlaying());
  EXPECT_EQ(session().category(), plat::kAudioSessionCategoryPlayback);
  // The second clip starts at 0.4 s and the loop then runs 0.7 s more. That makes 1.1 s, past the
  // point where the first clip of about one second would have ended, while the second still has
  // some 0.3 s to go.
  plat::MainLoop::main().runFor(plat::seconds(0.4));
  mgr().playWithData(clip_, [&] { ++second; });
  // The first clip's end passes unnoticed.
  plat::MainLoop::main().runFor(plat::seconds(0.7));
  EXPECT_EQ(first, 0);
  EXPECT_TRUE(posted.names().empty());
  // Runs the rest of the second clip: its length less the 0.7 s already played, plus the margin of
  // 0.05 s that playThrough adds.
  playThrough(lengthOf(clip_) - 0.7);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(posted.names(), std::vector<std::string>{kNotificationStopAudio});
  EXPECT_FALSE(mgr().player()) << "idle after the end";
}

// Both the block and the observer write the session's category into one list, so the list shows
// their order and also that the session was already switched when each of them ran. A block that
// starts a recording can rely on that.
TEST_F(ChatVoiceTest, TheEndSwitchesToRecordingThenRunsTheBlockThenPosts) {
  std::vector<std::string> order;
  plat::NotificationCenter::defaultCenter().addObserver(this, kNotificationStopAudio, [&](const plat::Notification&) {
    order.push_back(std::string("posted in ") + session().category());
  });
  mgr().playWithData(clip_, [&] { order.push_back(std::string("block in ") + session().category()); });
  // Counted after playback has begun, so the switch to the playback category is left out and the
  // entries from this index on belong to the end of the clip.
  const size_t changesBefore = session().changes().size();
  playThrough(lengthOf(clip_));
  // The observer's lambda refers to the local list, so it must be gone before the test returns.
  plat::NotificationCenter::defaultCenter().removeObserver(this);
  const std::string record = plat::kAudioSessionCategoryPlayAndRecord;
  EXPECT_EQ(order, (std::vector<std::string>{"block in " + record, "posted in " + record}));
  // The switch: category, loudspeaker now and by default, activation.
  const auto& changes = session().changes();
  // Fatal on a mismatch, since the lines below index four entries from changesBefore on.
  ASSERT_EQ(changes.size(), changesBefore + 4);
  EXPECT_EQ(changes[changesBefore]["category"].asString(), record);
  EXPECT_EQ(changes[changesBefore + 1]["property"].asUInt(), plat::kAudioSessionPropertyOverrideRoute);
  EXPECT_EQ(changes[changesBefore + 2]["property"].asUInt(), plat::kAudioSessionPropertyDefaultToSpeaker);
  EXPECT_EQ(changes[changesBefore + 3]["op"].asString(), "setActive");
  EXPECT_TRUE(session().isActive());
  EXPECT_EQ(session().currentOutput(), plat::kAudioSessionPortBuiltInSpeaker);
}

// A null block does not clear the one set before. The second clip's end calls the first block
// again, which takes the count from 1 to 2, so a caller that wants no callback cannot get that by
// passing null.
TEST_F(ChatVoiceTest, AClipWithoutABlockKeepsTheEarlierBlock) {
  int calls = 0;
  mgr().playWithData(clip_, [&] { ++calls; });
  playThrough(lengthOf(clip_));
  EXPECT_EQ(calls, 1);
  mgr().playWithData(clip_, nullptr);
  playThrough(lengthOf(clip_));
  EXPECT_EQ(calls, 2);
  // Bytes that are no clip play nothing and call nothing.
  mgr().playWithData("not a clip", nullptr);
  // Unreadable bytes leave no player at all, and the earlier block is not called as if a clip had
  // ended. The 2 s that follow are longer than the clip, so a late call would be counted.
  EXPECT_FALSE(mgr().player());
  playThrough(2);
  EXPECT_EQ(calls, 2);
}

// Stopping by hand differs from reaching the end: the player goes and the session returns to
// recording, but neither the block nor the notification follows.
TEST_F(ChatVoiceTest, StoppingCallsNothingAndStoppingWhileIdleChangesNothing) {
  chattest::PostedNames posted({kNotificationStopAudio});
  int calls = 0;
  mgr().playWithData(clip_, [&] { ++calls; });
  mgr().stopPlay();
  EXPECT_FALSE(mgr().player());
  EXPECT_EQ(session().category(), plat::kAudioSessionCategoryPlayAndRecord);
  playThrough(2);
  EXPECT_EQ(calls, 0);
  // Idle now: the session stays as it is.
  session().setCategory(plat::kAudioSessionCategoryPlayback);
  // The category was just set to playback by hand, so a stop that switched the session while idle
  // would show both as a new entry and as another category. The count is taken after that change
  // to leave it out.
  const size_t before = session().changes().size();
  mgr().stopPlay();
  EXPECT_EQ(session().changes().size(), before);
  EXPECT_EQ(session().category(), plat::kAudioSessionCategoryPlayback);
  EXPECT_TRUE(posted.names().empty());
}

// The first play has to go to the server and store the file, the second finds it under Documents.
// The request count stays at 1 through both.
TEST_F(ChatVoiceTest, AMissingFileIsFetchedOnceThenPlayed) {
  const std::string name = "2026/12/16/v1.mp4";
  ASSERT_TRUE(plat::FileManager::createDirectory(resourcesFolder() + "/user/audio/2026/12/16", true));
  ASSERT_TRUE(plat::FileManager::writeAtomically(resourcesFolder() + "/user/audio/" + name, clip_));
  int calls = 0;
  mgr().playWithName(name, [&] { ++calls; });
  // The player appears only when the download is complete, so this has to wait. In the second play
  // below the player is there as soon as the call returns.
  ASSERT_TRUE(runUntil([&] { return mgr().player() != nullptr; }));
  EXPECT_EQ(resourceRequests(name), 1u);
  // The sub-folders in the name are kept under Documents, and the stored bytes equal the served
  // ones.
  EXPECT_EQ(plat::FileManager::contentsOfFile(plat::AppPaths::documents() + "/" + name), clip_);
  playThrough(lengthOf(clip_));
  EXPECT_EQ(calls, 1);
  // Found at home the second time.
  mgr().playWithName(name);
  ASSERT_TRUE(mgr().player());
  // Gives a needless second request time to reach the server before the requests are counted
  // again.
  settle();
  EXPECT_EQ(resourceRequests(name), 1u);
  playThrough(lengthOf(clip_));
  EXPECT_EQ(calls, 2) << "the block in force plays on";
}

// The server has no file of this name. The manager asks once without retrying, tells the user, and
// leaves nothing under Documents that a later play could take for the clip.
TEST_F(ChatVoiceTest, AFailedFetchShowsTheToastAndPlaysNothing) {
  int calls = 0;
  mgr().playWithName("gone.mp4", [&] { ++calls; });
  ASSERT_TRUE(runUntil([&] { return !toastText().empty(); }));
  EXPECT_EQ(toastText(), LangUtil::langForKey(kPlayFailAgainKey, kChatMediaTable));
  EXPECT_EQ(resourceRequests("gone.mp4"), 1u);
  EXPECT_FALSE(mgr().player());
  EXPECT_FALSE(plat::FileManager::fileExists(plat::AppPaths::documents() + "/gone.mp4"));
  playThrough(2);
  EXPECT_EQ(calls, 0);
}

TEST_F(ChatVoiceTest, NamesThatLeaveTheDocumentsFolderAreRefused) {
  // A file outside Documents that such a name would reach.
  ASSERT_TRUE(plat::FileManager::writeAtomically(plat::AppPaths::documents() + "/../outside.mp4", clip_));
  // The first two names climb out of Documents, the second after going down one folder. The third
  // is an absolute path, a/.. comes back to the folder itself, and the last is empty. The clip
  // written above lies where the first two point, so their refusal cannot be put down to a missing
  // file.
  for (const std::string name : {"../outside.mp4", "a/../../outside.mp4", "/etc/passwd", "a/..", ""}) {
    // Clears the toast of the name before, which would otherwise satisfy the check for this one.
    plat::ui::Toast::resetForTesting();
    mgr().playWithName(name);
    EXPECT_FALSE(mgr().player()) << name;
    EXPECT_EQ(toastText(), LangUtil::langForKey(kPlayFailAgainKey, kChatMediaTable)) << name;
    EXPECT_EQ(BQAudioMgr::localPathForName(name), "") << name;
  }
  settle();
  // Refusal comes before any fetch: after settling, no request for a resource has arrived for
  // these names.
  for (const auto& request : server_.recordedRequests()) {
    EXPECT_EQ(request.path.find("/live-res/"), std::string::npos) << request.path;
  }
  // Sub-folders and names with dots are fine.
  EXPECT_EQ(BQAudioMgr::localPathForName("a/b..c/v.mp4"), plat::AppPaths::documents() + "/a/b..c/v.mp4");
}

// ---- Voice rows ----

TEST_F(ChatVoiceTest, TheBubbleGrowsWithTheClipUpToTheScreen) {
  // The longest label a row may have: the screen's width less 121 points.
  const double widest = plat::ui::Screen::mainScreen().bounds().width() - 121;
  struct Case {
    int second;
    double label;
  };
  // Below the limit a label is 60 points plus 2 for each second, so 7 s gives 60 + 14 = 74 and 0 s
  // gives 60. At 1000 s the sum would be 2060, so the screen's limit holds instead.
  const Case cases[] = {{1, 62}, {7, 74}, {0, 60}, {1000, widest}};
  auto cell = soundCell(soundModel(true, 1, clip_));
  for (const Case& c : cases) {
    // The same cell takes each model in turn, as a reused row does, so a width left over from the
    // model before would show.
    cell->setContent(soundModel(true, c.second, clip_));
    EXPECT_EQ(UIViewMorlin::width(*cell->contentLabel()), c.label) << c.second;
    EXPECT_EQ(UIViewMorlin::width(*cell->bubble()), c.label + 30) << c.second;
    EXPECT_EQ(UIViewMorlin::height(*cell->bubble()), 41);
    EXPECT_EQ(cell->contentLabel()->text(), std::to_string(c.second) + "\"");
  }
  // Icon 20 points inside the bubble, on the side away from the text.
  EXPECT_EQ(UIViewMorlin::left(*cell->audioImg()), 20);
  cell->setContent(soundModel(false, 1, clip_));
  // A sent row mirrors the icon. One second gives a bubble of 62 + 30 = 92 points, and the icon
  // ends 20 points before its right edge, at 72.
  EXPECT_EQ(UIViewMorlin::right(*cell->audioImg()), 92 - 20);
}

// The manager does not call the finish block of a clip that is replaced, so the first row cannot
// depend on that block to return to idle. Model and icon are checked together, because the model's
// flag is what a reused cell would be drawn from.
TEST_F(ChatVoiceTest, StartingASecondRowStopsTheFirstRowsIcon) {
  auto firstModel = soundModel(true, 1, clip_);
  auto secondModel = soundModel(true, 1, clip_);
  auto first = soundCell(firstModel);
  auto second = soundCell(secondModel);
  first->bubblePressed();
  EXPECT_TRUE(firstModel->isPlaying);
  EXPECT_TRUE(first->audioImg()->isAnimating());
  plat::MainLoop::main().runFor(plat::seconds(0.3));
  second->bubblePressed();
  EXPECT_FALSE(firstModel->isPlaying);
  EXPECT_FALSE(first->audioImg()->isAnimating());
  EXPECT_TRUE(secondModel->isPlaying);
  EXPECT_TRUE(second->audioImg()->isAnimating());
  // The second clip's end stops its own row.
  playThrough(lengthOf(clip_));
  EXPECT_FALSE(secondModel->isPlaying);
  EXPECT_FALSE(second->audioImg()->isAnimating());
  // A second tap stops the row at once.
  second->bubblePressed();
  EXPECT_TRUE(second->audioImg()->isAnimating());
  // Tapping the row that is playing stops it instead of starting it over: the flag, the icon and
  // the player are all back to idle with no main loop run between.
  second->bubblePressed();
  EXPECT_FALSE(secondModel->isPlaying);
  EXPECT_FALSE(second->audioImg()->isAnimating());
  EXPECT_FALSE(mgr().player());
}

// The refusal leaves no trace: nothing plays, and the message is not marked as played, so the red
// dot remains.
TEST_F(ChatVoiceTest, AChatFromALiveRoomRefusesVoice) {
  auto model = soundModel(true, 1, clip_);
  auto cell = soundCell(model);
  // Set after the content, so the row has to look at its origin when it is tapped and not only
  // when it is filled.
  cell->setFrom_type(kChatFromLiveRoom);
  cell->bubblePressed();
  EXPECT_EQ(toastText(), LangUtil::langForKey(kStopThisFunctionKey, kChatMediaTable));
  // If the text were missing from the table, both sides of the comparison above could be empty and
  // still agree.
  EXPECT_FALSE(toastText().empty());
  EXPECT_FALSE(mgr().player());
  EXPECT_FALSE(model->isPlaying);
  EXPECT_FALSE(model->isPlayed);
  EXPECT_NE(model->msg->customInt(), kChatVoicePlayed);
  EXPECT_FALSE(cell->unReadImg()->isHidden());
}

TEST_F(ChatVoiceTest, AReceivedClipPlayedOnceKeepsNoRedDot) {
  auto model = soundModel(true, 1, clip_);
  auto cell = soundCell(model);
  EXPECT_FALSE(cell->unReadImg()->isHidden());
  // The dot starts exactly at the bubble's right edge, so it moves with the clip's length.
  EXPECT_EQ(UIViewMorlin::left(*cell->unReadImg()), UIViewMorlin::width(*cell->bubble()));
  cell->bubblePressed();
  // The dot goes at the tap and does not wait for the clip to end. The played mark is written to
  // the message, while isPlayed and isRead belong to this row's model.
  EXPECT_TRUE(cell->unReadImg()->isHidden());
  EXPECT_EQ(model->msg->customInt(), kChatVoicePlayed);
  EXPECT_TRUE(model->isPlayed);
  EXPECT_TRUE(model->isRead);
  // The chat opened again: new rows over the same message, new cells.
  auto reopened = soundModel(true, 1, clip_);
  // Only the message is shared with the first row. The new model's own flags were never set by a
  // tap, so the hidden dot must come from the mark on the message.
  reopened->msg = model->msg;
  auto again = soundCell(reopened);
  EXPECT_TRUE(again->unReadImg()->isHidden());
  // Sent clips never show the dot.
  auto sent = soundCell(soundModel(false, 1, clip_));
  EXPECT_TRUE(sent->unReadImg()->isHidden());
}

// kNotificationStopPlayAudio asks the rows to stop, whereas kNotificationStopAudio is what the
// manager posts when a clip ends. The test posts the request itself, and the row is idle as soon
// as the post returns.
TEST_F(ChatVoiceTest, RecordingStopsAPlayingRow) {
  auto model = soundModel(true, 1, clip_);
  auto cell = soundCell(model);
  cell->bubblePressed();
  ASSERT_TRUE(model->isPlaying);
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationStopPlayAudio);
  EXPECT_FALSE(model->isPlaying);
  EXPECT_FALSE(cell->audioImg()->isAnimating());
  EXPECT_FALSE(mgr().player());
}

TEST_F(ChatVoiceTest, AFailedFetchOfTheClipReturnsTheRowToIdle) {
  // A received element without a file identifier cannot be fetched.
  auto model = soundModel(true, 3, "");
  auto cell = soundCell(model);
  cell->bubblePressed();
  // The row must leave its playing state by itself once the fetch fails, since no clip ever starts
  // whose end could reset it.
  ASSERT_TRUE(runUntil([&] { return !model->isPlaying; }));
  EXPECT_FALSE(cell->audioImg()->isAnimating());
  EXPECT_FALSE(mgr().player());
  EXPECT_TRUE(model->data.empty());
}

// A row that goes away may stop the manager only if the clip is its own. Otherwise scrolling some
// idle row out of existence would cut off the clip the user is listening to.
TEST_F(ChatVoiceTest, ARowThatGoesAwayStopsOnlyItsOwnClip) {
  auto playing = soundModel(true, 1, clip_);
  auto cell = soundCell(playing);
  auto idle = soundCell(soundModel(true, 1, clip_));
  cell->bubblePressed();
  // Two steps are needed to destroy the cell: the window lets go of it here, and the reset drops
  // the test's own pointer.
  idle->removeFromSuperview();
  idle.reset();
  EXPECT_TRUE(mgr().player()) << "another row going away leaves the clip playing";
  cell->removeFromSuperview();
  cell.reset();
  EXPECT_FALSE(mgr().player());
}

// ---- Recorder and hold-to-talk button ----

class ChatRecorderTest : public ChatMediaTest {
 protected:
  // The overlay adds itself to the window when it is made. The check is not a fatal one, because
  // fatal assertions cannot be used in a function that returns a value.
  std::shared_ptr<BQImAudioRecordView> overlay() {
    auto view = BQImAudioRecordView::make();
    EXPECT_EQ(view->superview(), window_.get());
    return view;
  }
  // The count tells a block that was never called from one that reported a length of 0.
  struct Result {
    std::string path;
    uint64_t seconds = 0;
    int calls = 0;
  };
  // One whole recording: prepare, start, let time pass, stop. The block runs before
  // stopRecordWithBlock returns, which is why it may write to the local result by reference. Each
  // recording prepares the recorder anew, so one overlay can serve several.
  Result recordFor(BQImAudioRecordView& view, double seconds) {
    Result result;
    EXPECT_TRUE(view.initRecord());
    EXPECT_TRUE(view.startRecord());
    plat::MainLoop::main().runFor(plat::seconds(seconds));
    view.stopRecordWithBlock([&](const std::string& path, uint64_t s) {
      result.path = path;
      result.seconds = s;
      ++result.calls;
    });
    return result;
  }
};

TEST_F(ChatRecorderTest, TheRecordingIsTheUsersAacFileOfItsLength) {
  tone_->setAmplitude(0.3);
  auto view = overlay();
  const Result r = recordFor(*view, 2.0);
  EXPECT_EQ(r.calls, 1);
  // The file is named after the signed-in user, and the playback manager reports the same path as
  // its record key.
  EXPECT_EQ(r.path, plat::AppPaths::documents() + "/" + chattest::kUid + ".mp4");
  EXPECT_EQ(BQAudioMgr::sharedInstance().recordUrlKey(), r.path);
  EXPECT_EQ(r.seconds, 2u);
  EXPECT_FALSE(view->isMetering());
  const auto bytes = plat::FileManager::dataOfFile(r.path);
  ASSERT_TRUE(bytes);
  const auto info = plat::readAudioClip(*bytes);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->codec, "aac");
  EXPECT_EQ(info->sampleRate, 44100);
  EXPECT_EQ(info->channels, 1);
  // An AAC frame holds 1024 samples, about 23 ms at 44100 Hz, so the tolerance allows roughly two
  // frames of padding.
  EXPECT_NEAR(info->duration, 2.0, 0.05);
  // The recorder's settings, as asked.
  const auto& settings = view->recorder()->settings();
  EXPECT_EQ(settings.formatID, 1633772320u);
  EXPECT_EQ(settings.linearPCMBitDepth, 16);
  EXPECT_EQ(settings.encoderQuality, 96);
  EXPECT_EQ(plat::AudioSession::sharedInstance().category(), plat::kAudioSessionCategoryPlayAndRecord);
}

TEST_F(ChatRecorderTest, LengthsRoundHalvesUp) {
  auto view = overlay();
  struct Case {
    double seconds;
    uint64_t reported;
  };
  // 0.49 and 0.5 lie on the two sides of a half. 2.5 must give 3, which also rules out rounding
  // halves to the nearest even number, as that would give 2.
  for (const Case& c : {Case{0.49, 0}, Case{0.5, 1}, Case{1.49, 1}, Case{2.5, 3}}) {
    EXPECT_EQ(recordFor(*view, c.seconds).seconds, c.reported) << c.seconds;
  }
  // A cancel (no block) stops and produces nothing.
  ASSERT_TRUE(view->initRecord());
  ASSERT_TRUE(view->startRecord());
  view->stopRecordWithBlock(nullptr);
  EXPECT_FALSE(view->recorder()->isRecording());
  EXPECT_FALSE(view->isMetering());
}

TEST_F(ChatRecorderTest, TheLevelShowsTheInputsPeak) {
  auto view = overlay();
  // With a step height of 0 every expected height below would be 0 and the test would prove
  // nothing.
  ASSERT_GT(view->mh(), 0);
  const double bottom = UIViewMorlin::bottom(*view->mutableView());
  EXPECT_EQ(bottom, kVoiceBoxSide - 59);
  ASSERT_TRUE(view->initRecord());
  ASSERT_TRUE(view->startRecord());
  struct Case {
    double amplitude;
    double steps;
  };
  // Silence still shows one step; full scale ten; half scale 10^(-6/20) × 10.
  for (const Case& c : {Case{0.0, 1}, Case{1.0, 10}, Case{0.5, 5}, Case{0.0, 1}}) {
    tone_->setAmplitude(c.amplitude);
    // One metering period for each amplitude, so the bar has been updated from the new input
    // before it is measured. The final return to silence shows that it falls again and does not
    // hold its highest level.
    plat::MainLoop::main().runFor(plat::seconds(kVoiceMeterSeconds));
    EXPECT_NEAR(UIViewMorlin::height(*view->mutableView()), view->mh() * c.steps, 1e-9) << c.amplitude;
    EXPECT_EQ(UIViewMorlin::bottom(*view->mutableView()), bottom);
  }
  view->stopRecordWithBlock(nullptr);
  // The level for silence is 0 although the bar shows one step, so the minimum of one step is
  // applied to the bar and is not part of this conversion.
  EXPECT_EQ(BQImAudioRecordView::levelForPower(plat::kAudioMeterSilence), 0);
  EXPECT_EQ(BQImAudioRecordView::levelForPower(0), 10);
}

// The same overlay serves both users, so the file's name has to follow whoever is signed in when a
// recording is prepared, not who was when the overlay was made. The first file still lasts 1 s
// after the second user has recorded 3 s.
TEST_F(ChatRecorderTest, TwoUsersRecordToTwoFiles) {
  auto view = overlay();
  tone_->setAmplitude(0.2);
  const Result first = recordFor(*view, 1.0);
  apptest::signIn("5002", "token-5002");
  const Result second = recordFor(*view, 3.0);
  EXPECT_EQ(second.path, plat::AppPaths::documents() + "/5002.mp4");
  EXPECT_NE(first.path, second.path);
  // A missing file becomes an empty clip that cannot be read, so the assertion below reports it.
  const auto a = plat::readAudioClip(plat::FileManager::dataOfFile(first.path).value_or(std::vector<uint8_t>{}));
  const auto b = plat::readAudioClip(plat::FileManager::dataOfFile(second.path).value_or(std::vector<uint8_t>{}));
  ASSERT_TRUE(a && b);
  EXPECT_NEAR(a->duration, 1.0, 0.05);
  EXPECT_NEAR(b->duration, 3.0, 0.05);
}

// The plain pane gives way to the second while the finger is out and to the third for a recording
// marked as small. Lowering a flag brings the plain pane back, and each is lowered before the next
// is raised.
TEST_F(ChatRecorderTest, PanesFollowTheFlags) {
  auto view = overlay();
  EXPECT_FALSE(view->view1()->isHidden());
  EXPECT_TRUE(view->view2()->isHidden());
  EXPECT_TRUE(view->view3()->isHidden());
  EXPECT_EQ(view->bgView()->frame().size, (plat::ui::Size{150, 150}));
  view->setIsOut(true);
  EXPECT_TRUE(view->view1()->isHidden());
  EXPECT_FALSE(view->view2()->isHidden());
  view->setIsOut(false);
  EXPECT_FALSE(view->view1()->isHidden());
  EXPECT_TRUE(view->view2()->isHidden());
  view->setIsSmall(true);
  EXPECT_TRUE(view->view1()->isHidden());
  EXPECT_FALSE(view->view3()->isHidden());
  view->setIsSmall(false);
  EXPECT_FALSE(view->view1()->isHidden());
  EXPECT_TRUE(view->view3()->isHidden());
}

// Writes every callback into one list, so a test can compare the order between different callbacks
// and not just how often each came.
class ButtonCalls final : public BQAudioButtonDelegate {
 public:
  void beginRecord() override { calls.push_back("beginRecord"); }
  void readyOutUp() override { calls.push_back("readyOutUp"); }
  void readyInUp() override { calls.push_back("readyInUp"); }
  void outUp() override { calls.push_back("outUp"); }
  void inUp() override { calls.push_back("inUp"); }
  std::vector<std::string> calls;
};

// The button covers x 50 to 250 and y 500 to 540, so a y of 480 is outside and 510 is inside. In
// the first path the moves to 470 and 515 stay on the side the finger is already on and report
// nothing. Only the lift decides between outUp and inUp.
TEST_F(ChatRecorderTest, TheButtonTellsEachCrossingOnceAndWhereTheFingerLifts) {
  plat::ui::TouchInjector finger(*window_);
  struct Case {
    std::vector<plat::ui::Point> path;  // after the landing at (150, 520)
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // Out, wobbling outside, back in, wobbling inside, out again, lifted outside.
      {{{150, 480}, {160, 470}, {150, 510}, {140, 515}, {150, 450}},
       {"beginRecord", "readyOutUp", "readyInUp", "readyOutUp", "outUp"}},
      // Out and back in, lifted inside.
      {{{150, 480}, {150, 520}}, {"beginRecord", "readyOutUp", "readyInUp", "inUp"}},
      // Never left.
      {{{155, 525}}, {"beginRecord", "inUp"}},
  };
  for (const Case& c : cases) {
    auto button = BQAudioButton::make(plat::ui::Rect(50, 500, 200, 40));
    window_->addSubview(button);
    auto calls = std::make_shared<ButtonCalls>();
    button->setDelegate(calls);
    auto touch = finger.down(plat::ui::Point{150, 520});
    for (const auto& p : c.path) {
      plat::MainLoop::main().runFor(plat::seconds(0.3));
      finger.move(touch, p);
    }
    finger.up(touch);
    EXPECT_EQ(calls->calls, c.expected);
    // Each case has its own button in the same place, so the old one is taken away before the next
    // touch lands there.
    button->removeFromSuperview();
  }
}

}  // namespace chatvoicetest
