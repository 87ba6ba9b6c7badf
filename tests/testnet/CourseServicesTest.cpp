// The local server's lesson and live-course answers on their own, over the
// project's local content and seeds: every request wants a holding
// sign-in; reservations belong to their user and count into the course's
// figure; lists carry their times in milliseconds, newest first, paged by
// their cursor; deletions remove only the asking user's records; and the
// seeds come once, so that what a user removed stays removed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "testnet/appserver/CourseAnswers.h"
#include "testnet/appserver/LessonService.h"
#include "testnet/appserver/LiveCourseService.h"
#include "testnet/appserver/MoneyLedger.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/testnet/SeededAccounts.h"
#include "tests/testnet/SeededTimes.h"
#include "tests/platform/net/NetTestSupport.h"

namespace {

using testnet::Answer;
using testnet::RecordedRequest;

constexpr const char* kOtherTeacher = "200002";

class CourseServicesTest : public nettest::LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    std::string error;
    ASSERT_TRUE(content_.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
    ASSERT_TRUE(lessons_.install(&error)) << error;
    ASSERT_TRUE(live_.install(&error)) << error;
    seed();
  }
  void seed() {
    std::string error;
    ASSERT_TRUE(lessons_.seedFromFile(seedFile("lessons.json"), &error)) << error;
    ASSERT_TRUE(live_.seedFromFile(seedFile("live.json"), &error)) << error;
  }
  static std::string seedFile(const char* name) {
    return testnet::LocalContent::defaultFolder() + "/seed/" + name;
  }
  // A request of `uid` with its seeded token (or `token`), with more fields.
  RecordedRequest from(const std::string& uid, testnet::Fields fields = {}, const char* token = nullptr) const {
    RecordedRequest request;
    std::string held;
    for (const auto& account : content_.accounts()) {
      if (account.uid == uid) held = account.loginToken;
    }
    request.queryFields = {{"login_uid", uid}, {"login_token", token ? token : held}};
    for (auto& field : fields) request.queryFields.push_back(std::move(field));
    return request;
  }
  static Json::Value envelope(const Answer& answer) { return plat::json::parse(answer.body).value_or(Json::Value()); }
  static int codeOf(const Answer& answer) { return envelope(answer)["code"].asInt(); }
  static Json::Value contentOf(const Answer& answer) { return envelope(answer)["content"]; }
  static std::vector<std::string> idsOf(const Answer& answer) {
    std::vector<std::string> ids;
    for (const Json::Value& row : contentOf(answer)) ids.push_back(plat::json::textForm(row["record_id"]));
    return ids;
  }
  Answer reservations(const std::string& uid) {
    return live_.reservationList(from(uid, {{"create_time", "-1"}, {"page_size", "8"}}));
  }

  testnet::LocalContent content_;
  testnet::LessonService lessons_{server_};
  testnet::LiveCourseService live_{server_};
};

TEST_F(CourseServicesTest, EveryRouteWantsASignInThatHolds) {
  using Route = std::function<Answer(const RecordedRequest&)>;
  const std::vector<std::pair<const char*, Route>> routes = {
      {"studyList", [this](const RecordedRequest& r) { return lessons_.studyList(r); }},
      {"getInfo", [this](const RecordedRequest& r) { return lessons_.recordInfo(r); }},
      {"delete", [this](const RecordedRequest& r) { return lessons_.deleteRecords(r); }},
      {"subscribeList", [this](const RecordedRequest& r) { return live_.reservationList(r); }},
      {"subscribe", [this](const RecordedRequest& r) { return live_.reserve(r); }},
      {"cancelSubscribe",
       [this](const RecordedRequest& r) { return live_.cancelReservation(r); }},
      {"record/list", [this](const RecordedRequest& r) { return live_.recordList(r); }},
      {"record/delete", [this](const RecordedRequest& r) { return live_.deleteRecords(r); }},
      {"evaluate/loadList", [this](const RecordedRequest& r) { return lessons_.evaluationList(r); }},
      {"getBills", [this](const RecordedRequest& r) { return live_.bills(r); }},
  };
  const testnet::Fields fields = {{"record_id", "600001"}, {"record_ids", "600001,299001,"}, {"course_id", "300001"}};
  for (const auto& [name, route] : routes) {
    SCOPED_TRACE(name);
    EXPECT_EQ(codeOf(route(from(seeded::kStudent, fields, "not-the-token"))), 208);
    RecordedRequest guest;
    guest.queryFields = fields;
    EXPECT_EQ(codeOf(route(guest)), 208);
  }
  // Nothing was removed or cancelled by the refused requests.
  EXPECT_EQ(lessons_.recordsOf(seeded::kStudent).size(), 2u);
  EXPECT_EQ(live_.reservationsOf(seeded::kStudent), std::vector<std::string>{"300001"});
}

TEST_F(CourseServicesTest, BillsComeFromTheCoursesFiguresAndTheOwnersOnlyToItsTeacher) {
  // Course 300001 of teacher 200001: 800 fen, 1000 undiscounted, 45 minutes.
  struct Case {
    const char* name;
    const char* uid;
    const char* type;
    int code;
    int64_t total;
    int64_t original;
  };
  for (const Case& c : {Case{"a viewer's bill", seeded::kStudent, "2", 0, 800, 1000},
                        Case{"the teacher's bill", "200001", "1", 0, 0, 0},
                        Case{"another's owner bill", seeded::kStudent, "1", testnet::kCourseBadRequestCode, 0, 0},
                        Case{"another teacher's owner bill", kOtherTeacher, "1", testnet::kCourseBadRequestCode, 0, 0},
                        Case{"no type", seeded::kStudent, "", testnet::kCourseBadRequestCode, 0, 0}}) {
    SCOPED_TRACE(c.name);
    const Answer answer = live_.bills(from(c.uid, {{"course_id", "300001"}, {"type", c.type}}));
    ASSERT_EQ(codeOf(answer), c.code);
    if (c.code != 0) continue;
    const Json::Value bill = contentOf(answer);
    EXPECT_EQ(bill["total_price"].asInt64(), c.total);
    EXPECT_EQ(bill["original_price"].asInt64(), c.original);
    EXPECT_EQ(bill["duration"].asInt64(), 45);
    EXPECT_EQ(bill["course_id"].asString(), "300001");
    EXPECT_EQ(plat::json::textForm(bill["type"]), c.type);
  }
  EXPECT_EQ(codeOf(live_.bills(from(seeded::kStudent, {{"course_id", "399999"}, {"type", "2"}}))),
            testnet::kCourseNotFoundCode);
}

TEST_F(CourseServicesTest, ReservationsBelongToTheirUserAndCountIntoTheCourse) {
  const Answer mine = reservations(seeded::kStudent);
  ASSERT_EQ(codeOf(mine), 0);
  ASSERT_EQ(idsOf(mine), std::vector<std::string>{"300001"});
  const Json::Value row = contentOf(mine)[0];
  EXPECT_EQ(row["subscribe_status"].asInt(), 1);
  EXPECT_EQ(row["subscribe_number"].asInt(), 15) << "the seeded 14 and the student's";
  EXPECT_EQ(row["create_time"].asInt64(), seeded::servedTime(1798761600000)) << "the seed's seconds in milliseconds";
  EXPECT_EQ(row["course_time"].asInt64(), seeded::servedTime(1801386000000));
  const auto post = plat::json::parse(row["course_content"].asString());
  ASSERT_TRUE(post && post->isObject());
  EXPECT_EQ((*post)["msg"].asString(), "Small talk that works");
  EXPECT_EQ((*post)["image"].asString(), "local/course/300001.jpg");

  // Another user's list is their own; their reservation counts for both.
  EXPECT_TRUE(idsOf(reservations(kOtherTeacher)).empty());
  ASSERT_EQ(codeOf(live_.reserve(from(kOtherTeacher, {{"course_id", "300001"}}))), 0);
  const Json::Value theirs = contentOf(reservations(kOtherTeacher))[0];
  EXPECT_EQ(theirs["subscribe_number"].asInt(), 16);
  EXPECT_EQ(contentOf(reservations(seeded::kStudent))[0]["subscribe_number"].asInt(), 16);

  // Cancelling takes out only the asking user's.
  ASSERT_EQ(codeOf(live_.cancelReservation(from(seeded::kStudent, {{"course_id", "300001"}}))), 0);
  EXPECT_TRUE(idsOf(reservations(seeded::kStudent)).empty());
  EXPECT_EQ(idsOf(reservations(kOtherTeacher)), std::vector<std::string>{"300001"});
  // A lesson or an unknown course takes no reservation.
  EXPECT_EQ(codeOf(live_.reserve(from(seeded::kStudent, {{"course_id", "300003"}}))), testnet::kCourseNotFoundCode);
  EXPECT_EQ(codeOf(live_.reserve(from(seeded::kStudent, {{"course_id", "nope"}}))), testnet::kCourseNotFoundCode);
}

// A live course's stream and a recording's files that the seed names by a
// path of the local content's videos answer the server's whole address of
// the file; whole addresses stay as they are.
TEST_F(CourseServicesTest, SeededVideoPathsAnswerTheServersAddressOfTheFile) {
  const std::string base = server_.baseAddress() + "/live-res/user/video/";
  Json::Value row(Json::objectValue);
  row["live_url"] = "local/live/class-stream.mp4";
  row["playback_url"] = R"([{"play_url":"local/live/300005_1.mp4"},{"play_url":"rtmp://elsewhere/1"}])";
  live_.resolveVideoFiles(row);
  EXPECT_EQ(row["live_url"].asString(), base + "local/live/class-stream.mp4");
  const auto list = plat::json::parse(row["playback_url"].asString());
  ASSERT_TRUE(list && list->isArray() && list->size() == 2u);
  EXPECT_EQ((*list)[0]["play_url"].asString(), base + "local/live/300005_1.mp4");
  EXPECT_EQ((*list)[1]["play_url"].asString(), "rtmp://elsewhere/1");
  Json::Value elsewhere(Json::objectValue);
  elsewhere["live_url"] = "rtmp://live.elsewhere/live/1";
  live_.resolveVideoFiles(elsewhere);
  EXPECT_EQ(elsewhere["live_url"].asString(), "rtmp://live.elsewhere/live/1");
  EXPECT_FALSE(elsewhere.isMember("playback_url")) << "nothing added";

  // The seeded live course's stream is a file of the local content.
  bool found = false;
  for (const testnet::LocalCourse& course : content_.courses()) {
    if (course.recordId != "300004") continue;
    found = true;
    const std::string path = course.record["live_url"].asString();
    ASSERT_EQ(path.find("://"), std::string::npos) << path;
    EXPECT_TRUE(std::filesystem::is_regular_file(content_.filesFolder() + "/user/video/" + path)) << path;
  }
  EXPECT_TRUE(found);
}

TEST_F(CourseServicesTest, ListsGoNewestFirstPagedByTheirCursor) {
  ASSERT_EQ(codeOf(live_.reserve(from(seeded::kStudent, {{"course_id", "300002"}}))), 0);
  const Answer all = reservations(seeded::kStudent);
  EXPECT_EQ(idsOf(all), (std::vector<std::string>{"300002", "300001"})) << "by create_time, newest first";
  const Answer first = live_.reservationList(from(seeded::kStudent, {{"create_time", "-1"}, {"page_size", "1"}}));
  ASSERT_EQ(idsOf(first), std::vector<std::string>{"300002"});
  const std::string cursor = plat::json::textForm(contentOf(first)[0]["create_time"]);
  const Answer next = live_.reservationList(from(seeded::kStudent, {{"create_time", cursor}, {"page_size", "1"}}));
  EXPECT_EQ(idsOf(next), std::vector<std::string>{"300001"});
  const Answer end = live_.reservationList(
      from(seeded::kStudent, {{"create_time", plat::json::textForm(contentOf(next)[0]["create_time"])}, {"page_size", "1"}}));
  EXPECT_TRUE(idsOf(end).empty());

  const Answer lessons = lessons_.studyList(from(seeded::kStudent, {{"target_uid", seeded::kStudent}, {"create_time", "-1"},
                                                           {"page_size", "8"}}));
  ASSERT_EQ(idsOf(lessons), (std::vector<std::string>{"600001", "600002"}));
  EXPECT_EQ(contentOf(lessons)[0]["create_time"].asInt64(), seeded::servedTime(1799496000000));
  EXPECT_EQ(contentOf(lessons)[0]["unpay_price"].asInt(), 0) << "paid in full, as the bills say";
  EXPECT_EQ(contentOf(lessons)[0]["price"].asInt(), 2500);
  EXPECT_EQ(contentOf(lessons)[1]["evaluate_star"].asString(), "5");
  // Another user's lessons are not listed to the student.
  EXPECT_NE(codeOf(lessons_.studyList(from(seeded::kStudent, {{"target_uid", seeded::kTeacher}, {"page_size", "8"}}))), 0);

  const Answer records = live_.recordList(from(seeded::kStudent, {{"target_uid", seeded::kStudent}, {"page_size", "8"}}));
  ASSERT_EQ(idsOf(records), std::vector<std::string>{"299001"});
  EXPECT_EQ(contentOf(records)[0]["course_time"].asInt64(), seeded::servedTime(1798880400000));
}

TEST_F(CourseServicesTest, ALessonRecordIsReadByItsStudentAndTeacherOnly) {
  EXPECT_EQ(codeOf(lessons_.recordInfo(from(seeded::kStudent, {{"record_id", "600002"}}))), 0);
  EXPECT_EQ(codeOf(lessons_.recordInfo(from(seeded::kTeacher, {{"record_id", "600002"}}))), 0);
  EXPECT_EQ(codeOf(lessons_.recordInfo(from(kOtherTeacher, {{"record_id", "600002"}}))),
            testnet::kCourseNotFoundCode);
  EXPECT_EQ(codeOf(lessons_.recordInfo(from(seeded::kStudent, {{"record_id", "nope"}}))), testnet::kCourseNotFoundCode);
}

TEST_F(CourseServicesTest, DeletionsRemoveTheUsersRecordsAndTheSeedsComeOnce) {
  // Another user's deletion of the student's records removes nothing.
  ASSERT_EQ(codeOf(lessons_.deleteRecords(from(seeded::kTeacher, {{"record_ids", "600001,600002,"}}))), 0);
  EXPECT_EQ(lessons_.recordsOf(seeded::kStudent).size(), 2u);
  EXPECT_EQ(codeOf(lessons_.deleteRecords(from(seeded::kStudent, {{"record_ids", ","}}))), testnet::kCourseBadRequestCode);

  ASSERT_EQ(codeOf(lessons_.deleteRecords(from(seeded::kStudent, {{"record_ids", "600001,"}}))), 0);
  ASSERT_EQ(codeOf(live_.deleteRecords(from(seeded::kStudent, {{"record_ids", "299001,"}}))), 0);
  ASSERT_EQ(codeOf(live_.cancelReservation(from(seeded::kStudent, {{"course_id", "300001"}}))), 0);
  EXPECT_EQ(lessons_.recordsOf(seeded::kStudent).size(), 1u);
  EXPECT_TRUE(idsOf(live_.recordList(from(seeded::kStudent, {{"page_size", "8"}}))).empty());

  // The next start seeds again: what the user removed stays removed.
  seed();
  ASSERT_EQ(lessons_.recordsOf(seeded::kStudent).size(), 1u);
  EXPECT_EQ(lessons_.recordsOf(seeded::kStudent)[0].recordId, "600002");
  EXPECT_TRUE(idsOf(live_.recordList(from(seeded::kStudent, {{"page_size", "8"}}))).empty());
  EXPECT_TRUE(live_.reservationsOf(seeded::kStudent).empty());
}

TEST_F(CourseServicesTest, ASeedThatDoesNotHoldWritesNothing) {
  const std::string path = (folder_ / "bad-live.json").string();
  {
    std::ofstream out(path);
    out << R"({"reservations": [{"uid": "200003", "course_id": "300002"}, {"uid": "200003", "course_id": "300003"}]})";
  }
  std::string error;
  EXPECT_FALSE(live_.seedFromFile(path, &error));
  EXPECT_NE(error.find("bad-live.json"), std::string::npos) << error;
  EXPECT_TRUE(live_.reservationsOf("200003").empty()) << "the whole file is checked first";
  EXPECT_FALSE(lessons_.seedRecords(plat::json::parse(R"([{"record_id": "x", "student_uid": "1"}])").value(), &error));
}

TEST_F(CourseServicesTest, EachUserGetsTheEvaluationsReceivedNewestFirstByPages) {
  auto page = [this](const std::string& uid, const std::string& cursor, const std::string& size) {
    return lessons_.evaluationList(from(uid, {{"create_time", cursor}, {"page_size", size}}));
  };
  const Answer student = page(seeded::kStudent, "-1", "8");
  ASSERT_EQ(codeOf(student), 0);
  const Json::Value items = contentOf(student);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]["single_record_id"].asString(), "600001") << "newest first";
  EXPECT_EQ(items[0]["from_uid"].asString(), "200003");
  EXPECT_EQ(items[1]["tag"].asString(), "Good listener,,Asks questions") << "as sent, empty part kept";
  EXPECT_DOUBLE_EQ(items[1]["star"].asDouble(), 3.5);
  EXPECT_FALSE(items[0].isMember("to_uid"));
  // The next page starts below the cursor; a page holds "page_size" items.
  const Answer older = page(seeded::kStudent, plat::json::textForm(items[0]["create_time"]), "8");
  ASSERT_EQ(contentOf(older).size(), 1u);
  EXPECT_EQ(contentOf(older)[0]["single_record_id"].asString(), "600002");
  EXPECT_EQ(contentOf(page(seeded::kStudent, "-1", "1")).size(), 1u);
  // The teacher gets the student's rating only; another teacher none.
  const Json::Value teacher = contentOf(page("200001", "-1", "8"));
  ASSERT_EQ(teacher.size(), 1u);
  EXPECT_EQ(teacher[0]["from_uid"].asString(), seeded::kStudent);
  EXPECT_TRUE(contentOf(page(kOtherTeacher, "-1", "8")).empty());
  // Seeding again adds nothing.
  seed();
  EXPECT_EQ(contentOf(page(seeded::kStudent, "-1", "8")).size(), 2u);
  std::string error;
  EXPECT_FALSE(lessons_.seedEvaluations(plat::json::parse(R"([{"single_record_id": "x", "from_uid": "1"}])").value(), &error));
  EXPECT_FALSE(error.empty());
}

// A call for a lesson, as the two devices make it: the student's invitation
// gives a new room and the "201" to the teacher; the teacher's answer gives
// the student "203" with a new record id or "202"; either party's
// cancellation of the open call gives the teacher "204"; "im/notify" hands
// its content over as it stands. Every notice goes to the receiver's IM
// identifier, and a call belongs to its two parties.
class LessonCallTest : public CourseServicesTest {
 protected:
  void SetUp() override {
    CourseServicesTest::SetUp();
    lessons_.setNoticeSender([this](const std::string& to, const std::string& text) {
      notices.push_back({to, text});
    });
  }
  // The last notice: its receiver, tag and parsed "msg".
  struct Notice {
    std::string to;
    std::string tag;
    Json::Value msg;
  };
  Notice last() const {
    Notice n;
    if (notices.empty()) return n;
    n.to = notices.back().first;
    const auto text = plat::json::parse(notices.back().second).value_or(Json::Value());
    n.tag = text["tag"].asString();
    n.msg = plat::json::parse(text["msg"].asString()).value_or(Json::Value());
    return n;
  }
  Answer invite(const std::string& student, const std::string& teacher) {
    return lessons_.invite(from(student, {{"teacher_uid", teacher}, {"student_uid", student}}));
  }
  std::vector<std::pair<std::string, std::string>> notices;
};

TEST_F(LessonCallTest, AnInvitationGivesANewRoomAndTellsTheTeacher) {
  const Answer first = invite("100001", "200001");
  ASSERT_EQ(codeOf(first), 0) << first.body;
  const std::string room = contentOf(first)["room_id"].asString();
  EXPECT_FALSE(room.empty());
  EXPECT_EQ(contentOf(first)["unpay_money"].asInt(), 0);
  const Notice n = last();
  EXPECT_EQ(n.to, "200001");
  EXPECT_EQ(n.tag, "201");
  EXPECT_EQ(n.msg["uid"].asString(), "100001");
  EXPECT_EQ(n.msg["nickname"].asString(), "Mia Chen");
  EXPECT_TRUE(n.msg.isMember("avatar"));
  EXPECT_EQ(n.msg["room_id"].asString(), room);
  EXPECT_EQ(n.msg["to_uid"].asString(), "200001");
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_LE(std::llabs(n.msg["msg_time"].asInt64() - now), 5) << "Unix seconds of the server's clock";
  const Answer second = invite("100002", "200001");
  EXPECT_NE(contentOf(second)["room_id"].asString(), room) << "each call its own room";
}

TEST_F(LessonCallTest, RefusedInvitations) {
  // Another student's name, oneself, a student, nobody.
  EXPECT_EQ(codeOf(lessons_.invite(from("100001", {{"teacher_uid", "200001"}, {"student_uid", "100002"}}))),
            testnet::kCourseBadRequestCode);
  EXPECT_EQ(codeOf(invite("200001", "200001")), 1201);
  EXPECT_EQ(codeOf(invite("100001", "100002")), 1201);
  EXPECT_EQ(codeOf(invite("100001", "999999")), 1201);
  EXPECT_EQ(codeOf(lessons_.invite(from("100001", {{"teacher_uid", "200001"}, {"student_uid", "100001"}}, "bad"))),
            208);
  EXPECT_TRUE(notices.empty());
}

TEST_F(LessonCallTest, TheTeachersAnswerReachesTheStudent) {
  invite("100001", "200001");
  const Answer agreed =
      lessons_.agreeInvite(from("200001", {{"teacher_uid", "200001"}, {"student_uid", "100001"}}));
  ASSERT_EQ(codeOf(agreed), 0) << agreed.body;
  const std::string record = contentOf(agreed)["record_id"].asString();
  EXPECT_FALSE(record.empty());
  EXPECT_EQ(last().to, "100001");
  EXPECT_EQ(last().tag, "203");
  EXPECT_EQ(last().msg["record_id"].asString(), record);
  // That call is answered; a second answer finds none.
  EXPECT_EQ(codeOf(lessons_.refuseInvite(from("200001", {{"teacher_uid", "200001"}, {"student_uid", "100001"}}))),
            1201);
  invite("100001", "200001");
  ASSERT_EQ(codeOf(lessons_.refuseInvite(from("200001", {{"teacher_uid", "200001"}, {"student_uid", "100001"}}))),
            0);
  EXPECT_EQ(last().tag, "202");
  EXPECT_EQ(last().to, "100001");
  // Only the called teacher answers.
  invite("100001", "200001");
  EXPECT_EQ(codeOf(lessons_.agreeInvite(from("200002", {{"teacher_uid", "200001"}, {"student_uid", "100001"}}))),
            testnet::kCourseBadRequestCode);
}

TEST_F(LessonCallTest, EitherPartyCancelsTheOpenCallAndTheTeacherHearsIt) {
  for (const char* canceller : {"100001", "200001"}) {
    const std::string room = contentOf(invite("100001", "200001"))["room_id"].asString();
    const size_t before = notices.size();
    const Answer cancelled = lessons_.cancelInvite(
        from(canceller, {{"teacher_uid", "200001"}, {"student_uid", "100001"}, {"room_id", room}}));
    ASSERT_EQ(codeOf(cancelled), 0) << canceller << cancelled.body;
    ASSERT_EQ(notices.size(), before + 1);
    EXPECT_EQ(last().to, "200001");
    EXPECT_EQ(last().tag, "204");
    EXPECT_EQ(last().msg["uid"].asString(), "100001");
    EXPECT_EQ(last().msg["room_id"].asString(), room);
    // Once: the call is over.
    EXPECT_EQ(codeOf(lessons_.cancelInvite(
                  from(canceller, {{"teacher_uid", "200001"}, {"student_uid", "100001"}, {"room_id", room}}))),
              1201);
  }
  // A stranger to the call cannot end it.
  const std::string room = contentOf(invite("100001", "200001"))["room_id"].asString();
  EXPECT_EQ(codeOf(lessons_.cancelInvite(
                from("100002", {{"teacher_uid", "200001"}, {"student_uid", "100001"}, {"room_id", room}}))),
            testnet::kCourseBadRequestCode);
}

TEST_F(LessonCallTest, ANoticeOfTheApplicationGoesOutAsItStands) {
  const std::string content = R"({"tag":"gid","msg":"@TGS#2000001"})";
  ASSERT_EQ(codeOf(lessons_.notify(from("200001", {{"to_uid", "100001"}, {"content", content}}))), 0);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], (std::pair<std::string, std::string>{"100001", content}));
  EXPECT_EQ(codeOf(lessons_.notify(from("200001", {{"to_uid", "999999"}, {"content", content}}))), 1201);
  EXPECT_EQ(codeOf(lessons_.notify(from("200001", {{"to_uid", "100001"}, {"content", "not json"}}))),
            testnet::kCourseBadRequestCode);
  EXPECT_EQ(notices.size(), 1u);
}

// A lesson agreed at the test's clock and stopped later.
class LessonStopTest : public LessonCallTest {
 protected:
  void SetUp() override {
    LessonCallTest::SetUp();
    lessons_.setClockForTesting([this] { return nowMs; });
  }
  // Agrees a call of the student to teacher 200001 (3000 fen a minute) and
  // answers its record id.
  std::string agreed() {
    invite("100001", "200001");
    const Answer agree = lessons_.agreeInvite(from("200001", {{"teacher_uid", "200001"}, {"student_uid", "100001"}}));
    return contentOf(agree)["record_id"].asString();
  }
  Answer stop(const std::string& uid, const std::string& record) {
    return lessons_.stop(from(uid, {{"record_id", record}}));
  }
  int64_t nowMs = 1800000000000;
};

TEST_F(LessonStopTest, TheStopChargesTheMinutesOnceAndTellsTheOtherParty) {
  struct Case {
    const char* name;
    int64_t balance;    // the student's available fen at the stop
    int64_t elapsedMs;  // since the agreement
    const char* stopper;
    int64_t minutes, fee, unpaid;
    const char* told;
  };
  const Case cases[] = {
      {"under a minute counts as one", 30000, 20000, "100001", 1, 3000, 0, "200001"},
      {"whole minutes, cut off", 30000, 3 * 60000 + 59000, "200001", 3, 9000, 0, "100001"},
      {"what the balance does not cover stays unpaid", 5000, 2 * 60000, "100001", 2, 6000, 1000, "200001"},
      {"an empty balance pays nothing", 0, 60000, "100001", 1, 3000, 3000, "200001"},
  };
  testnet::MoneyLedger ledger(server_.store());
  ASSERT_NE(ledger.open("100001", 0), testnet::MoneyMove::kFailed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The student's balance as the case wants it.
    const int64_t held = ledger.balance("100001").available;
    if (held > c.balance) ledger.debit("100001", held - c.balance, "test", "set");
    if (held < c.balance) ledger.credit("100001", c.balance - held, "test", "set");
    const std::string record = agreed();
    ASSERT_FALSE(record.empty());
    nowMs += c.elapsedMs;
    notices.clear();
    const Answer first = stop(c.stopper, record);
    ASSERT_EQ(codeOf(first), 0) << first.body;
    const Json::Value content = contentOf(first);
    EXPECT_EQ(content["duration"].asInt64(), c.minutes);
    EXPECT_EQ(content["original_price"].asInt64(), c.fee);
    EXPECT_EQ(content["total_price"].asInt64(), c.fee);
    EXPECT_EQ(content["unpay_price"].asInt64(), c.unpaid);
    EXPECT_EQ(ledger.balance("100001").available, c.balance - (c.fee - c.unpaid));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(last().to, c.told);
    EXPECT_EQ(last().tag, "205");
    EXPECT_EQ(last().msg, content);
    // Stopped again, later, by either party: the same figures, no second
    // fee, no second notice.
    nowMs += 10 * 60000;
    for (const char* again : {"100001", "200001"}) {
      const Answer repeat = stop(again, record);
      EXPECT_EQ(codeOf(repeat), 0);
      EXPECT_EQ(contentOf(repeat), content);
    }
    EXPECT_EQ(ledger.balance("100001").available, c.balance - (c.fee - c.unpaid));
    EXPECT_EQ(notices.size(), 1u);
    // The record keeps what the lesson came to.
    const Answer info = lessons_.recordInfo(from("100001", {{"record_id", record}}));
    ASSERT_EQ(codeOf(info), 0) << info.body;
    EXPECT_EQ(contentOf(info)["duration"].asInt64(), c.minutes);
    EXPECT_EQ(contentOf(info)["unpay_price"].asInt64(), c.unpaid);
    EXPECT_EQ(contentOf(info)["teacher_uid"].asString(), "200001");
  }
}

TEST_F(LessonStopTest, OnlyThePartiesStopAnAgreedLesson) {
  const std::string record = agreed();
  EXPECT_EQ(codeOf(stop("100002", record)), 1202) << "not a party";
  EXPECT_EQ(codeOf(stop("100001", "call999")), 1202) << "no such lesson";
  EXPECT_EQ(codeOf(lessons_.stop(from("100001", {{"record_id", record}}, "bad"))), 208);
  // An open call is no lesson yet.
  const Answer open = invite("100001", "200002");
  EXPECT_EQ(codeOf(stop("100001", "call" + contentOf(open)["room_id"].asString())), 1202);
  EXPECT_FALSE(lessons_.endOf(record));
  EXPECT_EQ(codeOf(stop("200001", record)), 0);
  EXPECT_TRUE(lessons_.endOf(record));
}

TEST_F(LessonStopTest, AnEndedLessonTakesOneEvaluationPerParty) {
  const std::string record = agreed();
  auto submit = [&](const std::string& uid, const char* star, const char* tags) {
    return codeOf(lessons_.submitEvaluation(
        from(uid, {{"single_record_id", record}, {"star", star}, {"tagStr", tags}})));
  };
  EXPECT_EQ(submit("100001", "4", "Patient"), 1202) << "the lesson runs";
  nowMs += 60000;
  ASSERT_EQ(codeOf(stop("100001", record)), 0);
  EXPECT_EQ(submit("100001", "0", ""), testnet::kCourseBadRequestCode);
  EXPECT_EQ(submit("100001", "6", ""), testnet::kCourseBadRequestCode);
  EXPECT_EQ(submit("100002", "4", ""), 1202) << "not a party";
  EXPECT_EQ(submit("100001", "3", "Patient"), 0);
  EXPECT_EQ(submit("100001", "5", "Patient,Clear"), 0) << "a later one replaces it";
  const Answer received = lessons_.evaluationList(from("200001", {{"create_time", "-1"}, {"page_size", "50"}}));
  int found = 0;
  for (const Json::Value& item : contentOf(received)) {
    if (item["single_record_id"].asString() != record) continue;
    ++found;
    EXPECT_EQ(item["from_uid"].asString(), "100001");
    EXPECT_EQ(item["star"].asInt64(), 5);
    EXPECT_EQ(item["tag"].asString(), "Patient,Clear");
  }
  EXPECT_EQ(found, 1);
  EXPECT_EQ(contentOf(lessons_.recordInfo(from("100001", {{"record_id", record}})))["evaluate_status"].asInt(), 1);
}

}  // namespace
