// The live recorder on the manual clock: stamping records with its
// recording clock, the resume information in the user defaults, handing
// out replayed records by the playback clock, and the download chain of a
// course's event files from the loopback server's resource folder.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/AppServerMgr.h"
#include "app/core/CacheHelper.h"
#include "app/core/DeviceMgr.h"
#include "app/core/FileHelper.h"
#include "app/core/NotificationUtil.h"
#include "app/live/IMMsgRecord.h"
#include "app/live/LiveCurRecordModel.h"
#include "app/live/LiveRecorder.h"
#include "app/whiteboard/DrawAction.h"
#include "app/whiteboard/RoomMsg.h"
#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/UserDefaults.h"
#include "tests/app/live/LiveTestSupport.h"

namespace liverecordertest {

using Bytes = std::vector<uint8_t>;

void le(Bytes& out, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

Bytes timeRecord(int32_t type, uint64_t begin) {
  Bytes out;
  le(out, static_cast<uint32_t>(type), 4);
  le(out, 8, 4);
  le(out, begin, 8);
  return out;
}

Bytes playVideoRecord(uint64_t begin) {
  Bytes out;
  le(out, 3, 4);
  le(out, 9, 4);
  le(out, begin, 8);
  out.push_back(0);
  return out;
}

class LiveRecorderTest : public livetest::LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    DeviceMgr::sharedInstance().setIsCollectEvent(true);
    NotificationUtil::registerNotification(
        this, [this](const plat::Notification&) { ++succ_; }, kNotificationDownloadFirstFileSucc);
    NotificationUtil::registerNotification(
        this, [this](const plat::Notification&) { ++err_; }, kNotificationDownloadFirstFileErr);
  }
  void TearDown() override {
    NotificationUtil::removeObserver(this);
    recorder_.reset();
    LiveTest::TearDown();
  }
  std::string infoKey() const { return std::string("KEY_LIVE_RECORD_INFO_") + moneytest::kUid; }
  std::string storedInfo() const {
    return plat::UserDefaults::standardUserDefaults().stringForKey(infoKey()).value_or("<none>");
  }
  std::string writeFile(const std::string& name, const Bytes& bytes) {
    const std::string path = plat::AppPaths::documents() + "/" + name;
    EXPECT_TRUE(plat::FileManager::writeAtomically(path, bytes));
    return path;
  }
  // Serves the files under the server's resource prefix.
  std::string serveFolder() {
    const std::string folder = plat::AppPaths::documents() + "/served";
    EXPECT_TRUE(plat::FileManager::createDirectory(folder + "/e", true));
    server_.addResourceFolder(folder);
    return folder;
  }

  std::unique_ptr<LiveRecorder> recorder_ = std::make_unique<LiveRecorder>();
  int succ_ = 0;
  int err_ = 0;
};

TEST_F(LiveRecorderTest, RecordsAreStampedWithTheRecordingClock) {
  LiveRecorder& r = *recorder_;
  // Nothing is kept before recording begins, though the record is made.
  auto early = r.append(kLiveRecordEnd, 1, nullptr, 0);
  ASSERT_TRUE(early);
  EXPECT_FALSE(r.getCurrentFileData());
  EXPECT_TRUE(r.recordSet().empty());

  r.beginRecord(livetest::kCourse);
  r.setRecordOffsetTime(120000);
  auto closed = r.append(kLiveRecordCloseSketchpad, 555, nullptr, 0);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->type(), kLiveRecordCloseSketchpad);
  EXPECT_EQ(closed->beginMS(), 120000);
  EXPECT_FALSE(r.append(0, 1, nullptr, 0));
  EXPECT_FALSE(r.append(9, 1, nullptr, 0));
  const int64_t pauseMs = 1500;
  r.append(kLiveRecordPause, 0, reinterpret_cast<const uint8_t*>(&pauseMs), 8);
  Bytes chat;
  IMMsgRecord::strToBytes(chat, 3, std::nullopt, std::string("hi"));
  r.append(kLiveRecordChat, 0, chat.data(), static_cast<int64_t>(chat.size()));

  Bytes expected = timeRecord(5, 120000);
  le(expected, 1, 4);
  le(expected, 16, 4);
  le(expected, 120000, 8);
  le(expected, 1500, 8);
  le(expected, 7, 4);
  le(expected, 20, 4);
  le(expected, 120000, 8);
  le(expected, 8, 4);
  expected.insert(expected.end(), chat.begin(), chat.end());
  EXPECT_EQ(r.getCurrentFileData(), expected);
  EXPECT_EQ(r.recordSet().size(), 3u);

  // Taken for upload: the next record starts a new buffer.
  r.clearCurrentData();
  EXPECT_FALSE(r.getCurrentFileData());
  r.append(kLiveRecordOpenSketchpad, 0, nullptr, 0);
  EXPECT_EQ(r.getCurrentFileData(), timeRecord(4, 120000));

  // With event collection off nothing is kept.
  DeviceMgr::sharedInstance().setIsCollectEvent(false);
  r.clearCurrentData();
  EXPECT_TRUE(r.append(kLiveRecordEnd, 0, nullptr, 0));
  EXPECT_FALSE(r.getCurrentFileData());

  r.endRecord();
  EXPECT_FALSE(r.isRecording());
  EXPECT_EQ(storedInfo(), "");
  EXPECT_FALSE(r.getCurRecordInfo());
}

TEST_F(LiveRecorderTest, ABroadcastOfTheSameCourseContinuesItsClock) {
  LiveRecorder& r = *recorder_;
  LiveCurRecordModel stored;
  stored.course_id = livetest::kCourse;
  stored.recordBeginTime = 1700000000000;
  stored.recordOffsetTime = 95000;
  r.saveCurRecordInfo(stored);
  r.beginRecord(livetest::kCourse);
  EXPECT_EQ(r.getRecordOffsetTime(), 95000);

  r.setRecordOffsetTime(98000);
  r.saveLiveCurRecordOffsetTime(0);
  ASSERT_TRUE(r.getCurRecordInfo());
  EXPECT_EQ(r.getCurRecordInfo()->recordOffsetTime, 98000);

  // Another course starts again at 0 and replaces the information.
  r.beginRecord(livetest::kOtherCourse);
  EXPECT_EQ(r.getRecordOffsetTime(), 0);
  const auto info = r.getCurRecordInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->course_id, livetest::kOtherCourse);
  EXPECT_EQ(info->recordBeginTime, clock_->unixMillis());
  EXPECT_EQ(info->recordOffsetTime, 0);
  // Stored as JSON under the signed-in user's key.
  const auto json = plat::json::parse(storedInfo());
  ASSERT_TRUE(json && json->isObject());
  EXPECT_EQ((*json)["course_id"].asString(), livetest::kOtherCourse);

  // Information with no begin time is not resumed.
  stored.recordBeginTime = 0;
  r.saveCurRecordInfo(stored);
  r.beginRecord(livetest::kCourse);
  EXPECT_EQ(r.getRecordOffsetTime(), 0);
  r.saveCurRecordInfo(std::nullopt);
  EXPECT_EQ(r.getCurRecordInfo()->course_id, livetest::kCourse);
}

TEST_F(LiveRecorderTest, CreateMakesTheOwnFileEmpty) {
  LiveRecorder& r = *recorder_;
  const std::string own = r.getLiveRecorderPath();
  EXPECT_EQ(own, FileHelper::sharedInstance().getDocumentPath() + "/mirandel/Data/_live_Recorder");
  plat::FileManager::createDirectory(FileHelper::sharedInstance().getDocumentPath() + "/mirandel/Data", true);
  ASSERT_TRUE(plat::FileManager::writeAtomically(own, std::string("old")));
  r.create(std::nullopt);
  EXPECT_EQ(r.heldPath(), own);
  EXPECT_EQ(plat::FileManager::contentsOfFile(own), std::string());
  // A file cannot be made below a plain file.
  r.create(writeFile("plain", Bytes{1}) + "/x");
  EXPECT_FALSE(r.heldPath());
}

TEST_F(LiveRecorderTest, ReplayHandsRecordsOutByThePlaybackClock) {
  LiveRecorder& r = *recorder_;
  Bytes old(std::begin("BQL_100_"), std::end("BQL_100_") - 1);
  const Bytes oldRecord = timeRecord(2, 10);
  old.insert(old.end(), oldRecord.begin(), oldRecord.end());
  ASSERT_TRUE(r.open(writeFile("v100", old), 100));
  r.beginPlay();
  EXPECT_FALSE(r.next(6999));
  ASSERT_TRUE(r.next(7000));
  EXPECT_FALSE(r.next(1e9)) << "the end of the list";
  r.close();

  Bytes file = timeRecord(2, 10000);
  const Bytes end = timeRecord(8, 20000);
  const Bytes video = playVideoRecord(900000);
  file.insert(file.end(), end.begin(), end.end());
  file.insert(file.end(), video.begin(), video.end());
  ASSERT_TRUE(r.open(writeFile("v300", file), 300));
  ASSERT_EQ(r.recordSet().size(), 3u);
  EXPECT_FALSE(r.next(7000)) << "not playing";
  r.beginPlay();
  auto first = r.next(0);
  ASSERT_TRUE(first) << "a play-video record is due at once";
  EXPECT_EQ(first->type(), kLiveRecordPlayVideo);
  EXPECT_FALSE(r.next(6999));
  EXPECT_TRUE(r.next(7000));
  r.endPlay();
  EXPECT_FALSE(r.next(1e9));
  r.replayRecord();
  EXPECT_EQ(r.getCurrentPlayIndex(), 1);
  EXPECT_TRUE(r.isPlaying());
  auto again = r.next(7000);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->beginMS(), 10000);

  // A pause of the recording holds the records back.
  r.beginRecord(livetest::kCourse);
  r.pause();
  EXPECT_FALSE(r.next(1e9));
  r.resume();
  EXPECT_TRUE(r.next(1e9));

  EXPECT_FALSE(r.open(writeFile("short", Bytes(7, 'B')), 100));
  EXPECT_FALSE(r.heldPath());
  EXPECT_FALSE(r.open(plat::AppPaths::documents() + "/missing", 300));
  r.close();
  EXPECT_TRUE(r.recordSet().empty());
  EXPECT_FALSE(r.isPlaying());
}

TEST_F(LiveRecorderTest, EventFilesDownloadOneAfterAnother) {
  const std::string folder = serveFolder();
  for (int i = 1; i <= 3; ++i) {
    const Bytes one = timeRecord(2, static_cast<uint64_t>(i * 1000));
    ASSERT_TRUE(plat::FileManager::writeAtomically(folder + "/e/x_300." + std::to_string(i), one));
  }
  LiveRecorder& r = *recorder_;
  size_t recordsAtSucc = 0;
  NotificationUtil::registerNotification(
      this, [&](const plat::Notification&) { recordsAtSucc = r.recordSet().size(); },
      kNotificationDownloadFirstFileSucc);
  r.downloadRecordEventFiles("e/x_300.3");
  ASSERT_TRUE(runUntil([&] { return succ_ == 1; }));
  EXPECT_EQ(recordsAtSucc, 1u) << "posted after the first file was read";
  EXPECT_EQ(r.downloadQueue(), (std::vector<std::string>{"e/x_300.2", "e/x_300.3"}));
  const std::string url = AppServerMgr::sharedInstance().getResUrl() + "e/x_300.1";
  EXPECT_TRUE(plat::FileManager::fileExists(CacheHelper::sharedInstance().getCacheDataFilePath(url)));
  for (size_t n = 2; n <= 3; ++n) {
    clock_->advanceSeconds(3);
    ASSERT_TRUE(runUntil([&] { return r.recordSet().size() == n; })) << n;
  }
  clock_->advanceSeconds(3);
  settle();
  EXPECT_EQ(succ_, 1);
  EXPECT_EQ(err_, 0);
  EXPECT_EQ(requestsTo("/live-res/e/x_300.1").size(), 1u);
  EXPECT_EQ(requestsTo("/live-res/e/x_300.3").size(), 1u);
  std::vector<int64_t> times;
  for (const auto& record : r.recordSet()) times.push_back(record->beginMS());
  EXPECT_EQ(times, (std::vector<int64_t>{1000, 2000, 3000}));
}

TEST_F(LiveRecorderTest, MalformedOrMissingEventFilesPostAsTheyShould) {
  serveFolder();
  LiveRecorder& r = *recorder_;
  r.downloadRecordEventFiles("a.b_300.3");
  r.downloadRecordEventFiles("x_300.0");
  settle();
  EXPECT_EQ(succ_ + err_, 0);
  EXPECT_TRUE(r.downloadQueue().empty());
  EXPECT_TRUE(requestsTo("/live-res/x_300.1").empty());

  // The first file is not on the server: the chain ends there.
  r.downloadRecordEventFiles("e/none_300.2");
  ASSERT_TRUE(runUntil([&] { return err_ == 1; }));
  clock_->advanceSeconds(10);
  settle();
  EXPECT_EQ(succ_, 0);
  EXPECT_TRUE(requestsTo("/live-res/e/none_300.2").empty());
  EXPECT_TRUE(r.recordSet().empty());

  // A course that names ever so many files queues them without making
  // every name; its missing first file ends the chain as before.
  r.downloadRecordEventFiles("e/many_300.2147483647");
  ASSERT_TRUE(runUntil([&] { return err_ == 2; }));
  r.close();
  EXPECT_TRUE(r.downloadQueue().empty());
}

TEST_F(LiveRecorderTest, TheSeededEndedCourseReplaysItsTwoFiles) {
  testnet::LocalContent content;
  std::string error;
  ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
  server_.addResourceFolder(content.filesFolder());
  std::string eventFiles;
  for (const testnet::LocalCourse& course : content.courses()) {
    if (course.recordId == "300005") eventFiles = course.record["event_files"].asString();
  }
  ASSERT_EQ(eventFiles, "local/live/300005_300.2");
  LiveRecorder& r = *recorder_;
  r.downloadRecordEventFiles(eventFiles);
  ASSERT_TRUE(runUntil([&] { return succ_ == 1; }));
  const size_t first = r.recordSet().size();
  EXPECT_EQ(first, 7u);
  clock_->advanceSeconds(3);
  ASSERT_TRUE(runUntil([&] { return r.recordSet().size() > first; }));
  EXPECT_EQ(r.recordSet().size(), 39u);
  EXPECT_EQ(r.recordSet().front()->type(), kLiveRecordPlayVideo);
  EXPECT_EQ(r.recordSet().back()->type(), kLiveRecordEnd);
  EXPECT_EQ(r.recordSet().back()->beginMS(), 45000);
  // The class's chat lines come from its own teacher and a seeded student.
  std::string teacher;
  for (const testnet::LocalCourse& course : content.courses()) {
    if (course.recordId == "300005") teacher = course.teacherUid;
  }
  std::vector<std::string> senders;
  for (const auto& record : r.recordSet()) {
    if (const auto* chat = dynamic_cast<const IMMsgRecord*>(record.get())) senders.push_back(chat->sender());
  }
  EXPECT_EQ(senders, (std::vector<std::string>{teacher, "100001", teacher, teacher}));
  // While the sketchpad is open the teacher writes on the whiteboard, in
  // colours that show on its dark grey, through the board's time.
  const plat::ui::Color board = plat::ui::Color::fromBytes(0x2D, 0x31, 0x32);
  auto lightness = [](const plat::ui::Color& c) { return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue; };
  int64_t opened = -1;
  int64_t closed = -1;
  std::vector<int64_t> strokes;
  for (const auto& record : r.recordSet()) {
    if (record->type() == kLiveRecordOpenSketchpad) opened = record->beginMS();
    if (record->type() == kLiveRecordCloseSketchpad) closed = record->beginMS();
    if (record->type() != kLiveRecordWhiteBoard) continue;
    const uint8_t* frame = record->getCustomData();
    const auto msg = ParseRoomMsg(frame + RoomMsgHeaderSize(), record->getCustomDataLen() - RoomMsgHeaderSize());
    ASSERT_TRUE(msg);
    const auto* stroke = dynamic_cast<const ActionPencil*>(msg->getAction());
    ASSERT_NE(stroke, nullptr);
    const auto colour = WBColorForIndex(stroke->colorIndex);
    ASSERT_TRUE(colour);
    EXPECT_GT(lightness(*colour) - lightness(board), 0.5) << "stroke " << stroke->id() << " shows";
    EXPECT_GT(stroke->count(), 1);
    strokes.push_back(record->beginMS());
  }
  ASSERT_GE(opened, 0);
  ASSERT_GT(closed, opened);
  ASSERT_FALSE(strokes.empty());
  EXPECT_GT(strokes.front(), opened);
  EXPECT_LT(strokes.back(), closed);
  // The open board never stands unchanged for long (the pause of 4 s
  // included).
  std::vector<int64_t> marks = {opened};
  marks.insert(marks.end(), strokes.begin(), strokes.end());
  marks.push_back(closed);
  int64_t longest = 0;
  for (size_t i = 1; i < marks.size(); ++i) longest = std::max(longest, marks[i] - marks[i - 1]);
  EXPECT_LT(longest, 11000) << "a board left standing as it was";
}

}  // namespace liverecordertest
