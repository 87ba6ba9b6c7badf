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
#include <set>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "testnet/appserver/BillDetailService.h"
#include "testnet/appserver/CourseAnswers.h"
#include "testnet/appserver/LessonService.h"
#include "testnet/appserver/LiveCourseService.h"
#include "testnet/appserver/LiveRoomService.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/MoneyLedger.h"
#include "testnet/appserver/MoneyService.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/testnet/SeededAccounts.h"
#include "tests/testnet/SeededTimes.h"
#include "tests/platform/net/NetTestSupport.h"

namespace {

using testnet::Answer;
using testnet::RecordedRequest;

// A teacher with no seeded reservations or evaluations and no part in the lesson records used
// here, which makes this the outsider in tests of ownership.
constexpr const char* kOtherTeacher = "200002";

// Calls the services' methods directly with requests built by hand, so no HTTP and no request
// signature is involved; only the sign-in fields count. The server still runs, because the
// services keep their data in its store.
class CourseServicesTest : public nettest::LoopbackTest {
 protected:
  // The order matters: the base starts the server, the local content brings the accounts that
  // sign-ins are checked against, and the services are installed before their seeds are written.
  void SetUp() override {
    LoopbackTest::SetUp();
    std::string error;
    ASSERT_TRUE(content_.load(testnet::LocalContent::defaultFolder(), &error)) << error;
    ASSERT_TRUE(content_.applyTo(server_, &error)) << error;
    ASSERT_TRUE(lessons_.install(&error)) << error;
    ASSERT_TRUE(live_.install(&error)) << error;
    seed();
  }
  // Kept apart from SetUp so that a test can call it again, which is what the next start of a
  // server would do.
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
    // Stays empty for a uid without a seeded account, and the request then carries an empty token.
    std::string held;
    for (const auto& account : content_.accounts()) {
      if (account.uid == uid) held = account.loginToken;
    }
    // A given token replaces the seeded one, which is how the tests make a sign-in that does not
    // hold.
    request.queryFields = {{"login_uid", uid}, {"login_token", token ? token : held}};
    for (auto& field : fields) request.queryFields.push_back(std::move(field));
    return request;
  }
  static Json::Value envelope(const Answer& answer) { return plat::json::parse(answer.body).value_or(Json::Value()); }
  static int codeOf(const Answer& answer) { return envelope(answer)["code"].asInt(); }
  static Json::Value contentOf(const Answer& answer) { return envelope(answer)["content"]; }
  // Ids are compared in their text form and in list order, so a comparison checks the sorting as
  // well. An answer without content gives an empty list.
  static std::vector<std::string> idsOf(const Answer& answer) {
    std::vector<std::string> ids;
    for (const Json::Value& row : contentOf(answer)) ids.push_back(plat::json::textForm(row["record_id"]));
    return ids;
  }
  // A create_time of -1 asks for the first page, and 8 is more than the tests here ever reserve.
  Answer reservations(const std::string& uid) {
    return live_.reservationList(from(uid, {{"create_time", "-1"}, {"page_size", "8"}}));
  }

  testnet::LocalContent content_;
  testnet::LessonService lessons_{server_};
  testnet::LiveCourseService live_{server_};
};

// Runs the same two bad sign-ins against every route in the table: a known user with a wrong
// token, and a request with no login fields. Both must end in 208.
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
  // The ids are real ones of the student. A route that acted before checking the sign-in would
  // delete or cancel something, and the last lines would show it.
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
  // Both counts are the seeded state: two lesson records and the one reservation.
  EXPECT_EQ(live_.reservationsOf(seeded::kStudent), std::vector<std::string>{"300001"});
}

// The end page's bill is what the ledger holds of the course for the one
// who asks: a viewer's payments of it, the teacher's income of it; bills
// of another course count nothing.
TEST_F(CourseServicesTest, TheEndPagesBillIsWhatTheLedgerHoldsOfTheCourse) {
  // A second ledger object over the server's store; what it books is what the service's bill
  // reads.
  testnet::MoneyLedger ledger(server_.store());
  ASSERT_EQ(ledger.open(seeded::kStudent, 30000), testnet::MoneyMove::kMoved);
  // A negative delta is a payment and a positive one an income. The last two figures are left out
  // of the bill when they are 0.
  struct Move {
    const char* uid;
    int64_t delta;
    const char* kind;
    const char* course;
    int64_t unpaid, original;
  };
  int reference = 0;
  // The student pays 1000, 300, 500 and 10 in course 300004. The 700 paid and the 600 earned in
  // 300005 are there to be left out of every sum.
  for (const Move& m : {Move{seeded::kStudent, -1000, testnet::MoneyLedger::kLiveLesson, "300004", 200, 1500},
                        Move{seeded::kStudent, -300, testnet::MoneyLedger::kGift, "300004", 0, 0},
                        Move{seeded::kStudent, -500, testnet::MoneyLedger::kReward, "300004", 0, 0},
                        Move{seeded::kStudent, -10, testnet::MoneyLedger::kBarrage, "300004", 0, 0},
                        Move{seeded::kStudent, -700, testnet::MoneyLedger::kGift, "300005", 0, 0},
                        Move{"200003", 1800, testnet::MoneyLedger::kGift, "300004", 0, 0},
                        Move{"200003", 600, testnet::MoneyLedger::kGift, "300005", 0, 0}}) {
    testnet::MoneyLedger::Movement bill;
    bill.uid = m.uid;
    bill.delta = m.delta;
    bill.kind = m.kind;
    // A running number gives each movement a reference of its own, so that none can be taken for a
    // repeat of another.
    bill.reference = "end-page-" + std::to_string(++reference);
    bill.face["order_id"] = m.course;
    // Gifts, rewards and barrages carry neither field, as nothing of them is unpaid or reduced.
    if (m.unpaid > 0) bill.face["unpay_price"] = Json::Int64(m.unpaid);
    if (m.original > 0) bill.face["original_price"] = Json::Int64(m.original);
    ASSERT_EQ(ledger.move(bill), testnet::MoneyMove::kMoved) << reference;
  }
  // Course 300004 of teacher 200003, 45 minutes.
  struct Case {
    const char* name;
    const char* uid;
    const char* type;
    int code;
    int64_t total, unpaid, original, classFee, gifts, rewards;
  };
  // The viewer's total is 1000 + 300 + 500 + 10 = 1810. The original price is 2310: the lesson
  // counts with its 1500, and the bills that name none count with their amounts, 810. The barrage
  // is in the total but has no line of its own. Type 2 asks as a viewer and type 1 as the course's
  // teacher, which is refused to anybody else.
  for (const Case& c :
       {Case{"a viewer's payments", seeded::kStudent, "2", 0, 1810, 200, 2310, 1000, 300, 500},
        Case{"a viewer who paid nothing", "100002", "2", 0, 0, 0, 0, 0, 0, 0},
        Case{"the teacher's income", "200003", "1", 0, 1800, 0, 1800, 0, 1800, 0},
        Case{"another's owner bill", seeded::kStudent, "1", testnet::kCourseBadRequestCode, 0, 0, 0, 0, 0, 0},
        Case{"another teacher's owner bill", kOtherTeacher, "1", testnet::kCourseBadRequestCode, 0, 0, 0, 0, 0, 0},
        Case{"no type", seeded::kStudent, "", testnet::kCourseBadRequestCode, 0, 0, 0, 0, 0, 0}}) {
    SCOPED_TRACE(c.name);
    const Answer answer = live_.bills(from(c.uid, {{"course_id", "300004"}, {"type", c.type}}));
    ASSERT_EQ(codeOf(answer), c.code);
    // A refused request has no bill to compare.
    if (c.code != 0) continue;
    const Json::Value bill = contentOf(answer);
    EXPECT_EQ(bill["total_price"].asInt64(), c.total);
    EXPECT_EQ(bill["bills_total_price"].asInt64(), c.total);
    EXPECT_EQ(bill["unpay_price"].asInt64(), c.unpaid);
    EXPECT_EQ(bill["original_price"].asInt64(), c.original);
    EXPECT_EQ(bill["class_total_price"].asInt64(), c.classFee);
    EXPECT_EQ(bill["gift_total_price"].asInt64(), c.gifts);
    EXPECT_EQ(bill["reward_total_price"].asInt64(), c.rewards);
    // The price and the duration come from the course and not from the bills, so a viewer who paid
    // nothing gets them too.
    EXPECT_EQ(bill["class_unit_price"].asInt64(), 600) << "the minute price";
    EXPECT_EQ(bill["duration"].asInt64(), 45);
    EXPECT_EQ(bill["course_id"].asString(), "300004");
    EXPECT_EQ(plat::json::textForm(bill["type"]), c.type);
  }
  // An unknown course has its own code, different from a wrong type or a wrong asker.
  EXPECT_EQ(codeOf(live_.bills(from(seeded::kStudent, {{"course_id", "399999"}, {"type", "2"}}))),
            testnet::kCourseNotFoundCode);
}

// Goes through a reservation's life: the seeded one, a second user's, the first user's
// cancellation and the refused ones. The course's figure is the seeded number plus the
// reservations held at the moment, so it changes for everyone at once.
TEST_F(CourseServicesTest, ReservationsBelongToTheirUserAndCountIntoTheCourse) {
  const Answer mine = reservations(seeded::kStudent);
  ASSERT_EQ(codeOf(mine), 0);
  ASSERT_EQ(idsOf(mine), std::vector<std::string>{"300001"});
  const Json::Value row = contentOf(mine)[0];
  EXPECT_EQ(row["subscribe_status"].asInt(), 1);
  EXPECT_EQ(row["subscribe_number"].asInt(), 15) << "the seeded 14 and the student's";
  EXPECT_EQ(row["create_time"].asInt64(), seeded::servedTime(1798761600000)) << "the seed's seconds in milliseconds";
  EXPECT_EQ(row["course_time"].asInt64(), seeded::servedTime(1801386000000));
  // course_content is JSON held as text inside the JSON answer and needs a parse of its own.
  const auto post = plat::json::parse(row["course_content"].asString());
  ASSERT_TRUE(post && post->isObject());
  EXPECT_EQ((*post)["msg"].asString(), "Small talk that works");
  EXPECT_EQ((*post)["image"].asString(), "local/course/300001.jpg");

  // Another user's list is their own; their reservation counts for both.
  EXPECT_TRUE(idsOf(reservations(kOtherTeacher)).empty());
  ASSERT_EQ(codeOf(live_.reserve(from(kOtherTeacher, {{"course_id", "300001"}}))), 0);
  // Both users read the same new figure: 14 seeded and two reservations are 16.
  const Json::Value theirs = contentOf(reservations(kOtherTeacher))[0];
  EXPECT_EQ(theirs["subscribe_number"].asInt(), 16);
  EXPECT_EQ(contentOf(reservations(seeded::kStudent))[0]["subscribe_number"].asInt(), 16);

  // Cancelling takes out only the asking user's.
  ASSERT_EQ(codeOf(live_.cancelReservation(from(seeded::kStudent, {{"course_id", "300001"}}))), 0);
  EXPECT_TRUE(idsOf(reservations(seeded::kStudent)).empty());
  // The other user's reservation of the same course outlives the cancellation, so the deletion
  // must match the user as well as the course.
  EXPECT_EQ(idsOf(reservations(kOtherTeacher)), std::vector<std::string>{"300001"});
  // A lesson or an unknown course takes no reservation.
  EXPECT_EQ(codeOf(live_.reserve(from(seeded::kStudent, {{"course_id", "300003"}}))), testnet::kCourseNotFoundCode);
  // An id that is no number at all is answered like an unknown one.
  EXPECT_EQ(codeOf(live_.reserve(from(seeded::kStudent, {{"course_id", "nope"}}))), testnet::kCourseNotFoundCode);
}

// A live course's stream and a recording's files that the seed names by a
// path of the local content's videos answer the server's whole address of
// the file; whole addresses stay as they are.
TEST_F(CourseServicesTest, SeededVideoPathsAnswerTheServersAddressOfTheFile) {
  const std::string base = server_.baseAddress() + "/live-res/user/video/";
  Json::Value row(Json::objectValue);
  row["live_url"] = "local/live/class-stream.mp4";
  // Mixes a local path and a whole address in one list, so that each entry has to be judged by
  // itself. The list is JSON text, and it must still be text afterwards.
  row["playback_url"] = R"([{"play_url":"local/live/300005_1.mp4"},{"play_url":"rtmp://elsewhere/1"}])";
  // Changes the row in place; nothing is returned.
  live_.resolveVideoFiles(row);
  EXPECT_EQ(row["live_url"].asString(), base + "local/live/class-stream.mp4");
  const auto list = plat::json::parse(row["playback_url"].asString());
  ASSERT_TRUE(list && list->isArray() && list->size() == 2u);
  EXPECT_EQ((*list)[0]["play_url"].asString(), base + "local/live/300005_1.mp4");
  EXPECT_EQ((*list)[1]["play_url"].asString(), "rtmp://elsewhere/1");
  // A row without a playback list: its whole address stays, and the missing member must not appear
  // as an empty one.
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
    // A path with a scheme would be a whole address, and looking for it on the disk would mean
    // nothing.
    ASSERT_EQ(path.find("://"), std::string::npos) << path;
    EXPECT_TRUE(std::filesystem::is_regular_file(content_.filesFolder() + "/user/video/" + path)) << path;
  }
  // Without this the test would pass quietly if the seeds lost the course and the loop never
  // reached its checks.
  EXPECT_TRUE(found);
}

// The cursor is the create_time of the last row received, and the next page holds rows strictly
// older than it. With one row a page: first 300002, then 300001, then an empty page that tells the
// caller to stop.
TEST_F(CourseServicesTest, ListsGoNewestFirstPagedByTheirCursor) {
  // Reserved now, so that the user has two rows with different times to page through.
  ASSERT_EQ(codeOf(live_.reserve(from(seeded::kStudent, {{"course_id", "300002"}}))), 0);
  const Answer all = reservations(seeded::kStudent);
  EXPECT_EQ(idsOf(all), (std::vector<std::string>{"300002", "300001"})) << "by create_time, newest first";
  const Answer first = live_.reservationList(from(seeded::kStudent, {{"create_time", "-1"}, {"page_size", "1"}}));
  ASSERT_EQ(idsOf(first), std::vector<std::string>{"300002"});
  // The cursor goes back exactly as it was served, in milliseconds. The seeds' own seconds would
  // not compare with the served times.
  const std::string cursor = plat::json::textForm(contentOf(first)[0]["create_time"]);
  const Answer next = live_.reservationList(from(seeded::kStudent, {{"create_time", cursor}, {"page_size", "1"}}));
  EXPECT_EQ(idsOf(next), std::vector<std::string>{"300001"});
  const Answer end = live_.reservationList(
      from(seeded::kStudent, {{"create_time", plat::json::textForm(contentOf(next)[0]["create_time"])}, {"page_size", "1"}}));
  // The row the cursor came from must not be sent again, or paging would never end.
  EXPECT_TRUE(idsOf(end).empty());

  const Answer lessons = lessons_.studyList(from(seeded::kStudent, {{"target_uid", seeded::kStudent}, {"create_time", "-1"},
                                                           {"page_size", "8"}}));
  // Lessons go by the same order, so 600001 is the newer of the two.
  ASSERT_EQ(idsOf(lessons), (std::vector<std::string>{"600001", "600002"}));
  EXPECT_EQ(contentOf(lessons)[0]["create_time"].asInt64(), seeded::servedTime(1799496000000));
  EXPECT_EQ(contentOf(lessons)[0]["unpay_price"].asInt(), 0) << "paid in full, as the bills say";
  EXPECT_EQ(contentOf(lessons)[0]["price"].asInt(), 2500);
  EXPECT_EQ(contentOf(lessons)[1]["evaluate_star"].asString(), "5");
  // Another user's lessons are not listed to the student.
  EXPECT_NE(codeOf(lessons_.studyList(from(seeded::kStudent, {{"target_uid", seeded::kTeacher}, {"page_size", "8"}}))), 0);

  // No create_time is given here: a list without a cursor starts at the newest row.
  const Answer records = live_.recordList(from(seeded::kStudent, {{"target_uid", seeded::kStudent}, {"page_size", "8"}}));
  ASSERT_EQ(idsOf(records), std::vector<std::string>{"299001"});
  EXPECT_EQ(contentOf(records)[0]["course_time"].asInt64(), seeded::servedTime(1798880400000));
}

// A user with no part in the lesson gets the same code as for a record that does not exist, so the
// answer does not reveal that the record is there.
TEST_F(CourseServicesTest, ALessonRecordIsReadByItsStudentAndTeacherOnly) {
  EXPECT_EQ(codeOf(lessons_.recordInfo(from(seeded::kStudent, {{"record_id", "600002"}}))), 0);
  EXPECT_EQ(codeOf(lessons_.recordInfo(from(seeded::kTeacher, {{"record_id", "600002"}}))), 0);
  EXPECT_EQ(codeOf(lessons_.recordInfo(from(kOtherTeacher, {{"record_id", "600002"}}))),
            testnet::kCourseNotFoundCode);
  EXPECT_EQ(codeOf(lessons_.recordInfo(from(seeded::kStudent, {{"record_id", "nope"}}))), testnet::kCourseNotFoundCode);
}

// A deletion names records by a comma-separated list that may end in a comma, and it touches only
// rows of the user who asks. Naming another user's records is no error: it answers 0 and removes
// nothing. A list with no id in it is a bad request.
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
  // Two records were seeded and one deleted; the second seeding must not bring the deleted one
  // back, although the file still names it.
  ASSERT_EQ(lessons_.recordsOf(seeded::kStudent).size(), 1u);
  EXPECT_EQ(lessons_.recordsOf(seeded::kStudent)[0].recordId, "600002");
  EXPECT_TRUE(idsOf(live_.recordList(from(seeded::kStudent, {{"page_size", "8"}}))).empty());
  // A cancelled reservation is remembered in the same way as a deleted record.
  EXPECT_TRUE(live_.reservationsOf(seeded::kStudent).empty());
}

// The first reservation of the file is a good one and the second names a lesson, which takes none.
// If rows were written while reading, the first would be left behind.
TEST_F(CourseServicesTest, ASeedThatDoesNotHoldWritesNothing) {
  const std::string path = (folder_ / "bad-live.json").string();
  {
    // The inner block closes the stream, and so writes the file out, before the service reads it.
    std::ofstream out(path);
    out << R"({"reservations": [{"uid": "200003", "course_id": "300002"}, {"uid": "200003", "course_id": "300003"}]})";
  }
  std::string error;
  EXPECT_FALSE(live_.seedFromFile(path, &error));
  // The message must name the file, so that a person with several seed files knows which one to
  // correct.
  EXPECT_NE(error.find("bad-live.json"), std::string::npos) << error;
  EXPECT_TRUE(live_.reservationsOf("200003").empty()) << "the whole file is checked first";
  // A lesson record with only an id and a student lacks the rest of what it must hold, and is
  // refused.
  EXPECT_FALSE(lessons_.seedRecords(plat::json::parse(R"([{"record_id": "x", "student_uid": "1"}])").value(), &error));
}

TEST_F(CourseServicesTest, EachUserGetsTheEvaluationsReceivedNewestFirstByPages) {
  // Takes cursor and size as text, because request fields are text.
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
  // Half stars are kept, so the value is read as a double and not as a whole number.
  EXPECT_DOUBLE_EQ(items[1]["star"].asDouble(), 3.5);
  // The receiver is the one who asks, so the rows do not repeat it.
  EXPECT_FALSE(items[0].isMember("to_uid"));
  // The next page starts below the cursor; a page holds "page_size" items.
  const Answer older = page(seeded::kStudent, plat::json::textForm(items[0]["create_time"]), "8");
  // The cursor is the newer evaluation's own time, so only the older of the two is left.
  ASSERT_EQ(contentOf(older).size(), 1u);
  EXPECT_EQ(contentOf(older)[0]["single_record_id"].asString(), "600002");
  EXPECT_EQ(contentOf(page(seeded::kStudent, "-1", "1")).size(), 1u);
  // The teacher gets the student's rating only; another teacher none.
  const Json::Value teacher = contentOf(page("200001", "-1", "8"));
  ASSERT_EQ(teacher.size(), 1u);
  EXPECT_EQ(teacher[0]["from_uid"].asString(), seeded::kStudent);
  // An evaluation is listed to its receiver alone; a teacher who got none has an empty list, not
  // an error.
  EXPECT_TRUE(contentOf(page(kOtherTeacher, "-1", "8")).empty());
  // Seeding again adds nothing.
  seed();
  // Still two after the second seeding, so an evaluation that is already there is not added again.
  EXPECT_EQ(contentOf(page(seeded::kStudent, "-1", "8")).size(), 2u);
  std::string error;
  // This evaluation names its lesson and its author but no receiver or stars, and the refusal must
  // come with a message.
  EXPECT_FALSE(lessons_.seedEvaluations(plat::json::parse(R"([{"single_record_id": "x", "from_uid": "1"}])").value(), &error));
  EXPECT_FALSE(error.empty());
}

// The coins of the rooms and the seeded history, through the money ledger
// as the wallet, the bill details and the end pages read it.
class LedgerStoryTest : public CourseServicesTest {
 protected:
  // The lesson and live services are set up first by the base fixture. The three services added
  // here work over the same store, so a coin spent in a room shows up in the wallet and in the
  // bill details.
  void SetUp() override {
    CourseServicesTest::SetUp();
    std::string error;
    ASSERT_TRUE(money_.install(&error)) << error;
    ASSERT_TRUE(room_.install(&error)) << error;
    ASSERT_TRUE(details_.install(&error)) << error;
  }
  // The user's bills as the wallet lists them, newest first.
  Json::Value walletOf(const std::string& uid) {
    // A page of 100 is larger than any list in these tests, so one call reads the whole wallet.
    return contentOf(money_.billList(from(uid, {{"create_time", "-1"}, {"page_size", "100"}})));
  }
  // The bills of that list of one kind.
  static std::vector<Json::Value> ofKind(const Json::Value& bills, int orderSrc) {
    // Holds copies, so a caller may pass a wallet that is only a temporary value.
    std::vector<Json::Value> out;
    for (const Json::Value& bill : bills) {
      // Kinds the tests look for: 2 live lesson, 3 one-to-one lesson, 5 reward, 6 barrage, 8 gift,
      // 9 playback and 13 the opening credit.
      if (bill["order_src"].asInt() == orderSrc) out.push_back(bill);
    }
    return out;
  }

  testnet::MoneyService money_{server_};
  // Works on the live-course service of the base fixture, which is constructed before this member
  // and destroyed after it.
  testnet::LiveRoomService room_{server_, live_};
  testnet::BillDetailService details_{server_};
};

// A gift, a reward, a barrage and a bought playback each leave the viewer
// a bill of its own kind whose row shows the course's teacher (the wallet's
// picture and name, the bill detail's first line), and the teacher, but
// for the barrage, an income of the same kind that shows the viewer. The
// room reads the minute price in fen, which a playback's minutes cost.
TEST_F(LedgerStoryTest, RoomChargesAreBilledAsTheirKindsEachShowingTheOtherParty) {
  testnet::MoneyLedger ledger(server_.store());
  // The opening credit is itself a bill of the student's wallet, counted at the end of the test.
  ASSERT_EQ(ledger.open(seeded::kStudent, 30000), testnet::MoneyMove::kMoved);
  auto recorded = live_.liveCourse("300005");
  ASSERT_TRUE(recorded);
  // The playback costs its remaining minutes times the minute price: 3 x 600 = 1800 fen. The
  // changed course is written back to the store, because the room reads it from there.
  recorded->record["remain_buy_time"] = 3;
  std::string error;
  ASSERT_TRUE(testnet::LocalData(server_.store()).putCourse(*recorded, &error)) << error;

  const Json::Value room = contentOf(room_.courseInfo(from(seeded::kStudent, {{"course_id", "300004"}})));
  EXPECT_EQ(room["course_unit_price"].asDouble(), 600) << "fen a minute, as the course lists send it";
  const Json::Value recording = contentOf(room_.courseInfo(from(seeded::kStudent, {{"course_id", "300005"}})));
  EXPECT_EQ(recording["remain_buy_time"].asInt(), 3);

  const std::string student = seeded::kStudent;
  ASSERT_EQ(codeOf(room_.present(from(student, {{"course_id", "300004"}, {"from_uid", student}, {"gift_id", "1"},
                                                {"gift_number", "1"}}))),
            0);
  ASSERT_EQ(codeOf(room_.reward(from(student, {{"course_id", "300004"}, {"reward_amount", "500"}}))), 0);
  ASSERT_EQ(codeOf(room_.barrage(from(student, {{"course_id", "300004"}}))), 0);
  ASSERT_EQ(codeOf(room_.buyPlayback(from(student, {{"course_id", "300005"}}))), 0);
  // 30000 - 8000 - 500 - 10 - 1800 leaves 19690 fen.
  EXPECT_EQ(ledger.balance(student).available, 30000 - 8000 - 500 - 10 - 3 * 600);

  // What a single charge must look like from both sides. teacherPaid is false for the barrage, for
  // which the teacher gets no income.
  struct Charge {
    const char* name;
    int orderSrc;
    int64_t fen;
    const char* course;
    const char* title;
    bool teacherPaid;
  };
  const Charge charges[] = {{"gift", 8, 8000, "300004", "Live now: everyday English", true},
                            {"reward", 5, 500, "300004", "Live now: everyday English", true},
                            {"barrage", 6, 10, "300004", "Live now: everyday English", false},
                            {"playback", 9, 1800, "300005", "Linking words for essays", true}};
  // Both wallets are read once, after all four charges, so the bill of one kind must not be
  // disturbed by the others.
  const Json::Value mine = walletOf(student);
  const Json::Value teachers = walletOf("200003");
  for (const Charge& c : charges) {
    SCOPED_TRACE(c.name);
    const auto paid = ofKind(mine, c.orderSrc);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0]["type"].asInt(), 2) << "an expense";
    EXPECT_EQ(paid[0]["amount"].asInt64(), c.fen);
    // The row's uid is the other party and not the owner of the wallet: the student sees the
    // teacher here, and the teacher sees the student below.
    EXPECT_EQ(paid[0]["uid"].asString(), "200003");
    EXPECT_EQ(paid[0]["nickname"].asString(), "Oliver Hayes");
    EXPECT_EQ(paid[0]["avatar"].asString(), "local/avatar/200003.jpg");
    EXPECT_EQ(paid[0]["order_id"].asString(), c.course);
    EXPECT_EQ(paid[0]["title"].asString(), c.title);
    const auto earned = ofKind(teachers, c.orderSrc);
    // No bill at all is expected for the teacher's side of the barrage, not one with amount 0.
    ASSERT_EQ(earned.size(), c.teacherPaid ? 1u : 0u);
    if (!c.teacherPaid) continue;
    EXPECT_EQ(earned[0]["type"].asInt(), 1) << "an income";
    EXPECT_EQ(earned[0]["amount"].asInt64(), c.fen);
    EXPECT_EQ(earned[0]["uid"].asString(), student);
    EXPECT_EQ(earned[0]["nickname"].asString(), "Mia Chen");
  }
  // A playback's bill reads the other party and the course from its
  // description.
  const auto playback = ofKind(mine, 9);
  ASSERT_EQ(playback.size(), 1u);
  // The description is JSON held as text, and the course_content inside it is again JSON text, so
  // reading the title takes two parses.
  const Json::Value description = plat::json::parse(playback[0]["order_desc"].asString()).value_or(Json::Value());
  EXPECT_EQ(description["nickname"].asString(), "Oliver Hayes");
  EXPECT_EQ(description["avatar"].asString(), "local/avatar/200003.jpg");
  const Json::Value course = plat::json::parse(description["course_content"].asString()).value_or(Json::Value());
  EXPECT_EQ(course["msg"].asString(), "Linking words for essays");
  // Only the opening is the platform's benefit.
  EXPECT_EQ(ofKind(mine, 13).size(), 1u);
  // The teacher's account was never opened with a credit in this test, so no such bill may turn
  // up.
  EXPECT_TRUE(ofKind(teachers, 13).empty());
}

// The seeded history tells one story on every screen: each lesson record
// has the student's bill and the teacher's income of its price at its end,
// the live-class record's price is the student's live-lesson bill of the
// course, whose entries add up to it, and the class's end page tells both
// parties that figure; no lesson bill lacks its record.
TEST_F(LedgerStoryTest, TheSeededRecordsBillsAndEndPagesAgree) {
  std::string error;
  // The seeded balances and bills are written first, then the entries that make up those bills in
  // detail.
  ASSERT_TRUE(money_.openBalancesFromFile(seedFile("money.json"), &error)) << error;
  ASSERT_TRUE(details_.seedFromFile(seedFile("billdetail.json"), &error)) << error;
  const std::string student = seeded::kStudent;
  const Json::Value mine = walletOf(student);
  // Collects the id of every record met below; at the end each lesson bill must be found in it.
  // The loops check from record to bill, and this set allows the check the other way round.
  std::set<std::string> recorded;

  const std::vector<testnet::LessonRecord> lessons = lessons_.recordsOf(student);
  // With no records the loop would check nothing and pass.
  ASSERT_FALSE(lessons.empty());
  for (const testnet::LessonRecord& lesson : lessons) {
    SCOPED_TRACE(lesson.recordId);
    recorded.insert(lesson.recordId);
    const Json::Value& r = lesson.record;
    // What moved is the total less the unpaid part. The original price is compared apart from it,
    // because a reduction shows there.
    const int64_t paid = r["total_price"].asInt64() - r["unpay_price"].asInt64();
    // Times are in milliseconds and the duration in minutes, hence the 60000: a lesson of 45
    // minutes ends 2700000 ms after its start.
    const int64_t end = r["course_time"].asInt64() + r["duration"].asInt64() * 60000;
    struct Side {
      std::string uid;
      std::string party;
      int direction;
    };
    // The same lesson seen twice: as the student's expense (2) naming the teacher, and as the
    // teacher's income (1) naming the student. The amounts must be equal.
    for (const Side& side : {Side{student, lesson.teacherUid, 2}, Side{lesson.teacherUid, student, 1}}) {
      SCOPED_TRACE(side.uid);
      std::vector<Json::Value> bills;
      for (const Json::Value& bill : ofKind(walletOf(side.uid), 3)) {
        if (bill["order_id"].asString() == lesson.recordId) bills.push_back(bill);
      }
      ASSERT_EQ(bills.size(), 1u);
      EXPECT_EQ(bills[0]["type"].asInt(), side.direction);
      EXPECT_EQ(bills[0]["amount"].asInt64(), paid);
      EXPECT_EQ(bills[0]["original_price"].asInt64(), r["original_price"].asInt64());
      EXPECT_EQ(bills[0]["create_time"].asInt64(), end) << "at the lesson's end";
      EXPECT_EQ(bills[0]["uid"].asString(), side.party);
      // Checked on the student's side only, because the nickname in the student's lesson record is
      // the teacher's.
      if (side.uid == student) EXPECT_EQ(bills[0]["nickname"].asString(), r["nickname"].asString()) << "the teacher";
    }
  }

  const Json::Value records = contentOf(live_.recordList(from(student, {{"create_time", "-1"}, {"page_size", "8"}})));
  // Guards the loop below in the same way: an empty list must fail instead of passing unchecked.
  ASSERT_GT(records.size(), 0u);
  for (const Json::Value& r : records) {
    const std::string course = r["record_id"].asString();
    SCOPED_TRACE(course);
    recorded.insert(course);
    const int64_t price = r["price"].asInt64();
    std::vector<Json::Value> bills;
    // Live lessons are kind 2, where the bill's order_id is the course and not a lesson record.
    for (const Json::Value& bill : ofKind(mine, 2)) {
      if (bill["order_id"].asString() == course) bills.push_back(bill);
    }
    ASSERT_EQ(bills.size(), 1u) << "the record's live-lesson bill";
    EXPECT_EQ(bills[0]["amount"].asInt64(), price);
    // The bill detail's gifts, rewards and course fees make up the bill,
    // each of the class's teacher and within the class.
    int64_t entries = 0;
    // The first two lists are paged by time, while the course fees are paged by the number of rows
    // already received; a current_count of 0 asks for the first page.
    for (const Answer& list :
         {details_.giftList(from(student, {{"order_id", course}, {"create_time", "-1"}, {"page_size", "100"}})),
          details_.rewardList(from(student, {{"order_id", course}, {"create_time", "-1"}, {"page_size", "100"}})),
          details_.courseFeeList(from(student, {{"order_id", course}, {"current_count", "0"}, {"page_size", "100"}}))}) {
      for (const Json::Value& entry : contentOf(list)) {
        entries += entry["amount"].asInt64();
        // The entries show the student who is paid, which is the class's teacher in all three
        // lists.
        EXPECT_EQ(entry["uid"].asString(), r["teacher_uid"].asString());
        EXPECT_GE(entry["create_time"].asInt64(), r["course_time"].asInt64());
        EXPECT_LE(entry["create_time"].asInt64(), r["course_time"].asInt64() + r["duration"].asInt64() * 60000);
      }
    }
    // Sums all three lists. An entry missing or booked twice would break the equality even if each
    // entry looked right by itself.
    EXPECT_EQ(entries, price);
    // "Class finished": what the viewer paid, what the teacher earned.
    const Json::Value viewer = contentOf(live_.bills(from(student, {{"course_id", course}, {"type", "2"}})));
    EXPECT_EQ(viewer["total_price"].asInt64(), price);
    EXPECT_EQ(viewer["unpay_price"].asInt64(), r["unpay_price"].asInt64());
    const Json::Value owner =
        contentOf(live_.bills(from(r["teacher_uid"].asString(), {{"course_id", course}, {"type", "1"}})));
    // The teacher's end page sums the income of the course. It equals this one student's price, so
    // the seeds may hold no other paying viewer of the class.
    EXPECT_EQ(owner["total_price"].asInt64(), price);
  }

  // Every lesson bill of the wallet belongs to one of the records.
  for (int kind : {2, 3}) {
    for (const Json::Value& bill : ofKind(mine, kind)) {
      // Finds a bill whose record is missing, which the loops over the records cannot notice.
      EXPECT_TRUE(recorded.count(bill["order_id"].asString())) << bill["order_id"].asString();
    }
  }
  EXPECT_EQ(money_.ledger().balance(student).available, 30000) << "the seeded bills add up to nothing";
}

// A call for a lesson, as the two devices make it: the student's invitation
// gives a new room and the "201" to the teacher; the teacher's answer gives
// the student "203" with a new record id or "202"; either party's
// cancellation of the open call gives the teacher "204"; "im/notify" hands
// its content over as it stands. Every notice goes to the receiver's IM
// identifier, and a call belongs to its two parties.
class LessonCallTest : public CourseServicesTest {
 protected:
  // Takes the place of the IM delivery: a notice is kept in the list instead of being sent, so the
  // tests can read its receiver and its exact text.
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
  // An empty notice comes back when nothing was sent, so a comparison fails without reading past
  // the list. The "msg" is JSON text inside the notice's JSON and is parsed separately.
  Notice last() const {
    Notice n;
    if (notices.empty()) return n;
    n.to = notices.back().first;
    const auto text = plat::json::parse(notices.back().second).value_or(Json::Value());
    n.tag = text["tag"].asString();
    n.msg = plat::json::parse(text["msg"].asString()).value_or(Json::Value());
    return n;
  }
  // The student signs in and names both parties, as the calling device does.
  Answer invite(const std::string& student, const std::string& teacher) {
    return lessons_.invite(from(student, {{"teacher_uid", teacher}, {"student_uid", student}}));
  }
  // Receiver and text of each notice, in the order of sending. Tests that count the notices of one
  // step clear it or note its size first.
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
  // Both devices must enter the same room, so the answer to the student and the notice to the
  // teacher carry one id.
  EXPECT_EQ(n.msg["room_id"].asString(), room);
  EXPECT_EQ(n.msg["to_uid"].asString(), "200001");
  // The notice's time is in seconds, unlike the lists' milliseconds, so the clock is read in
  // seconds too. The five seconds allow for a slow run.
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_LE(std::llabs(n.msg["msg_time"].asInt64() - now), 5) << "Unix seconds of the server's clock";
  // Another student calls the same teacher while the first call is still open.
  const Answer second = invite("100002", "200001");
  EXPECT_NE(contentOf(second)["room_id"].asString(), room) << "each call its own room";
}

// A student may call only in their own name, and the one called must be a teacher other than the
// caller. A wrong name is a bad request; calling oneself, a student or an unknown user gives 1201.
TEST_F(LessonCallTest, RefusedInvitations) {
  // Another student's name, oneself, a student, nobody.
  EXPECT_EQ(codeOf(lessons_.invite(from("100001", {{"teacher_uid", "200001"}, {"student_uid", "100002"}}))),
            testnet::kCourseBadRequestCode);
  EXPECT_EQ(codeOf(invite("200001", "200001")), 1201);
  EXPECT_EQ(codeOf(invite("100001", "100002")), 1201);
  EXPECT_EQ(codeOf(invite("100001", "999999")), 1201);
  EXPECT_EQ(codeOf(lessons_.invite(from("100001", {{"teacher_uid", "200001"}, {"student_uid", "100001"}}, "bad"))),
            208);
  // Checked after all the refusals: none of them may have rung at anyone's device.
  EXPECT_TRUE(notices.empty());
}

// An answer names the call by its two parties and gives no room, so it finds the call that is open
// between them. Either answer closes it, which is why the test invites again before each further
// one.
TEST_F(LessonCallTest, TheTeachersAnswerReachesTheStudent) {
  invite("100001", "200001");
  const Answer agreed =
      lessons_.agreeInvite(from("200001", {{"teacher_uid", "200001"}, {"student_uid", "100001"}}));
  ASSERT_EQ(codeOf(agreed), 0) << agreed.body;
  const std::string record = contentOf(agreed)["record_id"].asString();
  EXPECT_FALSE(record.empty());
  EXPECT_EQ(last().to, "100001");
  EXPECT_EQ(last().tag, "203");
  // The student learns the record id from the notice and the teacher from the answer; both need
  // the same one to stop the lesson later.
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
  // The call is open, yet the one signed in is not the teacher named in the request. That is a bad
  // request and not the 1201 of a missing call.
  EXPECT_EQ(codeOf(lessons_.agreeInvite(from("200002", {{"teacher_uid", "200001"}, {"student_uid", "100001"}}))),
            testnet::kCourseBadRequestCode);
}

TEST_F(LessonCallTest, EitherPartyCancelsTheOpenCallAndTheTeacherHearsIt) {
  for (const char* canceller : {"100001", "200001"}) {
    // Each round needs a new call, because the cancellation ends it.
    const std::string room = contentOf(invite("100001", "200001"))["room_id"].asString();
    // Taken after the invitation, which has sent a notice of its own.
    const size_t before = notices.size();
    const Answer cancelled = lessons_.cancelInvite(
        from(canceller, {{"teacher_uid", "200001"}, {"student_uid", "100001"}, {"room_id", room}}));
    ASSERT_EQ(codeOf(cancelled), 0) << canceller << cancelled.body;
    ASSERT_EQ(notices.size(), before + 1);
    // The teacher is told even when the teacher was the one who cancelled, and the notice names
    // the student in both rounds.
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
  // The call and the room are right here; only the signed-in user is not one of the two parties.
  EXPECT_EQ(codeOf(lessons_.cancelInvite(
                from("100002", {{"teacher_uid", "200001"}, {"student_uid", "100001"}, {"room_id", room}}))),
            testnet::kCourseBadRequestCode);
}

// The content must be JSON and the receiver a known user; beyond that the server does not look
// into it.
TEST_F(LessonCallTest, ANoticeOfTheApplicationGoesOutAsItStands) {
  const std::string content = R"({"tag":"gid","msg":"@TGS#2000001"})";
  ASSERT_EQ(codeOf(lessons_.notify(from("200001", {{"to_uid", "100001"}, {"content", content}}))), 0);
  ASSERT_EQ(notices.size(), 1u);
  // Compared as one string, so a parse and a new writing that changed order or spacing would be
  // noticed.
  EXPECT_EQ(notices[0], (std::pair<std::string, std::string>{"100001", content}));
  EXPECT_EQ(codeOf(lessons_.notify(from("200001", {{"to_uid", "999999"}, {"content", content}}))), 1201);
  EXPECT_EQ(codeOf(lessons_.notify(from("200001", {{"to_uid", "100001"}, {"content", "not json"}}))),
            testnet::kCourseBadRequestCode);
  // Still the one notice from the accepted request; the two refused ones sent nothing.
  EXPECT_EQ(notices.size(), 1u);
}

// A lesson agreed at the test's clock and stopped later.
class LessonStopTest : public LessonCallTest {
 protected:
  void SetUp() override {
    LessonCallTest::SetUp();
    // The clock reads the member on each call, so a test lets time pass by adding to nowMs. No
    // test has to wait for a lesson's minutes.
    lessons_.setClockForTesting([this] { return nowMs; });
  }
  // Agrees a call of the student to teacher 200001 (3000 fen a minute) and
  // answers its record id.
  std::string agreed() {
    // The agreement takes the call made here, so each use gives a new lesson that begins at the
    // current nowMs.
    invite("100001", "200001");
    const Answer agree = lessons_.agreeInvite(from("200001", {{"teacher_uid", "200001"}, {"student_uid", "100001"}}));
    return contentOf(agree)["record_id"].asString();
  }
  Answer stop(const std::string& uid, const std::string& record) {
    return lessons_.stop(from(uid, {{"record_id", record}}));
  }
  // In milliseconds. Only the tests move it, which makes the charged minutes exact.
  int64_t nowMs = 1800000000000;
};

TEST_F(LessonStopTest, TheStopChargesTheMinutesOnceAndTellsTheOtherParty) {
  // One lesson from its agreement to the stop. The fee is the full price of the minutes, unpaid is
  // the part the balance did not cover, and told is the party who did not stop.
  struct Case {
    const char* name;
    int64_t balance;    // the student's available fen at the stop
    int64_t elapsedMs;  // since the agreement
    const char* stopper;
    int64_t minutes, fee, unpaid;
    const char* told;
  };
  // Minutes are rounded up, with one as the least: 20000 ms and 60000 ms are both one minute,
  // 61000 ms are two, 239000 ms are four. At 3000 fen a minute, two cost 6000; with 5000 held,
  // 5000 is paid and 1000 stays unpaid.
  const Case cases[] = {
      {"under a minute counts as one", 30000, 20000, "100001", 1, 3000, 0, "200001"},
      {"a whole minute is one", 30000, 60000, "200001", 1, 3000, 0, "100001"},
      {"a second into the next minute pays it", 30000, 61000, "100001", 2, 6000, 0, "200001"},
      {"every minute begun is paid", 30000, 3 * 60000 + 59000, "200001", 4, 12000, 0, "100001"},
      {"what the balance does not cover stays unpaid", 5000, 60000 + 1000, "100001", 2, 6000, 1000, "200001"},
      {"an empty balance pays nothing", 0, 60000, "100001", 1, 3000, 3000, "200001"},
  };
  testnet::MoneyLedger ledger(server_.store());
  // Only a failure matters here; each case sets the balance it needs.
  ASSERT_NE(ledger.open("100001", 0), testnet::MoneyMove::kFailed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The student's balance as the case wants it.
    const int64_t held = ledger.balance("100001").available;
    // Brings the balance left by the case before to the wanted one. After the first case 27000 is
    // left, so 3000 is credited for the second; when they already agree nothing is booked.
    if (held > c.balance) ledger.debit("100001", held - c.balance, "test", "set");
    if (held < c.balance) ledger.credit("100001", c.balance - held, "test", "set");
    const std::string record = agreed();
    ASSERT_FALSE(record.empty());
    // The agreement was made at the old time, so this is the length of the lesson.
    nowMs += c.elapsedMs;
    // Drops the notices of the invitation and the agreement, so that the count below is the stop's
    // alone.
    notices.clear();
    const Answer first = stop(c.stopper, record);
    ASSERT_EQ(codeOf(first), 0) << first.body;
    const Json::Value content = contentOf(first);
    EXPECT_EQ(content["duration"].asInt64(), c.minutes);
    EXPECT_EQ(content["original_price"].asInt64(), c.fee);
    EXPECT_EQ(content["total_price"].asInt64(), c.fee);
    EXPECT_EQ(content["unpay_price"].asInt64(), c.unpaid);
    // Only the paid part leaves the account: 5000 - (6000 - 1000) = 0, never a negative balance.
    EXPECT_EQ(ledger.balance("100001").available, c.balance - (c.fee - c.unpaid));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(last().to, c.told);
    EXPECT_EQ(last().tag, "205");
    // The other device shows the same figures, so the notice must equal the answer member for
    // member.
    EXPECT_EQ(last().msg, content);
    // Stopped again, later, by either party: the same figures, no second
    // fee, no second notice.
    nowMs += 10 * 60000;
    // By now ten more minutes have passed on the clock. A stop that worked out the fee again would
    // come to a longer lesson.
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
    // Read back from the record, so the unpaid part outlives the answer to the stop.
    EXPECT_EQ(contentOf(info)["unpay_price"].asInt64(), c.unpaid);
    EXPECT_EQ(contentOf(info)["teacher_uid"].asString(), "200001");
    // The paid part is the student's one-to-one lesson bill, whose row
    // shows the teacher, and the teacher's income, whose row shows the
    // student, each with the lesson's figures.
    struct Side {
      const char* uid;
      const char* party;
      const char* nickname;
      int direction;
    };
    for (const Side& side : {Side{"100001", "200001", "Daniel Brooks", 2}, Side{"200001", "100001", "Mia Chen", 1}}) {
      SCOPED_TRACE(side.uid);
      std::vector<Json::Value> shown;
      // Reads the ledger's rows without a cursor, from the newest on, and turns them into the form
      // in which the wallet shows them.
      for (const Json::Value& row : ledger.billPage(side.uid, std::nullopt, 100)) {
        const Json::Value bill = testnet::MoneyService::billOf(row, 0);
        // The ledger also holds the balance settings and the lessons of earlier cases; the
        // lesson's record id picks out its own bill.
        if (bill["order_id"].asString() == record) shown.push_back(bill);
      }
      // True only for the empty balance. A lesson of which nothing was paid leaves no bill on
      // either side, not one with amount 0.
      if (c.fee == c.unpaid) {
        EXPECT_TRUE(shown.empty()) << "nothing paid, nothing moved";
        continue;
      }
      ASSERT_EQ(shown.size(), 1u) << "one bill however often the lesson stops";
      EXPECT_EQ(shown[0]["order_src"].asInt(), 3);
      EXPECT_EQ(shown[0]["type"].asInt(), side.direction);
      // The teacher earns what was really paid, not the fee. The bill still shows the full fee and
      // the unpaid part next to it.
      EXPECT_EQ(shown[0]["amount"].asInt64(), c.fee - c.unpaid);
      EXPECT_EQ(shown[0]["unpay_price"].asInt64(), c.unpaid);
      EXPECT_EQ(shown[0]["original_price"].asInt64(), c.fee);
      EXPECT_EQ(shown[0]["uid"].asString(), side.party);
      EXPECT_EQ(shown[0]["nickname"].asString(), side.nickname);
    }
  }
}

TEST_F(LessonStopTest, OnlyThePartiesStopAnAgreedLesson) {
  const std::string record = agreed();
  // Someone else's lesson and a lesson that does not exist get the same code.
  EXPECT_EQ(codeOf(stop("100002", record)), 1202) << "not a party";
  EXPECT_EQ(codeOf(stop("100001", "call999")), 1202) << "no such lesson";
  EXPECT_EQ(codeOf(lessons_.stop(from("100001", {{"record_id", record}}, "bad"))), 208);
  // An open call is no lesson yet.
  const Answer open = invite("100001", "200002");
  // Tries an id made from the room of the open call. Until the teacher agrees there is no lesson
  // to stop, so it must not be found.
  EXPECT_EQ(codeOf(stop("100001", "call" + contentOf(open)["room_id"].asString())), 1202);
  // The refused stops before this line have left the lesson running.
  EXPECT_FALSE(lessons_.endOf(record));
  EXPECT_EQ(codeOf(stop("200001", record)), 0);
  // The end is set by the first stop that comes from a party.
  EXPECT_TRUE(lessons_.endOf(record));
}

TEST_F(LessonStopTest, AnEndedLessonTakesOneEvaluationPerParty) {
  const std::string record = agreed();
  // Gives back just the code, as what an evaluation leaves behind is read from the teacher's list
  // further down.
  auto submit = [&](const std::string& uid, const char* star, const char* tags) {
    return codeOf(lessons_.submitEvaluation(
        from(uid, {{"single_record_id", record}, {"star", star}, {"tagStr", tags}})));
  };
  // The user is a party and the stars are valid, so the only reason for the refusal is that the
  // lesson has not ended.
  EXPECT_EQ(submit("100001", "4", "Patient"), 1202) << "the lesson runs";
  nowMs += 60000;
  ASSERT_EQ(codeOf(stop("100001", record)), 0);
  // 0 and 6 lie just outside the range; 3 and 5 are accepted below.
  EXPECT_EQ(submit("100001", "0", ""), testnet::kCourseBadRequestCode);
  EXPECT_EQ(submit("100001", "6", ""), testnet::kCourseBadRequestCode);
  EXPECT_EQ(submit("100002", "4", ""), 1202) << "not a party";
  EXPECT_EQ(submit("100001", "3", "Patient"), 0);
  EXPECT_EQ(submit("100001", "5", "Patient,Clear"), 0) << "a later one replaces it";
  // Asked by the teacher, because evaluations are listed to the one who received them.
  const Answer received = lessons_.evaluationList(from("200001", {{"create_time", "-1"}, {"page_size", "50"}}));
  int found = 0;
  for (const Json::Value& item : contentOf(received)) {
    // The teacher has a seeded evaluation as well, which belongs to another lesson.
    if (item["single_record_id"].asString() != record) continue;
    ++found;
    EXPECT_EQ(item["from_uid"].asString(), "100001");
    EXPECT_EQ(item["star"].asInt64(), 5);
    EXPECT_EQ(item["tag"].asString(), "Patient,Clear");
  }
  // Two were accepted but one is listed, holding the later stars and tags; the first must have
  // been replaced and not kept beside it.
  EXPECT_EQ(found, 1);
  // The record tells the student that the evaluation is done.
  EXPECT_EQ(contentOf(lessons_.recordInfo(from("100001", {{"record_id", record}})))["evaluate_status"].asInt(), 1);
}

}  // namespace
