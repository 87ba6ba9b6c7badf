// The live-class manager against the loopback application server with the
// local live courses: what each request sends, the reply styles, the
// notifications around start, stop and subscribe, rewards and the wallet,
// the viewers in a room and their comings and goings, the event upload,
// the stream-address table and the video-key list.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/account/LoginMgr.h"
#include "app/core/AppServerMgr.h"
#include "app/core/CacheHelper.h"
#include "app/core/FileHelper.h"
#include "app/core/NotificationUtil.h"
#include "app/live/LiveMgr.h"
#include "app/live/LiveModel.h"
#include "app/money/MoneyMgr.h"
#include "platform/Json.h"
#include "platform/ui/Toast.h"
#include "tests/app/live/LiveTestSupport.h"

namespace livemgrtest {

using livetest::kCourse;
using livetest::LiveTest;

class LiveMgrTest : public LiveTest {
 public:
  LiveMgr& mgr() { return LiveMgr::sharedInstance(); }
  LiveMgr::JsonBlock hearJson(const std::string& tag) {
    return [this, tag](const Json::Value& value) {
      heard_.push_back(tag + ":" + plat::json::write(value, plat::json::Style::kCompact));
    };
  }
  LiveMgr::TextBlock hearText(const std::string& tag) {
    return [this, tag](const std::string& text) { heard_.push_back(tag + ":" + text); };
  }

 protected:
  // What reached the blocks of one request, in order.
  std::vector<std::string> heard_;
};

TEST_F(LiveMgrTest, TheListWhileSignedOutSendsNothingAndCallsNoBlock) {
  LoginMgr::sharedInstance().logout();
  bool called = false;
  const auto handle = mgr().liveListWithStatus(
      0, "0", 20, [&](const LiveMgr::Courses&) { called = true; }, [&](const std::string&) { called = true; });
  EXPECT_EQ(handle, nullptr);
  settle();
  EXPECT_FALSE(called);
  EXPECT_EQ(countOf("multilive/course/list"), 0u);
}

TEST_F(LiveMgrTest, TheListSendsItsPagingAndBuildsCoursesOnlyFromAList) {
  LiveMgr::Courses got;
  bool done = false;
  mgr().liveListWithStatus(0, "0", 20, [&](const LiveMgr::Courses& c) { got = c, done = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done; }));
  const auto sent = lastTo("multilive/course/list");
  EXPECT_EQ(fieldOf(sent, "live_status"), "0");
  EXPECT_EQ(fieldOf(sent, "current_count"), "0");
  EXPECT_EQ(fieldOf(sent, "page_size"), "20");
  EXPECT_EQ(fieldOf(sent, "login_uid"), moneytest::kUid);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]->course_id, "300001");
  EXPECT_EQ(got[1]->course_id, "300002");

  // A "content" dictionary gives no courses, and the block still runs.
  answer("multilive/course/list", 0, plat::json::parse(R"({"course_id": "300001"})").value());
  done = false;
  mgr().liveListWithStatus(0, "2", 20, [&](const LiveMgr::Courses& c) { got = c, done = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_TRUE(got.empty());

  // Another code toasts "msg" and calls no block.
  server_.setAnswer("/liveapi/multilive/course/list", testnet::Answer::envelope(5, "list closed", Json::Value()));
  done = false;
  mgr().liveListWithStatus(0, "0", 20, [&](const LiveMgr::Courses&) { done = true; }, nullptr);
  ASSERT_TRUE(runUntil([] { return plat::ui::Toast::current() != nullptr; }));
  EXPECT_EQ(plat::ui::Toast::current()->text(), "list closed");
  settle();
  EXPECT_FALSE(done);
}

TEST_F(LiveMgrTest, ModifyLeavesOutOptionalKeysThatAreMissingOrEmpty) {
  signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
  struct Case {
    std::optional<std::string> value;
    bool sent;
  };
  const std::vector<Case> cases = {{std::nullopt, false}, {std::string(), false}, {std::string("x1"), true}};
  const std::vector<std::string> keys = {"live_url", "playback_url", "im_room_id", "inner_room_id", "course_ext"};
  for (size_t k = 0; k < keys.size(); ++k) {
    for (const Case& c : cases) {
      std::vector<std::optional<std::string>> args(keys.size(), std::string("other"));
      args[k] = c.value;
      bool done = false;
      mgr().modifyCourseWithCourseID(kCourse, args[0], args[1], args[2], args[3], args[4],
                                     [&](const Json::Value&) { done = true; }, nullptr);
      ASSERT_TRUE(runUntil([&] { return done; })) << keys[k];
      const auto sent = lastTo("multilive/course/modify");
      EXPECT_EQ(sent.field(keys[k]).has_value(), c.sent) << keys[k] << " " << c.value.value_or("<nil>");
      EXPECT_EQ(fieldOf(sent, "course_id"), kCourse);
    }
  }
  // The room the teacher set up is what the course now reads.
  Json::Value info;
  mgr().getLiveInfoWithCourseID(kCourse, false, [&](const Json::Value& v) { info = v; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return !info.isNull(); }));
  EXPECT_EQ(info["im_room_id"].asString(), "other");
  EXPECT_EQ(info["course_ext"].asString(), "x1");
}

TEST_F(LiveMgrTest, StartSendsTheExtensionOnlyWhenGivenAndPostsTheReloadBeforeTheBlock) {
  signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
  std::vector<std::string> order;
  moneytest::Heard heard({kNotificationLiveListReload}, &order);
  bool done = false;
  mgr().startCourseWithCourseID(kCourse, "rtmp://a", "http://b", "g1", "9", std::nullopt, [&](const Json::Value&) {
    order.push_back("block");
    done = true;
  });
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_FALSE(lastTo("multilive/course/start").field("live_url_ext").has_value());
  EXPECT_EQ(order, (std::vector<std::string>{"40001", "block"}));
  EXPECT_EQ(fieldOf(lastTo("multilive/course/start"), "im_room_id"), "g1");

  done = false;
  mgr().startCourseWithCourseID(kCourse, "rtmp://a", "http://b", "g1", "9", std::string(),
                                [&](const Json::Value&) { done = true; });
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(fieldOf(lastTo("multilive/course/start"), "live_url_ext"), "");

  // Started, the course is live; stopped, it has ended, and the reload
  // follows the stop's block.
  Json::Value info;
  mgr().getLiveInfoWithCourseID(kCourse, false, [&](const Json::Value& v) { info = v; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return !info.isNull(); }));
  EXPECT_EQ(info["live_status"].asInt(), 1);
  order.clear();
  done = false;
  mgr().courseStop(kCourse, [&](const Json::Value&) { order.push_back("block"), done = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(order, (std::vector<std::string>{"block", "40001"}));
}

// The local server keeps what the teacher's start tells it and answers it
// back enciphered, and counts the viewers who joined and did not quit.
TEST_F(LiveMgrTest, TheStartedCourseAnswersItsAddressAndGroupAndCountsItsViewers) {
  signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
  bool done = false;
  mgr().startCourseWithCourseID(kCourse, "rtmp://127.0.0.1/live/900001", "", "@TGS#live300001", "900001",
                                std::string(), [&](const Json::Value&) { done = true; });
  ASSERT_TRUE(runUntil([&] { return done; }));
  signInAs(moneytest::kUid, moneytest::kToken);
  Json::Value info;
  mgr().getLiveInfoWithCourseID(kCourse, false, [&](const Json::Value& v) { info = v; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return !info.isNull(); }));
  EXPECT_EQ(info["live_status"].asInt(), 1);
  EXPECT_EQ(info["im_room_id"].asString(), "@TGS#live300001");
  ASSERT_TRUE(info["live_url"].isString());
  EXPECT_NE(info["live_url"].asString(), "rtmp://127.0.0.1/live/900001") << "sent enciphered";
  EXPECT_EQ(LiveModel::modelWithDictionary(info)->live_url, "rtmp://127.0.0.1/live/900001");

  auto count = [&] {
    std::optional<int64_t> n;
    mgr().courseOnlineStudentCountWithCourseID(
        kCourse, [&](const Json::Value& v) { n = v.asInt64(); }, [&](const std::string&) { n = -1; });
    EXPECT_TRUE(runUntil([&] { return n.has_value(); }));
    return n.value_or(-2);
  };
  EXPECT_EQ(count(), 0);
  done = false;
  mgr().recordJoinCourseID(kCourse, [&](const Json::Value&) { done = true; });
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(count(), 1);
  // A second join of the same viewer counts once.
  done = false;
  mgr().recordJoinCourseID(kCourse, [&](const Json::Value&) { done = true; });
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(count(), 1);
  for (int i = 0; i < 2; ++i) {
    done = false;
    mgr().recordQuitCourseID(kCourse, [&](const Json::Value&) { done = true; }, [&](const std::string&) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(count(), 0);
  }
}

// A viewer seeded in the room counts until he leaves, and stays gone when
// the seed is read again; every viewer who comes or goes is told once,
// with the number in the room after it and the room's chat group.
TEST_F(LiveMgrTest, SeededViewersCountAndEachComingAndGoingIsToldOnce) {
  // Shared with the observer, which the server may still call after the
  // test's own locals are gone.
  struct Tellings {
    std::mutex mutex;
    std::vector<testnet::LiveRoomService::MemberChange> told;
  };
  const auto tellings = std::make_shared<Tellings>();
  rooms_.setMemberObserver([tellings](const testnet::LiveRoomService::MemberChange& change) {
    std::lock_guard<std::mutex> lock(tellings->mutex);
    tellings->told.push_back(change);
  });
  const auto toldNow = [tellings] {
    std::lock_guard<std::mutex> lock(tellings->mutex);
    return tellings->told;
  };
  // A classmate in the room before the student comes.
  constexpr const char* kClassmate = "100002";
  constexpr const char* kClassmateToken = "classmate-token";
  seed(kClassmate, kClassmateToken, R"({"nickname": "Leo", "user_type": "1"})");
  std::string error;
  const auto seeded = plat::json::parse(std::string(R"([{"course_id": ")") + kCourse + R"(", "uid": ")" + kClassmate +
                                        R"("}])");
  ASSERT_TRUE(rooms_.seedViewers(*seeded, &error)) << error;
  EXPECT_FALSE(rooms_.seedViewers(*plat::json::parse(R"([{"course_id": "999999", "uid": "1"}])"), &error))
      << "not a seeded live course";
  signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
  bool done = false;
  mgr().startCourseWithCourseID(kCourse, "rtmp://127.0.0.1/live/900001", "", "@TGS#live300001", "900001",
                                std::string(), [&](const Json::Value&) { done = true; });
  ASSERT_TRUE(runUntil([&] { return done; }));
  auto count = [&] {
    std::optional<int64_t> n;
    mgr().courseOnlineStudentCountWithCourseID(
        kCourse, [&](const Json::Value& v) { n = v.asInt64(); }, [&](const std::string&) { n = -1; });
    EXPECT_TRUE(runUntil([&] { return n.has_value(); }));
    return n.value_or(-2);
  };
  signInAs(moneytest::kUid, moneytest::kToken);
  EXPECT_EQ(count(), 1) << "the seeded viewer";
  for (int i = 0; i < 2; ++i) {
    done = false;
    mgr().recordJoinCourseID(kCourse, [&](const Json::Value&) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
  }
  EXPECT_EQ(count(), 2);
  ASSERT_EQ(toldNow().size(), 1u) << "a second join changes nothing";
  EXPECT_EQ(toldNow()[0].uid, moneytest::kUid);
  EXPECT_EQ(toldNow()[0].changeType, testnet::LiveRoomService::kEntered);
  EXPECT_EQ(toldNow()[0].total, 2);
  EXPECT_EQ(toldNow()[0].groupId, "@TGS#live300001");
  EXPECT_EQ(toldNow()[0].teacherUid, moneytest::kTeacherUid);
  // The classmate leaves; read again, the seed does not bring him back.
  signInAs(kClassmate, kClassmateToken);
  for (int i = 0; i < 2; ++i) {
    done = false;
    mgr().recordQuitCourseID(kCourse, [&](const Json::Value&) { done = true; }, [&](const std::string&) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
  }
  ASSERT_TRUE(rooms_.seedViewers(*seeded, &error)) << error;
  EXPECT_EQ(count(), 1);
  ASSERT_EQ(toldNow().size(), 2u) << "leaving twice is one change";
  EXPECT_EQ(toldNow()[1].uid, kClassmate);
  EXPECT_EQ(toldNow()[1].changeType, testnet::LiveRoomService::kLeft);
  EXPECT_EQ(toldNow()[1].total, 1);
}

TEST_F(LiveMgrTest, SubscribePostsTheCourseBeforeAndTheReloadAfterTheBlock) {
  std::vector<std::string> order;
  moneytest::Heard heard({kNotificationLiveSubscribed, kNotificationLiveListReload}, &order);
  bool done = false;
  mgr().courseSubScribeCourseID(
      "300002", [&](const Json::Value&) { order.push_back("block"), done = true; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(order, (std::vector<std::string>{"40002", "block", "40001"}));
  ASSERT_FALSE(heard.infos.empty());
  EXPECT_EQ(heard.infos[0]["course_id"].asString(), "300002");
  EXPECT_EQ(courses_.reservationsOf(moneytest::kUid).front(), "300002");
}

TEST_F(LiveMgrTest, RepliesReachTheBlocksTheirStyleNames) {
  // Each request answered with code 7 "refused", then with code 0.
  struct Case {
    const char* api;
    std::function<void(LiveMgrTest&)> send;
    const char* onRefusal;  // what the blocks hear on code 7
  };
  const std::vector<Case> cases = {
      {"v2/multilive/course/getInfo",
       [](LiveMgrTest& t) { t.mgr().getLiveInfoWithCourseID(kCourse, false, t.hearJson("ok"), nullptr); }, ""},
      {"multilive/course/report",
       [](LiveMgrTest& t) { t.mgr().courseReport(kCourse, t.hearJson("ok"), t.hearText("fail")); },
       R"(ok:{"code":7,"content":"c","msg":"refused"})"},
      {"v2/multilive/course/getBills",
       [](LiveMgrTest& t) { t.mgr().courseGetBillsCourseID(kCourse, 2, t.hearJson("ok"), t.hearText("fail")); },
       "fail:refused"},
      {"v2/multilive/record/quit",
       [](LiveMgrTest& t) { t.mgr().recordQuitCourseID(kCourse, t.hearJson("ok"), t.hearText("fail")); },
       "fail:refused"},
      {"multilive/course/getRoomId", [](LiveMgrTest& t) { t.mgr().courseGetRoomIdSucc(t.hearJson("ok")); }, ""},
      {"v3/multilive/record/studentReport",
       [](LiveMgrTest& t) { t.mgr().recordStudentReport(kCourse, "s1", t.hearJson("ok")); },
       R"(ok:{"code":7,"content":"c","msg":"refused"})"},
  };
  for (const Case& c : cases) {
    const std::string path = std::string("/liveapi/") + c.api;
    const auto local = server_.route(path);
    server_.setAnswer(std::string("/liveapi/") + c.api, testnet::Answer::envelope(7, "refused", Json::Value("c")));
    heard_.clear();
    c.send(*this);
    ASSERT_TRUE(runUntil([&] { return countOf(c.api) >= 1; })) << c.api;
    settle();
    EXPECT_EQ(heard_.empty() ? std::string() : heard_.front(), c.onRefusal) << c.api;
    EXPECT_LE(heard_.size(), 1u) << c.api;
    if (local) server_.setRoute(path, *local);
  }
  // Code 0: the content for C and CM, the envelope for E, A and EM.
  answer("v2/multilive/course/getBills", 0, Json::Value("bills"));
  heard_.clear();
  mgr().courseGetBillsCourseID(kCourse, 1, hearJson("ok"), hearText("fail"));
  ASSERT_TRUE(runUntil([&] { return !heard_.empty(); }));
  EXPECT_EQ(heard_.front(), R"(ok:"bills")");
  EXPECT_EQ(fieldOf(lastTo("v2/multilive/course/getBills"), "type"), "1");
  heard_.clear();
  mgr().courseGetRoomIdSucc(hearJson("ok"));
  ASSERT_TRUE(runUntil([&] { return !heard_.empty(); }));
  EXPECT_EQ(heard_.front(), R"(ok:{"code":0,"content":710001,"msg":""})");
}

TEST_F(LiveMgrTest, ARefusedRewardCallsTheFailureAndStillUpdatesTheMoney) {
  MoneyMgr::sharedInstance().setAvailable_money(1);
  heard_.clear();
  // More than the student holds: the server refuses with the balance.
  mgr().rewardTeacherWithCourseID(kCourse, moneytest::kOpeningFen + 1, hearJson("ok"), hearText("fail"));
  ASSERT_TRUE(runUntil([&] { return !heard_.empty(); }));
  EXPECT_EQ(heard_, (std::vector<std::string>{"fail:not enough coins"}));
  EXPECT_EQ(fieldOf(lastTo("v2/multilive/record/rewardTeacher"), "reward_amount"), "30001");
  EXPECT_DOUBLE_EQ(MoneyMgr::sharedInstance().available_money(), moneytest::kOpeningFen);

  heard_.clear();
  mgr().rewardTeacherInPlaybackWithCourseID(kCourse, 500, hearJson("ok"), hearText("fail"));
  ASSERT_TRUE(runUntil([&] { return !heard_.empty(); }));
  EXPECT_EQ(heard_.front().rfind("ok:", 0), 0u);
  EXPECT_DOUBLE_EQ(MoneyMgr::sharedInstance().available_money(), moneytest::kOpeningFen - 500);
  EXPECT_EQ(money_.ledger().balance(moneytest::kTeacherUid).available, 500);
}

TEST_F(LiveMgrTest, TheBarrageChargeToastsWhenCoinsAreShort) {
  heard_.clear();
  mgr().recordSendBarrageCourseID(kCourse, hearJson("ok"));
  ASSERT_TRUE(runUntil([&] { return !heard_.empty(); }));
  EXPECT_DOUBLE_EQ(static_cast<double>(money_.ledger().balance(moneytest::kUid).available),
                   moneytest::kOpeningFen - testnet::LiveRoomService::kBarrageFen);

  server_.setAnswer("/liveapi/multilive/record/sendBarrage", testnet::Answer::envelope(306, "short", Json::Value()));
  heard_.clear();
  mgr().recordSendBarrageCourseID(kCourse, hearJson("ok"));
  ASSERT_TRUE(runUntil([] { return plat::ui::Toast::current() != nullptr; }));
  EXPECT_EQ(plat::ui::Toast::current()->text(), LangUtil::langForKey("tesk_tip_not_money", "demvo"));
  settle();
  EXPECT_TRUE(heard_.empty());
}

TEST_F(LiveMgrTest, AnUploadSendsItsLengthAndVersionWithTheBytes) {
  signInAs(moneytest::kTeacherUid, moneytest::kTeacherToken);
  std::vector<uint8_t> bytes(1024);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  heard_.clear();
  mgr().uploadPlayEventWithCourseID(kCourse, bytes, hearJson("ok"), hearText("fail"));
  ASSERT_TRUE(runUntil([&] { return !heard_.empty(); }));
  const auto sent = lastTo("multilive/playback/uploadPlayEvent");
  EXPECT_EQ(fieldOf(sent, "data_len"), "1024");
  EXPECT_EQ(fieldOf(sent, "data_version"), "_300");
  ASSERT_EQ(sent.files.size(), 1u);
  EXPECT_EQ(sent.files[0].data, std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(rooms_.uploadedEventBytes(kCourse), 1024);
  EXPECT_EQ(rooms_.uploadedEvents(kCourse), std::string(bytes.begin(), bytes.end())) << "the bytes are kept";
  // A refusal is a failure with its message.
  server_.setAnswer("/liveapi/multilive/playback/uploadPlayEvent",
                    testnet::Answer::envelope(1, "busy", Json::Value(Json::objectValue)));
  heard_.clear();
  mgr().uploadPlayEventWithCourseID(kCourse, bytes, hearJson("ok"), hearText("fail"));
  ASSERT_TRUE(runUntil([&] { return !heard_.empty(); }));
  settle();
  EXPECT_EQ(heard_, std::vector<std::string>{"fail:busy"});
}

TEST_F(LiveMgrTest, TheShareAddressJoinsTheResourceBaseAndARefusalToasts) {
  std::string page;
  mgr().shareLiveWithCourseID(kCourse, [&](const std::string& p) { page = p; }, nullptr);
  ASSERT_TRUE(runUntil([&] { return !page.empty(); }));
  EXPECT_EQ(page, AppServerMgr::sharedInstance().getResUrl() + "/share/live/300001");
  std::string failure;
  mgr().shareLiveWithCourseID("999", nullptr, [&](const std::string& f) { failure = f; });
  ASSERT_TRUE(runUntil([&] { return !failure.empty(); }));
  EXPECT_EQ(plat::ui::Toast::current()->text(), failure);
}

TEST_F(LiveMgrTest, StreamAddressesShareTheHlsKeyForUnknownTypes) {
  EXPECT_EQ(mgr().getLiveUrlWithType(0), std::nullopt);
  EXPECT_EQ(mgr().getLiveUrlWithType(5), std::nullopt);
  mgr().setLiveUrlWithType(0, "hls-a");
  EXPECT_EQ(mgr().getLiveUrlWithType(3), std::optional<std::string>("hls-a"));
  EXPECT_EQ(mgr().getLiveUrlWithType(4), std::nullopt);
  mgr().setLiveUrlWithType(4, "raw");
  mgr().setLiveUrlWithType(5, "rtmp");
  EXPECT_EQ(mgr().liveUrlDic()["AV_ENCODE_RAW"].asString(), "raw");
  EXPECT_EQ(mgr().liveUrlDic()["AV_ENCODE_RTMP"].asString(), "rtmp");
  EXPECT_EQ(mgr().liveUrlDic()["AV_ENCODE_HLS"].asString(), "hls-a");
}

TEST_F(LiveMgrTest, TheVideoListOrdersTheKeysByTheirValuesLargestFirst) {
  FileHelper::sharedInstance().createDirectory(FileHelper::sharedInstance().getDocumentPath() + CacheHelper::kFolder);
  CacheHelper::sharedInstance().writeCacheWithData(R"({"a": "2", "b": "10", "c": "7"})", mgr().getCurCachePath());
  mgr().resetForTesting();
  EXPECT_EQ(mgr().getVideoList(), (std::vector<std::string>{"b", "c", "a"}));
  // The fixed table it saves reads back largest first; a broken file gives
  // no list.
  FileHelper::sharedInstance().removeItemAtPath(FileHelper::sharedInstance().getDocumentPath() + CacheHelper::kFolder);
  mgr().saveCache();
  mgr().resetForTesting();
  EXPECT_EQ(mgr().getVideoList(), (std::vector<std::string>{"4", "3", "2", "1"}));
  CacheHelper::sharedInstance().writeCacheWithData("{not json", mgr().getCurCachePath());
  mgr().resetForTesting();
  EXPECT_TRUE(mgr().getVideoList().empty());
}

TEST_F(LiveMgrTest, PendingEventFilesStayInTheirFolder) {
  const std::vector<uint8_t> bytes = {1, 2, 3, 0, 255};
  ASSERT_TRUE(mgr().saveUnUploadEventData(kCourse, bytes));
  const std::string path = mgr().getUnUploadEventDataNameWithCourseID(kCourse);
  EXPECT_EQ(path, FileHelper::sharedInstance().getDocumentPath() + "/mirandel/unuploadeventdata/300001");
  EXPECT_EQ(FileHelper::sharedInstance().getObjectFromPath(path), std::optional<std::vector<uint8_t>>(bytes));
  for (const char* id : {"../x", "..", "a/b", ""}) {
    EXPECT_EQ(mgr().getUnUploadEventDataNameWithCourseID(id), "") << id;
    EXPECT_FALSE(mgr().saveUnUploadEventData(id, bytes)) << id;
  }
  EXPECT_EQ(mgr().getHttpFullRecordEvnetDataPathWithCourseID(kCourse),
            AppServerMgr::sharedInstance().getResUrl() + "event/300001/liverecord");
}

}  // namespace livemgrtest
