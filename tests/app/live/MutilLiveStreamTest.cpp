// The teacher's room's stream push, cloud recording, reports, event
// recording and chat room on the manual clock, with the bridge's and the
// group's answers given by the test (a recording link in place of the IM
// kit's) and the local server's live services: the push refused while
// one is under way, its retries and single notice, the course start after
// the push, the minute reports and their 503, the recording clock and its
// pause, the first records of a recording, the upload queue, the group
// found or created with its recovery, and the room messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core/DeviceMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/live/BaseRecord.h"
#include "app/live/IMMsgRecord.h"
#include "app/live/LiveCommonChatView.h"
#include "app/live/LiveModel.h"
#include "app/live/LiveMsgObj.h"
#include "app/live/LiveRecorder.h"
#include "app/live/LiveRoomLink.h"
#include "app/live/LiveSuperStudentListView.h"
#include "app/live/LiveSystemMsgModel.h"
#include "app/live/LiveViewBox.h"
#include "app/live/MutilLiveViewController.h"
#include "app/ui/BQCustomAlertView.h"
#include "platform/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "tests/app/live/LiveTestSupport.h"

namespace mutillivestreamtest {

// The kit's side as the test answers it: every request is kept with its
// answer blocks; `answerPushes` answers each push at once on the next turn.
class ScriptedLink : public LiveRoomLink {
 public:
  // One push request as the room made it. Both answer blocks are kept, so a test can answer it
  // later, or even twice.
  struct Push {
    AVStreamInfo stream;
    AVStreamerSucc ok;
    Fail fail;
  };
  // The failure is posted to the main loop instead of being called here, so the caller's push()
  // has returned before its failure handler runs. The block is copied because the stored one stays
  // in `pushes` for the test.
  void streamerStart(const OMAVRoomInfo&, const AVStreamInfo& stream, AVStreamerSucc ok, Fail fail) override {
    pushes.push_back({stream, std::move(ok), std::move(fail)});
    if (failEveryPush) {
      auto f = pushes.back().fail;
      plat::MainLoop::main().post([f] { f(1004, "refused"); });
    }
  }
  // Answers at once on the caller's stack. The channel list of each stop is kept, so the size of
  // `stops` tells how many stops were asked for.
  void streamerStop(const OMAVRoomInfo&, const std::vector<uint64_t>& channels, Succ ok, Fail) override {
    stops.push_back(channels);
    if (ok) ok();
  }
  // Gives no answer by itself. The newest request's blocks replace the ones before, and the test
  // calls recordOk or recordFail when the recording should start or fail.
  void recorderStart(const OMAVRoomInfo&, const AVRecordInfo& record, Succ ok, Fail fail) override {
    records.push_back(record);
    recordOk = std::move(ok);
    recordFail = std::move(fail);
  }
  // Counts the stop and calls neither block, so a room that stops its recording gets no answer
  // here.
  void recorderStop(const OMAVRoomInfo&, AVRecorderStopSucc, Fail) override { ++recordStops; }
  // Answers inside the call, so a lookup and the join or creation that follows it can finish
  // without another turn of the loop. The found case hands over an empty list.
  void getGroupInfo(const std::string& groupId, GroupsSucc ok, Fail fail) override {
    lookups.push_back(groupId);
    if (groupFound) {
      ok({});
    } else {
      fail(10010, "no such group");
    }
  }
  // Each creation uses up the front code of `createCodes` as its failure; once the list is empty,
  // creation succeeds. With {6013} the first call fails and the second returns "@TGS#live" plus
  // the name.
  void createChatRoomGroup(const std::string& name, CreateSucc ok, Fail fail) override {
    creations.push_back(name);
    if (!createCodes.empty()) {
      const int code = createCodes.front();
      // The code is taken off before fail() runs, because the failure handler may ask for a new
      // creation inside that call and must then meet the next code, not the same one.
      createCodes.erase(createCodes.begin());
      fail(code, "refused");
      return;
    }
    ok("@TGS#live" + name);
  }
  void joinGroup(const std::string& groupId, const std::string&, Succ ok, Fail) override {
    joins.push_back(groupId);
    if (ok) ok();
  }
  // Keeps user id and signature as one string with a space between them; a test cuts at the first
  // space to get the id back.
  void imLogin(const std::string& uid, const std::string& sig, Succ ok, Fail) override {
    logins.push_back(uid + " " + sig);
    if (ok) ok();
  }
  // Answers the push at `index` with a single play address. at() throws for an index that was not
  // requested, so a missing push fails the test instead of reading past the end. Calling it runs
  // the room's success handler on this stack.
  void answerPush(size_t index, const std::string& url, uint64_t channel = 77) {
    AVStreamerResp resp;
    AVLiveUrl u;
    u.type = 1;
    u.playUrl = url;
    u.rateType = 2;
    resp.urls.push_back(u);
    resp.channelID = channel;
    pushes.at(index).ok(resp);
  }

  bool failEveryPush = false;
  bool groupFound = true;
  // Failure codes for the coming creations, first one first; empty means that creation succeeds.
  std::vector<int> createCodes;
  std::vector<Push> pushes;
  std::vector<std::vector<uint64_t>> stops;
  std::vector<AVRecordInfo> records;
  // Blocks of the latest recorderStart. Tests set recordOk to null between two rooms, so that a
  // non-null block proves the new room has asked.
  Succ recordOk;
  Fail recordFail;
  int recordStops = 0;
  std::vector<std::string> lookups;
  std::vector<std::string> creations;
  std::vector<std::string> joins;
  std::vector<std::string> logins;
};

// The recorder as it is, with the types it was handed kept in order (and
// the room-message types of the chat records).
class WatchedRecorder : public LiveRecorder {
 public:
  // Notes the type and then hands everything on unchanged, so the real recorder still builds its
  // data. For a chat record the first four bytes of the data are the message type; memcpy reads
  // them without needing an aligned pointer, and shorter data is left out of `chatTypes`.
  std::shared_ptr<BaseRecord> append(uint64_t type, int64_t time, const uint8_t* data, int64_t datalen) override {
    types.push_back(type);
    if (type == kLiveRecordChat && data && datalen >= 4) {
      int32_t ct = 0;
      std::memcpy(&ct, data, 4);
      chatTypes.push_back(ct);
    }
    return LiveRecorder::append(type, time, data, datalen);
  }
  size_t countOf(uint64_t type) const { return static_cast<size_t>(std::count(types.begin(), types.end(), type)); }
  std::vector<uint64_t> types;
  std::vector<int32_t> chatTypes;
};

// The room without its AV context: the push, recording and chat are
// driven by the test.
class QuietRoom : public MutilLiveViewController {
 public:
  // Empty on purpose: with no context started, a push or a recording begins when the test calls
  // push() or recVideo().
  void startContext() override {}
};

// Holds the scripted link and the watched recorder as members and hands their addresses to the
// shared accessors, so they must be registered before a room is made and unregistered before the
// fixture goes.
class MutilLiveStreamTest : public livetest::LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
    LiveRoomLink::setSharedForTesting(&link_);
    LiveRecorder::setSharedInstanceForTesting(&recorder_);
    // The recorder remembers which course it records, so it is emptied here to make each test's
    // first recording a fresh one.
    recorder_.clearRecordInfo();
    // With FLV on, the course starts 1 s after the push answer; with it off, after 15 s. The
    // parameterised test below sets its own value over this one.
    DeviceMgr::sharedInstance().setIsUseFlv(true);
    plat::ui::Toast::resetForTesting();
    // Gives the sensitive word request an answer with two empty lists, so that no word of a test
    // message can match.
    server_.setAnswer("/liveapi/im/sensitiveWord/v2/getList",
                      testnet::Answer::envelope(0, "", plat::json::parse(R"({"cn": [], "en": []})").value()));
    root_ = std::make_shared<BaseViewController>();
    nav_ = plat::ui::NavigationController::withRootViewController(root_);
    window_->setRootViewController(nav_);
    window_->layoutIfNeeded();
  }
  void TearDown() override {
    for (const auto& v : window_->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<BQCustomAlertView>(v)) alert->close(false);
    }
    // The room is closed while link and recorder are still registered, since closing may stop the
    // push and the recording. The settle and the extra second let answers and delayed work run out
    // before the room is released.
    if (room_) room_->closeVc();
    settle();
    pass(1);
    room_.reset();
    // The shared accessors hold plain pointers to members of this fixture, so they are reset
    // before those members are destroyed.
    LiveRecorder::setSharedInstanceForTesting(nullptr);
    LiveRoomLink::setSharedForTesting(nullptr);
    // The device manager is one object for the whole process; a flag left set here would change
    // the start delay or the event upload of the next test.
    DeviceMgr::sharedInstance().setIsUseFlv(false);
    DeviceMgr::sharedInstance().setIsCollectEvent(false);
    DeviceMgr::sharedInstance().setIsBusy(false);
    DeviceMgr::sharedInstance().setIsLiveing(false);
    LiveTest::TearDown();
  }
  // A course not yet live, with one super student, 100001. An empty `imRoom` gives a course that
  // has no chat group, which sends the room down the creation path.
  std::shared_ptr<LiveModel> course(const std::string& imRoom = "@TGS#live300001") {
    Json::Value dic(Json::objectValue);
    dic["course_id"] = livetest::kCourse;
    dic["course_title"] = "Small talk that works";
    dic["teacher_uid"] = moneytest::kTeacherUid;
    dic["live_status"] = 0;
    dic["nickname"] = "Dan";
    dic["im_room_id"] = imRoom;
    dic["onlineSuperstudentList"] = plat::json::parse(R"(["100001"])").value();
    return LiveModel::modelWithDictionary(dic);
  }
  // Makes the room and pushes it without animation; a null model means the default course. The
  // model has to be set before the push, because showing the room starts the group lookup. The 0.1
  // s lets its first posted work run.
  void open(std::shared_ptr<LiveModel> model = nullptr) {
    room_ = std::make_shared<QuietRoom>();
    room_->setLiveinfo(model ? model : course());
    nav_->pushViewController(room_, false);
    pass(0.1);
  }
  size_t countOf(const std::string& api) const { return requestsTo("/liveapi/" + api).size(); }
  // Looks for `text` as a part of any report sent since the test began, so an old report also
  // counts. A test that needs new ones must remember the count beforehand.
  bool reported(const std::string& text) const {
    for (const auto& r : requestsTo("/liveapi/base/bug/gather")) {
      if (r.field("text").value_or("").find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Counts notice rows whose content equals `text` exactly. Rows without a notice are passed over,
  // and a room without a chat view gives 0.
  size_t rowsWith(const std::string& text) const {
    size_t n = 0;
    if (!room_->commonChatView()) return 0;
    for (const auto& row : room_->commonChatView()->rows()) {
      const LiveSystemMsgModel* notice = row.notice();
      if (notice && notice->content == text) ++n;
    }
    return n;
  }

  ScriptedLink link_;
  WatchedRecorder recorder_;
  std::shared_ptr<BaseViewController> root_;
  std::shared_ptr<plat::ui::NavigationController> nav_;
  std::shared_ptr<QuietRoom> room_;
};

// The first push stays unanswered, which keeps the room in its pushing state and makes the second
// one a duplicate. The answer clears that state, stores address and channel, and lets a third push
// through.
TEST_F(MutilLiveStreamTest, ASecondPushWhileOneIsUnderWaySendsNothingAndIsReported) {
  open();
  room_->push(6);
  ASSERT_EQ(link_.pushes.size(), 1u);
  EXPECT_EQ(link_.pushes[0].stream.encodeType, 6);
  ASSERT_TRUE(link_.pushes[0].stream.channelInfo);
  EXPECT_EQ(link_.pushes[0].stream.channelInfo->channelName, "Small talk that works");
  EXPECT_EQ(link_.pushes[0].stream.channelInfo->channelDescribe, "Small talk that works");
  room_->push(6);
  EXPECT_EQ(link_.pushes.size(), 1u);
  ASSERT_TRUE(runUntil([&] { return reported("正在推流中...... 不能重复推流"); }));
  link_.answerPush(0, "rtmp://127.0.0.1/live/300001");
  EXPECT_FALSE(room_->isStartPush);
  EXPECT_EQ(room_->liveinfo()->live_url, "rtmp://127.0.0.1/live/300001");
  EXPECT_EQ(room_->channelID(), 77u);
  room_->push(6);
  EXPECT_EQ(link_.pushes.size(), 2u);
}

TEST_F(MutilLiveStreamTest, TenFailedPushesGiveTenAttemptsFiveSecondsApartAndOneNotice) {
  open();
  ASSERT_TRUE(room_->commonChatView());
  link_.failEveryPush = true;
  room_->push(6);
  // Lets the posted failure run, which counts the error and starts the wait for the next attempt.
  pass(0.01);
  EXPECT_EQ(room_->pushErrorNum(), 1);
  // Each round moves the clock 5.01 s, looking once before and once after the 5 s mark. The extra
  // hundredths add up but stay small enough: the last early look comes 0.01 + 8 * 5.01 + 4.9 =
  // 44.99 s after the first push, still before a tenth attempt at 45 s.
  for (size_t attempt = 2; attempt <= 10; ++attempt) {
    pass(4.9);
    EXPECT_EQ(link_.pushes.size(), attempt - 1) << "not before 5 s";
    pass(0.11);
    EXPECT_EQ(link_.pushes.size(), attempt);
  }
  EXPECT_EQ(room_->pushErrorNum(), 10);
  for (const auto& p : link_.pushes) EXPECT_EQ(p.stream.encodeType, 6);
  const std::string notice = LangUtil::langForKey("tesk_push_failed", "demvo");
  // Makes sure the text was really found in the language table. If the lookup gave back the key,
  // the row count below would compare against the wrong string.
  EXPECT_NE(notice, "tesk_push_failed");
  EXPECT_EQ(rowsWith(notice), 1u);
  EXPECT_TRUE(room_->liveinfo()->live_url.empty());
  EXPECT_EQ(countOf("multilive/course/start"), 0u);
}

TEST_F(MutilLiveStreamTest, AnAnswerWithoutAPlayAddressIsAFailedPush) {
  open();
  room_->push(6);
  AVStreamerResp empty;
  // A success answer that carries no address must take the failure path: the pushing state ends,
  // the error is counted and the retry timer is set.
  link_.pushes[0].ok(empty);
  EXPECT_FALSE(room_->isStartPush);
  EXPECT_EQ(room_->pushErrorNum(), 1);
  EXPECT_TRUE(room_->hasRePushTimer());
  // The same block is called once more, this time with no response at all. The error count goes to
  // 2, yet the 5 s that follow bring one new push, so two failures do not leave two timers
  // running.
  link_.pushes[0].ok(std::nullopt);
  EXPECT_EQ(room_->pushErrorNum(), 2);
  pass(5.01);
  EXPECT_EQ(link_.pushes.size(), 2u);
  settle();
  EXPECT_EQ(countOf("multilive/course/start"), 0u);
}

// `delay` is the time in seconds from the push answer to the course start request for that FLV
// setting.
struct StartCase {
  bool flv;
  double delay;
};

// Joins the fixture with the parameter interface, so the same test body runs once for each
// StartCase.
class MutilLiveStartTest : public MutilLiveStreamTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MutilLiveStartTest, TheCourseStartsAfterThePushWithTheFirstUrlAndTheReportGoesFirst) {
  DeviceMgr::sharedInstance().setIsUseFlv(GetParam().flv);
  open();
  room_->push(6);
  link_.answerPush(0, "rtmp://127.0.0.1/live/300001", 4242);
  ASSERT_TRUE(runUntil([&] { return countOf("multilive/course/report") == 1; }));
  EXPECT_EQ(requestsTo("/liveapi/multilive/course/report")[0].field("course_id").value_or(""), livetest::kCourse);
  // Stops 0.1 s short of the delay and settles, so a start request sent too early would already
  // have reached the server. The next 0.15 s cross the mark: 0.9 s then 1.05 s with FLV, 14.9 s
  // then 15.05 s without.
  pass(GetParam().delay - 0.1);
  settle();
  EXPECT_EQ(countOf("multilive/course/start"), 0u);
  pass(0.15);
  ASSERT_TRUE(runUntil([&] { return countOf("multilive/course/start") == 1; }));
  const auto start = requestsTo("/liveapi/multilive/course/start")[0];
  EXPECT_EQ(start.field("live_url").value_or(""), "rtmp://127.0.0.1/live/300001");
  EXPECT_EQ(start.field("im_room_id").value_or(""), "@TGS#live300001");
  // The extended address field is a JSON array sent as text, with one entry for each address in
  // the push answer; here that is the one from answerPush.
  const auto ext = plat::json::parse(start.field("live_url_ext").value_or(""));
  ASSERT_TRUE(ext);
  ASSERT_EQ(ext->size(), 1u);
  EXPECT_EQ((*ext)[0]["playUrl"].asString(), "rtmp://127.0.0.1/live/300001");
  EXPECT_EQ((*ext)[0]["rateType"].asInt(), 2);
  // Then a report every 60 s.
  pass(60 - GetParam().delay);
  // The delay cancels out of the sum: delay - 0.1 + 0.15 + 60 - delay = 60.05 s since the push
  // answer. The minute therefore counts from the first report and not from the course start.
  ASSERT_TRUE(runUntil([&] { return countOf("multilive/course/report") == 2; }));
  pass(60);
  ASSERT_TRUE(runUntil([&] { return countOf("multilive/course/report") == 3; }));
}

INSTANTIATE_TEST_SUITE_P(Delays, MutilLiveStartTest,
                         ::testing::Values(StartCase{true, 1.0}, StartCase{false, 15.0}));

TEST_F(MutilLiveStreamTest, AReportAnswered503EndsTheClassHalfASecondLaterButNotOnceTheEndBegan) {
  server_.setAnswer("/liveapi/multilive/course/report",
                    testnet::Answer::envelope(503, "ended", Json::Value(Json::objectValue)));
  open();
  room_->courseReport();
  ASSERT_TRUE(runUntil([&] { return reported("后端返回503"); }));
  // The end waits half a second after the 503, so right after the report the room must still be
  // open.
  EXPECT_FALSE(room_->isShowLiveEnd());
  pass(0.5);
  EXPECT_TRUE(room_->isShowLiveEnd());
  const size_t stops = link_.stops.size();
  // Remembers how many reports there were, because the first 503 report stays in the server's list
  // and would otherwise be found again. The loop below starts at this index.
  const size_t before = requestsTo("/liveapi/base/bug/gather").size();
  // With the end already begun, the second 503 must change nothing: the request still goes out,
  // but no further stop and no further 503 report may follow.
  room_->courseReport();
  ASSERT_TRUE(runUntil([&] { return countOf("multilive/course/report") == 2; }));
  pass(1);
  settle();
  EXPECT_EQ(link_.stops.size(), stops) << "no second end";
  size_t reports503 = 0;
  const auto all = requestsTo("/liveapi/base/bug/gather");
  for (size_t i = before; i < all.size(); ++i) {
    if (all[i].field("text").value_or("").find("后端返回503") != std::string::npos) ++reports503;
  }
  EXPECT_EQ(reports503, 0u);
}

TEST_F(MutilLiveStreamTest, TheRecordingClockStandsStillWhilePausedAndGoesOnFromWhereItStood) {
  open();
  room_->recVideo();
  ASSERT_EQ(link_.records.size(), 1u);
  EXPECT_EQ(link_.records[0].fileName.value_or(""), livetest::kCourse);
  EXPECT_EQ(link_.records[0].tags, std::vector<std::string>{"tags"});
  EXPECT_EQ(link_.records[0].classId, 1u);
  // The clock starts with this success answer and not with the request, so the offsets below are
  // measured from here.
  link_.recordOk();
  EXPECT_TRUE(room_->isStartReco);
  // A call while recording is ignored; a second request would start another recording of the same
  // course.
  room_->recVideo();
  EXPECT_EQ(link_.records.size(), 1u) << "once it records";
  // The extra 0.01 s makes sure the tick at 2 s has run. The offset is in milliseconds, and the
  // room, the recorder and the label must all agree on it.
  pass(2.01);
  EXPECT_EQ(room_->recordOffsetTime(), 2000);
  EXPECT_EQ(recorder_.getRecordOffsetTime(), 2000);
  ASSERT_TRUE(room_->labTime());
  EXPECT_EQ(room_->labTime()->text(), "00:00:02");
  NotificationUtil::postNotification(plat::ui::kApplicationDidEnterBackgroundNotification);
  pass(10);
  EXPECT_EQ(room_->recordOffsetTime(), 2000);
  // Coming back takes both notices, in the order the system sends them: first entering the
  // foreground, then becoming active.
  NotificationUtil::postNotification(plat::ui::kApplicationWillEnterForegroundNotification);
  NotificationUtil::postNotification(plat::ui::kApplicationDidBecomeActiveNotification);
  pass(1.01);
  // The 2000 ms from before the pause plus about one second more. Had the 10 s in the background
  // been counted, the value would be near 13000, far over the upper bound.
  EXPECT_GE(room_->recordOffsetTime(), 3000);
  EXPECT_LE(room_->recordOffsetTime(), 3200);
}

TEST_F(MutilLiveStreamTest, ARecordingFailureIsRetriedAfterFiveSeconds) {
  open();
  room_->recVideo();
  // The failure is given by hand, so the 5 s wait starts at a known moment; the two looks at 4.9 s
  // and 5.01 s then close in on the retry.
  link_.recordFail(1004, "busy");
  ASSERT_TRUE(runUntil([&] { return reported("录制失败: code 1004"); }));
  pass(4.9);
  EXPECT_EQ(link_.records.size(), 1u);
  pass(0.11);
  EXPECT_EQ(link_.records.size(), 2u);
}

TEST_F(MutilLiveStreamTest, ANewScreenOfTheSameCourseAppendsAClearFrameAndNoVideoStart) {
  open();
  room_->recVideo();
  link_.recordOk();
  EXPECT_EQ(recorder_.countOf(kLiveRecordPlayVideo), 1u);
  EXPECT_EQ(recorder_.countOf(kLiveRecordWhiteBoard), 0u);
  room_->closeVc();
  pass(1);
  room_.reset();
  // Clears the list of seen types but not the recorder itself. The recorder still knows the
  // course, and that is why the second room continues the recording instead of starting a new
  // video.
  recorder_.types.clear();
  link_.recordOk = nullptr;
  open();
  room_->recVideo();
  ASSERT_TRUE(link_.recordOk);
  link_.recordOk();
  EXPECT_EQ(recorder_.countOf(kLiveRecordPlayVideo), 0u);
  EXPECT_EQ(recorder_.countOf(kLiveRecordWhiteBoard), 1u);
}

// The recording of the same course starts again after a trip to the
// background: within 20 s it goes on with a whiteboard clear frame, after a
// longer pause it appends nothing; neither is a new video start. The
// background time is kept in whole seconds, so 19 s is the last pause that
// stays within 20 s whatever the fraction of the second it began in.
TEST_F(MutilLiveStreamTest, ARecordingResumedWithinTwentySecondsAppendsAClearFrameALaterOneNothing) {
  // `away` is the time in the background in seconds, `clears` the number of whiteboard records
  // expected afterwards.
  struct Case {
    double away;
    size_t clears;
  };
  for (const Case& c : {Case{19, 1}, Case{21, 0}}) {
    SCOPED_TRACE(c.away);
    // Without this the second round would find the course of the first one in the recorder, and
    // its start would give no video start record.
    recorder_.clearRecordInfo();
    open();
    room_->recVideo();
    ASSERT_TRUE(link_.recordOk);
    link_.recordOk();
    EXPECT_EQ(recorder_.countOf(kLiveRecordPlayVideo), 1u);
    NotificationUtil::postNotification(plat::ui::kApplicationDidEnterBackgroundNotification);
    ASSERT_GT(room_->enterBackgroupTime(), 0);
    pass(c.away);
    // Emptied after the pause, so that the counts below hold just what startRecEvent() appends.
    recorder_.types.clear();
    // The room made again records the same course anew.
    room_->startRecEvent();
    EXPECT_EQ(recorder_.countOf(kLiveRecordWhiteBoard), c.clears);
    EXPECT_EQ(recorder_.countOf(kLiveRecordPlayVideo), 0u);
    room_->closeVc();
    pass(1);
    room_.reset();
    link_.recordOk = nullptr;
    recorder_.types.clear();
  }
}

TEST_F(MutilLiveStreamTest, AFailedUploadGoesAgainJoinedWithTheNextAndASuccessRemovesWhatWasSent) {
  // Turns the collecting of events on; it is off by default in this fixture and switched off again
  // in TearDown.
  DeviceMgr::sharedInstance().setIsCollectEvent(true);
  open();
  recorder_.beginRecord(livetest::kCourse);
  server_.setAnswer("/liveapi/multilive/playback/uploadPlayEvent",
                    testnet::Answer::envelope(1, "busy", Json::Value(Json::objectValue)));
  recorder_.append(kLiveRecordOpenSketchpad, 0, nullptr, 0);
  // Copied before the upload begins, to be compared with the bytes that arrive in the end.
  const std::vector<uint8_t> first = recorder_.getCurrentFileData().value();
  room_->reportRecordEvnet();
  EXPECT_TRUE(room_->isLockUpload());
  // While one is under way the recorder keeps its new block.
  recorder_.append(kLiveRecordCloseSketchpad, 0, nullptr, 0);
  room_->reportRecordEvnet();
  // The block being sent stays in the queue until the server accepts it. The second call finds the
  // upload locked and adds nothing, so the size remains 1 and the new record waits in the
  // recorder.
  EXPECT_EQ(room_->uploadQueueSize(), 1u);
  ASSERT_TRUE(runUntil([&] { return !room_->isLockUpload(); }));
  EXPECT_EQ(room_->uploadQueueSize(), 1u);
  ASSERT_TRUE(runUntil([&] { return reported("上传回放记录出错"); }));
  const std::vector<uint8_t> second = recorder_.getCurrentFileData().value();
  server_.setAnswer("/liveapi/multilive/playback/uploadPlayEvent",
                    testnet::Answer::envelope(0, "", Json::Value(Json::objectValue)));
  room_->reportRecordEvnet();
  // Now the failed block and the new one are both queued, and they leave as one request. Success
  // empties the queue; a failure would have kept both.
  EXPECT_EQ(room_->uploadQueueSize(), 2u);
  ASSERT_TRUE(runUntil([&] { return !room_->isLockUpload(); }));
  EXPECT_EQ(room_->uploadQueueSize(), 0u);
  const auto uploads = requestsTo("/liveapi/multilive/playback/uploadPlayEvent");
  ASSERT_EQ(uploads.size(), 2u);
  std::vector<uint8_t> joined = first;
  joined.insert(joined.end(), second.begin(), second.end());
  // The length covers the joined bytes, old block first. The order matters, because the records
  // must reach the server in the order they were made.
  EXPECT_EQ(uploads[1].field("data_len").value_or(""), std::to_string(joined.size()));
  EXPECT_EQ(uploads[1].field("data_version").value_or(""), "_300");
  ASSERT_EQ(uploads[1].files.size(), 1u);
  EXPECT_EQ(std::vector<uint8_t>(uploads[1].files[0].data.begin(), uploads[1].files[0].data.end()), joined);
}

TEST_F(MutilLiveStreamTest, AFailedLookupCreatesAGroupNamedAfterTheCourse) {
  // The link answers lookup, failure and creation inside the call, so the new group is already in
  // the model and in the chat view when open() returns.
  link_.groupFound = false;
  open();
  EXPECT_EQ(link_.lookups, std::vector<std::string>{"@TGS#live300001"});
  EXPECT_EQ(link_.creations, std::vector<std::string>{livetest::kCourse});
  EXPECT_EQ(room_->liveinfo()->im_room_id, std::string("@TGS#live") + livetest::kCourse);
  ASSERT_TRUE(room_->commonChatView());
  EXPECT_EQ(room_->commonChatView()->getIMGroupID(), room_->liveinfo()->im_room_id);
}

TEST_F(MutilLiveStreamTest, ACourseWithoutGroupCreatesOneAndSignInNeededSignsInAgainFirst) {
  // One refusal that asks for a sign-in, then success: creation, login, second creation. An empty
  // group id must skip the lookup, as there is nothing to look for.
  link_.createCodes = {6013};
  open(course(""));
  EXPECT_TRUE(link_.lookups.empty());
  ASSERT_TRUE(runUntil([&] { return link_.creations.size() == 2; }));
  ASSERT_EQ(link_.logins.size(), 1u);
  EXPECT_EQ(link_.logins[0].substr(0, link_.logins[0].find(' ')), moneytest::kTeacherUid);
  EXPECT_TRUE(room_->commonChatView());
  EXPECT_TRUE(reported("Auto Login Failed: code=6013"));
}

TEST_F(MutilLiveStreamTest, NoNetworkRetriesTheCreationEveryFiveSecondsAndOtherCodesStop) {
  // Two refusals for lack of network are each tried again 5 s later. 7001 is not a code that is
  // retried, so 20 s more bring no fourth creation and the chat view is not made.
  link_.createCodes = {6012, 6012, 7001};
  open(course(""));
  EXPECT_EQ(link_.creations.size(), 1u);
  pass(5.01);
  EXPECT_EQ(link_.creations.size(), 2u);
  pass(5.01);
  EXPECT_EQ(link_.creations.size(), 3u);
  pass(20);
  EXPECT_EQ(link_.creations.size(), 3u);
  EXPECT_FALSE(room_->commonChatView());
}

TEST_F(MutilLiveStreamTest, MemberMessagesKeepTheCountAndTheSuperStudentRow) {
  open();
  ASSERT_TRUE(room_->superList());
  EXPECT_EQ(*room_->superList()->dataList(), std::vector<std::string>{"100001"});
  struct Case {
    int64_t type;
    std::string text;
    int64_t count;
    std::vector<std::string> row;
  };
  // The cases build on each other, so their order matters. A super student who joins goes to the
  // front of the row, one who leaves is taken out, and an ordinary member changes just the count.
  // Text that can't be read sets the count to 0 and leaves the row alone.
  const std::vector<Case> cases = {
      {kLiveMsgMemberCount, "12", 12, {"100001"}},
      {kLiveMsgMemberChange, R"({"change_type":1,"total_number":13,"uid":"100002","is_superstudent":true})", 13,
       {"100002", "100001"}},
      {kLiveMsgMemberChange, R"({"change_type":1,"total_number":14,"uid":"100003","is_superstudent":false})", 14,
       {"100002", "100001"}},
      {kLiveMsgMemberChange, R"({"change_type":2,"total_number":13,"uid":"100001","is_superstudent":true})", 13,
       {"100002"}},
      {kLiveMsgMemberCount, "not a number", 0, {"100002"}},
      {kLiveMsgMemberChange, "{broken", 0, {"100002"}},
  };
  for (const Case& c : cases) {
    room_->handleRoomMsg(LiveMsgObj(c.type, c.text, std::string("100009")));
    EXPECT_EQ(room_->currentGroupMemberNum(), c.count) << c.text;
    EXPECT_EQ(*room_->superList()->dataList(), c.row) << c.text;
  }
  EXPECT_NE(room_->btnLookNumber()->titleForState(plat::ui::kControlStateNormal).value_or("").find("0 "), std::string::npos);
  // A became-a-super-student line adds its sender to the row and goes into
  // the recording as a chat record.
  LiveSystemMsgModel line;
  line.msgType = kLiveSysNamed;
  line.msgTextType = kLiveSysTextSuperBecome;
  recorder_.chatTypes.clear();
  // The sender of the message, 100004, is the one who enters the row; the line itself names
  // nobody.
  room_->handleRoomMsg(LiveMsgObj(kLiveMsgSystem, line.getJsonStr(), std::string("100004")));
  EXPECT_EQ(room_->superList()->dataList()->front(), "100004");
  EXPECT_EQ(recorder_.chatTypes, std::vector<int32_t>{14});
}

TEST_F(MutilLiveStreamTest, FortyPraisesShowOnePerTickWhileTheBoxHoldsTwentySevenViewsOrFewer) {
  open();
  // The room's delayed overlays (the video menu among them) land first.
  pass(1);
  auto box = room_->viewBox();
  std::vector<std::shared_ptr<plat::ui::View>> fillers;
  // Fills the box to 28 views, one more than the number at which praises are still drawn. The
  // fillers are kept in a list so they can be taken out again one by one.
  while (box->subviews().size() < 28) {
    fillers.push_back(std::make_shared<plat::ui::View>(plat::ui::Rect(0, 0, 1, 1)));
    box->addSubview(fillers.back());
  }
  for (int i = 0; i < 40; ++i) room_->handleRoomMsg(LiveMsgObj(kLiveMsgPraise, std::string(), std::string("100001")));
  EXPECT_EQ(room_->pariseNum(), 40);
  pass(1);
  EXPECT_EQ(room_->pariseNum(), 40) << "28 views: the praises wait";
  fillers.back()->removeFromSuperview();
  fillers.pop_back();
  const size_t base = box->subviews().size();
  ASSERT_LE(base, 27u);
  // At 27 views the next 0.2 s tick takes one praise, 40 to 39, and draws it. The tick looks at
  // the number of views each time, so no new message is needed to get going again.
  pass(0.21);
  EXPECT_EQ(room_->pariseNum(), 39);
  EXPECT_GE(box->subviews().size(), base + 1) << "one praise drawn";
  // Hidden overlays use the praises up without drawing them.
  for (auto& filler : fillers) filler->removeFromSuperview();
  room_->setIsClearScreem(true);
  const size_t drawn = box->subviews().size();
  // Five ticks of 0.2 s use up five praises, 39 to 34, while the view count must not grow.
  pass(0.2 * 5 + 0.01);
  EXPECT_EQ(room_->pariseNum(), 34);
  EXPECT_LE(box->subviews().size(), drawn);
}

TEST_F(MutilLiveStreamTest, TheRoomMessagesGoToTheChatAtTheirMoments) {
  open();
  ASSERT_TRUE(room_->commonChatView());
  recorder_.chatTypes.clear();
  NotificationUtil::postNotification(plat::ui::kApplicationDidEnterBackgroundNotification);
  // Going to the background leaves two records of type 11, while the kill notice below leaves one.
  // The list is emptied between the steps so that each moment is checked alone.
  EXPECT_EQ(recorder_.chatTypes, (std::vector<int32_t>{11, 11}));
  recorder_.chatTypes.clear();
  NotificationUtil::postNotification("APP_WILL_KILL");
  EXPECT_EQ(recorder_.chatTypes, std::vector<int32_t>{11});
  recorder_.chatTypes.clear();
  room_->sendRestartIMMessage();
  EXPECT_EQ(recorder_.chatTypes, (std::vector<int32_t>{5, 0}));
  recorder_.chatTypes.clear();
  NotificationUtil::postNotification(kNotificationSilenced, plat::NotificationObject::make(std::string("100001")));
  EXPECT_EQ(recorder_.chatTypes, std::vector<int32_t>{14});
}

TEST_F(MutilLiveStreamTest, NothingIsSentBeforeTheChatExists) {
  // A refusal that is not retried leaves the room without a chat view for the whole test. The
  // background notice, which otherwise gives two chat records, must then append none.
  link_.createCodes = {7001};
  open(course(""));
  ASSERT_FALSE(room_->commonChatView());
  recorder_.chatTypes.clear();
  NotificationUtil::postNotification(plat::ui::kApplicationDidEnterBackgroundNotification);
  EXPECT_TRUE(recorder_.chatTypes.empty());
}

}  // namespace mutillivestreamtest
