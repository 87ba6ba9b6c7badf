// The course manager against the loopback server's lesson and live-course
// services: what each request sends (paging times and page sizes, the id
// lists as given), and how the reply envelope reaches the blocks (code 0
// hands "content" on, a list with another code calls nothing, a single
// operation hands "msg" to its failure block, 208 signs the user out).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/account/LoginMgr.h"
#include "app/course/CourseMgr.h"
#include "platform/MainLoop.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/testnet/SeededTimes.h"
#include "tests/app/course/CourseTestSupport.h"

namespace coursemgrtest {

using coursetest::CourseTest;
using coursetest::kStudentToken;
using coursetest::kStudentUid;
using coursetest::kTeacherUid;

// What reached a request's two blocks.
struct Heard {
  std::vector<Json::Value> contents;
  std::vector<Json::Value> failures;
  // The blocks hold a pointer to this object, so it must stay in place until the request has
  // finished. The tests keep it on the stack and wait with finished() before it goes out of scope.
  CourseMgr::ObjectBlock completion() {
    return [this](const Json::Value& v) { contents.push_back(v); };
  }
  CourseMgr::ObjectBlock faild() {
    return [this](const Json::Value& v) { failures.push_back(v); };
  }
  bool any() const { return !contents.empty() || !failures.empty(); }
};

class CourseMgrTest : public CourseTest {
 protected:
  // The student starts with one reservation, for course 300001. It gives the reservation list a
  // row, gives the cancel request something to cancel, and lets the sign-out test see that nothing
  // changed.
  void SetUp() override {
    CourseTest::SetUp();
    seedCourse("300001", kCourseNotBegun, 3600, 1798761600);
    std::string error;
    ASSERT_TRUE(live_.addReservation(kStudentUid, "300001", &error)) << error;
  }
  // Waits until the request has finished and what it calls has run.
  bool finished(const BaseMgr::RequestHandle& handle) {
    // A call that returned no handle counts as a failure, so ASSERT_TRUE(finished(...)) reports it
    // instead of crashing.
    if (!handle) return false;
    const bool done = runUntil([&] { return handle->isFinished(); });
    // The handle can be finished while the blocks it leads to still wait in the main loop. Without
    // this run a test might look too early, and the checks that no block was called would pass
    // without proving anything.
    plat::MainLoop::main().runUntilIdle();
    return done;
  }
  // The route answers every request with this envelope from now on.
  void refuse(const std::string& apiName, int code, const std::string& msg) {
    // Code and message are captured by value because the handler is called long after refuse() has
    // returned. It replaces the route's normal answer, so checks that need the real service must
    // come first.
    server_.setHandler("/liveapi/" + apiName, [code, msg](const testnet::RecordedRequest&) {
      return testnet::Answer::envelope(code, msg, Json::nullValue);
    });
  }
};

// Describes one paged list so that the same checks can run over them. timeKey is the field that
// carries the cursor, "create_time" or "course_time" depending on the list, and extra holds the
// fields beyond paging and sign-in.
struct ListOperation {
  const char* api;
  const char* timeKey;
  std::function<BaseMgr::RequestHandle(double, int32_t, Heard&)> call;
  std::map<std::string, std::string> extra;
};

std::vector<ListOperation> listOperations() {
  // The lambdas refer to the shared instance and not to anything local, so they stay valid after
  // this function has returned.
  CourseMgr& mgr = CourseMgr::sharedInstance();
  return {
      {kOneToOneListApi, "create_time",
       [&mgr](double t, int32_t n, Heard& h) { return mgr.loadMyCourseOneToOneList(t, n, h.completion(), h.faild()); },
       {{"target_uid", kStudentUid}}},
      {kLiveRecordListApi, "create_time",
       [&mgr](double t, int32_t n, Heard& h) { return mgr.loadMyCourseLiveList(t, n, h.completion(), h.faild()); },
       {{"target_uid", kStudentUid}}},
      {kUnTeachCourseListApi, "course_time",
       [&mgr](double t, int32_t n, Heard& h) { return mgr.loadMyUnTeachCourseList(t, n, h.completion(), h.faild()); },
       {}},
      {kTeachCourseListApi, "create_time",
       [&mgr](double t, int32_t n, Heard& h) { return mgr.loadMyTeachCourseList(t, n, h.completion(), h.faild()); },
       {}},
      {kReservationListApi, "create_time",
       [&mgr](double t, int32_t n, Heard& h) {
         return mgr.loadMyReservationCourseList(t, n, h.completion(), h.faild());
       },
       {}},
      {kTeacherCourseListApi, "course_time",
       [&mgr](double t, int32_t n, Heard& h) {
         // The one list that is asked for somebody else: the uid is passed in and must arrive as
         // "teacher_uid". The lists with "target_uid" take no uid and send the signed-in user's.
         return mgr.loadTeacherCourse(t, n, kTeacherUid, h.completion(), h.faild());
       },
       {{"teacher_uid", kTeacherUid}}},
  };
}

TEST_F(CourseMgrTest, PagedListsSendTheirCursorAndPageSize) {
  struct Paging {
    double time;
    int32_t pageSize;
    const char* timeText;
    const char* sizeText;
  };
  // A time of 0 means the first page and goes out as -1, the same as an explicit -1, and a page
  // size of 0 becomes 8. Other times are rounded to the nearest whole number, so 1798761600000.4
  // loses its fraction and 1234.6 becomes 1235. The large value also shows that the time is
  // neither cut to 32 bits nor written with an exponent.
  const std::vector<Paging> pagings = {
      {0, 0, "-1", "8"},
      {-1, 20, "-1", "20"},
      {1798761600000.4, 8, "1798761600000", "8"},
      {1234.6, 20, "1235", "20"},
  };
  for (const ListOperation& op : listOperations()) {
    for (const Paging& p : pagings) {
      SCOPED_TRACE(std::string(op.api) + " at " + p.timeText + "/" + p.sizeText);
      Heard heard;
      ASSERT_TRUE(finished(op.call(p.time, p.pageSize, heard)));
      // finished() has waited for this very request, so the last one recorded on the route belongs
      // to the current case.
      const testnet::RecordedRequest sent = lastTo(op.api);
      EXPECT_EQ(fieldOf(sent, op.timeKey), p.timeText);
      EXPECT_EQ(fieldOf(sent, "page_size"), p.sizeText);
      EXPECT_EQ(fieldOf(sent, "login_uid"), kStudentUid);
      EXPECT_EQ(fieldOf(sent, "login_token"), kStudentToken);
      for (const auto& [key, value] : op.extra) EXPECT_EQ(fieldOf(sent, key), value) << key;
      ASSERT_EQ(heard.contents.size(), 1u);
      // Checks the shape only, because not every list is given rows here. The content of a row is
      // checked in the next test.
      EXPECT_TRUE(heard.contents[0].isArray());
      EXPECT_TRUE(heard.failures.empty());
    }
  }
}

TEST_F(CourseMgrTest, AListHandsOnItsRowsAndAnotherCodeCallsNoBlock) {
  CourseMgr& mgr = CourseMgr::sharedInstance();
  Heard first;
  ASSERT_TRUE(finished(mgr.loadMyReservationCourseList(0, 0, first.completion(), first.faild())));
  ASSERT_EQ(first.contents.size(), 1u);
  // Exactly the reservation made in SetUp.
  ASSERT_EQ(first.contents[0].size(), 1u);
  const Json::Value& row = first.contents[0][0];
  EXPECT_EQ(plat::json::textForm(row["record_id"]), "300001");
  EXPECT_EQ(row["subscribe_status"].asInt(), 1);
  EXPECT_EQ(row["create_time"].asInt64(), 1798761600000) << "the seed's seconds as milliseconds";

  // Runs after the row checks, since from here on the routes answer with code 1. A list drops such
  // an answer silently: its failure block isn't called either, unlike that of a single operation.
  for (const ListOperation& op : listOperations()) {
    SCOPED_TRACE(op.api);
    refuse(op.api, 1, "not now");
    Heard heard;
    ASSERT_TRUE(finished(op.call(0, 0, heard)));
    EXPECT_FALSE(heard.any());
  }
  // A request that fails on its way hands the failure block its text.
  server_.setHandler("/liveapi/" + std::string(kReservationListApi),
                     [](const testnet::RecordedRequest&) { return testnet::Answer::text(500, "down"); });
  Heard failed;
  // The 500 handler has replaced the envelope set in the loop for this route. An HTTP failure does
  // reach the failure block, once, and the test asks only for some text, not for particular words.
  ASSERT_TRUE(finished(mgr.loadMyReservationCourseList(0, 0, failed.completion(), failed.faild())));
  EXPECT_TRUE(failed.contents.empty());
  ASSERT_EQ(failed.failures.size(), 1u);
  EXPECT_FALSE(failed.failures[0].asString().empty());
}

TEST_F(CourseMgrTest, SingleOperationsSendTheirFieldsAndHandOnContentOrMsg) {
  std::string error;
  // Gives the signed-in student the lesson that the table below first reads and then deletes.
  ASSERT_TRUE(lessons_.seedRecords(coursetest::parse(R"([{"record_id": "600001", "student_uid": "100001",
      "teacher_uid": "200001", "create_time": 1799496000000, "type": 2, "duration": 30, "total_price": 2500,
      "unpay_price": 500, "original_price": 2500, "evaluate_star": "", "evaluate_tag": ""}])"),
                                   &error))
      << error;
  CourseMgr& mgr = CourseMgr::sharedInstance();
  // One operation with the fields it must send besides the sign-in, which the loop checks for each
  // of them.
  struct Single {
    const char* api;
    std::function<BaseMgr::RequestHandle(Heard&)> call;
    std::map<std::string, std::string> fields;
  };
  // The order matters, because the operations act on the same course and lesson. The cancellation
  // uses up the reservation from SetUp and so clears the way for the new one, and lesson 600001 is
  // read before it is deleted. The deletions take their id list as text, and the trailing comma in
  // "600001," must arrive unchanged.
  const std::vector<Single> singles = {
      {kOneToOneInfoApi, [&](Heard& h) { return mgr.getOneToOneByCourseID("600001", h.completion(), h.faild()); },
       {{"record_id", "600001"}}},
      {kCourseInfoApi,
       [&](Heard& h) { return mgr.getCourseInfoWithCourseID("300001", false, h.completion(), h.faild()); },
       {{"course_id", "300001"}}},
      {kJoinLiveApi, [&](Heard& h) { return mgr.joinInLive("300001", h.completion(), h.faild()); },
       {{"course_id", "300001"}}},
      {kCancelReservationApi,
       [&](Heard& h) { return mgr.cancelReservationCourse("300001", h.completion(), h.faild()); },
       {{"course_id", "300001"}}},
      {kReserveCourseApi, [&](Heard& h) { return mgr.reservationCourse("300001", h.completion(), h.faild()); },
       {{"course_id", "300001"}}},
      {kCourseFeedbackApi,
       [&](Heard& h) { return mgr.feekbackCourse("300001", "A little fast", h.completion(), h.faild()); },
       {{"course_id", "300001"}, {"feedback_content", "A little fast"}}},
      {kDeleteOneToOneApi, [&](Heard& h) { return mgr.delOneToOneCourse("600001,", h.completion(), h.faild()); },
       {{"record_ids", "600001,"}}},
      {kDeleteLiveRecordApi, [&](Heard& h) { return mgr.delLiveCourse("300001,", h.completion(), h.faild()); },
       {{"record_ids", "300001,"}}},
  };
  for (const Single& op : singles) {
    SCOPED_TRACE(op.api);
    Heard heard;
    ASSERT_TRUE(finished(op.call(heard)));
    const testnet::RecordedRequest sent = lastTo(op.api);
    EXPECT_EQ(fieldOf(sent, "login_uid"), kStudentUid);
    EXPECT_EQ(fieldOf(sent, "login_token"), kStudentToken);
    for (const auto& [key, value] : op.fields) EXPECT_EQ(fieldOf(sent, key), value) << key;
    // Each operation succeeds against the real service, so its completion block is called exactly
    // once, whatever the content is.
    EXPECT_EQ(heard.contents.size(), 1u);
    EXPECT_TRUE(heard.failures.empty());
  }
  // The lesson record as the evaluation screens read it; the deletion
  // removed it.
  Heard lesson;
  // Forces code 1 to reach the other branch: a single operation hands the envelope's message to
  // its failure block, where a list would stay silent.
  refuse(kOneToOneInfoApi, 1, "no such lesson");
  ASSERT_TRUE(finished(mgr.getOneToOneByCourseID("600001", lesson.completion(), lesson.faild())));
  EXPECT_TRUE(lesson.contents.empty());
  ASSERT_EQ(lesson.failures.size(), 1u);
  EXPECT_EQ(lesson.failures[0].asString(), "no such lesson");
  // Asks the service directly, since the route's forced answer says nothing about whether the
  // record is really gone.
  EXPECT_TRUE(lessons_.recordsOf(kStudentUid).empty());

  // The start sends its four fields and reports nothing.
  ASSERT_TRUE(finished(mgr.startCourseWithCourseID("300001", "rtmp://live/1", "http://play/1", "room-1")));
  // The start takes no blocks, so the recorded request is the one thing that can be checked. The
  // second and third arguments arrive as "live_url" and "payback_url".
  const testnet::RecordedRequest start = lastTo(kStartCourseApi);
  EXPECT_EQ(fieldOf(start, "course_id"), "300001");
  EXPECT_EQ(fieldOf(start, "live_url"), "rtmp://live/1");
  EXPECT_EQ(fieldOf(start, "payback_url"), "http://play/1");
  EXPECT_EQ(fieldOf(start, "im_room_id"), "room-1");
}

TEST_F(CourseMgrTest, TheLessonRecordCarriesWhatTheEvaluationReads) {
  std::string error;
  // Uses the seed file of the local content instead of a record written here, so this test also
  // depends on lessons 600001 and 600002 keeping their values in that file.
  ASSERT_TRUE(lessons_.seedFromFile(testnet::LocalContent::defaultFolder() + "/seed/lessons.json", &error)) << error;
  Heard unrated;
  Heard evaluated;
  CourseMgr& mgr = CourseMgr::sharedInstance();
  ASSERT_TRUE(finished(mgr.getOneToOneByCourseID("600001", unrated.completion(), unrated.faild())));
  ASSERT_TRUE(finished(mgr.getOneToOneByCourseID("600002", evaluated.completion(), evaluated.faild())));
  ASSERT_EQ(unrated.contents.size(), 1u);
  ASSERT_EQ(evaluated.contents.size(), 1u);
  EXPECT_EQ(plat::json::integerValue(unrated.contents[0]["total_price"]), 2500);
  EXPECT_EQ(plat::json::integerValue(unrated.contents[0]["unpay_price"]), 0) << "paid in full, as the bills say";
  // The seed's time is put through servedTime, as the service's value is not compared with the
  // file's number directly.
  EXPECT_EQ(plat::json::integerValue(unrated.contents[0]["create_time"]), seeded::servedTime(1799496000000));
  // An empty string, not a missing field, marks a lesson without an evaluation; the evaluated one
  // carries its stars as the text "5".
  EXPECT_EQ(unrated.contents[0]["evaluate_star"].asString(), "");
  EXPECT_EQ(evaluated.contents[0]["evaluate_star"].asString(), "5");
  EXPECT_FALSE(evaluated.contents[0]["evaluate_tag"].asString().empty());
  for (const char* key : {"duration", "total_price", "original_price", "teacher_uid"}) {
    EXPECT_TRUE(unrated.contents[0].isMember(key)) << key;
  }
}

TEST_F(CourseMgrTest, ASignInThatNoLongerHoldsSignsOutAndCallsNoBlock) {
  CourseMgr& mgr = CourseMgr::sharedInstance();
  // A list, a single read and a single change, so that the sign-out is seen on each of these
  // paths.
  const std::vector<std::function<BaseMgr::RequestHandle(Heard&)>> calls = {
      [&](Heard& h) { return mgr.loadMyReservationCourseList(0, 0, h.completion(), h.faild()); },
      [&](Heard& h) { return mgr.getOneToOneByCourseID("600001", h.completion(), h.faild()); },
      [&](Heard& h) { return mgr.reservationCourse("300001", h.completion(), h.faild()); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    // Repeated for each call, because the one before has ended the sign-in. The token isn't the
    // one the server knows for this student.
    signInAs(kStudentUid, "token-of-another-device");
    // The app still counts as signed in here: it learns that the token no longer holds from the
    // server's answer alone.
    ASSERT_TRUE(LoginMgr::sharedInstance().isLogin());
    Heard heard;
    ASSERT_TRUE(finished(calls[i](heard)));
    // The sign-out is waited for separately, so the test doesn't depend on its being complete when
    // the request finishes.
    ASSERT_TRUE(runUntil([] { return !LoginMgr::sharedInstance().isLogin(); }));
    EXPECT_FALSE(heard.any());
  }
  EXPECT_EQ(live_.reservationsOf(kStudentUid).size(), 1u) << "the refused reservation changed nothing";
}

}  // namespace coursemgrtest
