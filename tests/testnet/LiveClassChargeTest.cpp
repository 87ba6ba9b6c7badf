// A paid live class is charged by the minute on the server: the report
// that begins a viewer's minute debits the minute price into the viewer's
// bill of the class, with its course-fee entry, credits the teacher's
// income of it and raises the viewer's record of the class, so that the
// wallet, the bill, its details, the record and the class's end page
// agree; a report within that minute (the room entered again, a return
// from the wallet, a second device) is counted and moves nothing; a short
// balance is answered 306 with nothing moved; a free class, the teacher
// himself and a class not live are never charged.
#include <algorithm>
#include <thread>

#include "platform/Clock.h"
#include "testnet/appserver/BillDetailService.h"
#include "testnet/appserver/LiveCourseService.h"
#include "testnet/appserver/LiveRoomService.h"
#include "testnet/appserver/MoneyLedger.h"
#include "testnet/appserver/MoneyService.h"
#include "tests/testnet/LocalContentServed.h"

namespace localcontenttest {

namespace {

constexpr const char* kLiveClass = "300004";  // Oliver's, live, 600 fen a minute
constexpr const char* kTeacher = "200003";
constexpr const char* kStudent = "100001";
constexpr int64_t kMinuteFen = 600;

class LiveClassCharge : public LocalContentServed {
 protected:
  void SetUp() override {
    LocalContentServed::SetUp();
    std::string error;
    const std::string seed = LocalContent::defaultFolder() + "/seed/";
    ASSERT_TRUE(money_.install(&error) && money_.openBalancesFromFile(seed + "money.json", &error)) << error;
    ASSERT_TRUE(courses_.install(&error) && courses_.seedFromFile(seed + "live.json", &error)) << error;
    ASSERT_TRUE(rooms_.install(&error) && details_.install(&error)) << error;
  }
  Json::Value report(const std::string& uid, const std::string& course) {
    return handle("/liveapi/v3/multilive/record/studentReport", account(uid), {{"course_id", course}});
  }
  int64_t available(const std::string& uid) { return money_.ledger().balance(uid).available; }
  int64_t sumOfBills(const std::string& uid) {
    int64_t sum = 0;
    for (const Json::Value& bill : money_.ledger().bills(uid)) sum += bill["amount"].asInt64();
    return sum;
  }
  // The user's record of the class, as the record list sends it.
  Json::Value recordOf(const std::string& uid, const std::string& course) {
    const Json::Value list = handle("/liveapi/v2/multilive/record/list", account(uid),
                                    {{"target_uid", uid}, {"create_time", "-1"}, {"page_size", "20"}})["content"];
    for (const Json::Value& record : list) {
      if (record["record_id"].asString() == course) return record;
    }
    return Json::Value();
  }

  // The server's clock, moved by the test from the content's start.
  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>(
      plat::WallTime(std::chrono::milliseconds(testnet::seedtime::startMillis())));
  plat::ScopedClock scopedClock_{clock_};
  testnet::MoneyService money_{server_};
  testnet::LiveCourseService courses_{server_};
  testnet::LiveRoomService rooms_{server_, courses_};
  testnet::BillDetailService details_{server_};
};

}  // namespace

TEST_F(LiveClassCharge, TwoMinuteReportsChargeTwoMinutesAndEveryScreenAgrees) {
  const int64_t before = available(kStudent);
  const int64_t teacherBefore = available(kTeacher);
  ASSERT_EQ(handle("/liveapi/v2/multilive/record/join", account(kStudent), {{"course_id", kLiveClass}})["code"].asInt(), 0);
  // Joined, nothing paid or watched yet.
  Json::Value record = recordOf(kStudent, kLiveClass);
  ASSERT_TRUE(record.isObject());
  EXPECT_EQ(record["price"].asInt64(), 0);
  EXPECT_EQ(record["duration"].asInt64(), 0);

  // The join's report, reports within its minute, the next minute's.
  struct Report {
    const char* what;
    int64_t atSeconds;  // after the join's report
    int64_t minutes;    // paid by then
  };
  const Report reports[] = {
      {"the join's report", 0, 1},
      {"the room entered again at once", 0, 1},
      {"a return from the wallet", 25, 1},
      {"a second device, just within the minute", 59, 1},
      {"the next minute's report", 60, 2},
      {"a second device within that minute", 90, 2},
  };
  int64_t at = 0;
  for (const Report& r : reports) {
    SCOPED_TRACE(r.what);
    clock_->advanceSeconds(static_cast<double>(r.atSeconds - at));
    at = r.atSeconds;
    const Json::Value answer = report(kStudent, kLiveClass);
    ASSERT_EQ(answer["code"].asInt(), 0) << plat::json::write(answer);
    EXPECT_EQ(answer["content"]["balance"].asInt64(), before - r.minutes * kMinuteFen);
    EXPECT_EQ(available(kStudent), before - r.minutes * kMinuteFen);
  }
  EXPECT_EQ(available(kStudent), before - 2 * kMinuteFen) << "the wallet";
  EXPECT_EQ(available(kStudent), sumOfBills(kStudent));
  EXPECT_EQ(available(kTeacher), teacherBefore + 2 * kMinuteFen) << "the teacher's income";
  EXPECT_EQ(available(kTeacher), sumOfBills(kTeacher));
  // One bill of the class, a live lesson's, and the teacher's income of it.
  const auto bills = money_.ledger().billsOfOrder(kStudent, kLiveClass);
  ASSERT_EQ(bills.size(), 1u);
  EXPECT_EQ(bills[0]["amount"].asInt64(), -2 * kMinuteFen);
  const Json::Value row = testnet::MoneyService::billOf(bills[0], 0);
  EXPECT_EQ(row["order_src"].asInt(), 2) << "a live lesson";
  EXPECT_EQ(row["order_id"].asString(), kLiveClass);
  EXPECT_EQ(row["uid"].asString(), kTeacher) << "the row shows the teacher";
  const auto income = money_.ledger().billsOfOrder(kTeacher, kLiveClass);
  ASSERT_EQ(income.size(), 1u);
  EXPECT_EQ(income[0]["amount"].asInt64(), 2 * kMinuteFen);
  // Its details: a course fee a minute.
  const Json::Value fees = handle("/liveapi/v2/multilive/course/loadClassBillsList", account(kStudent),
                                  {{"order_id", kLiveClass}, {"current_count", "0"}, {"page_size", "20"}})["content"];
  ASSERT_EQ(fees.size(), 2u);
  for (const Json::Value& fee : fees) {
    EXPECT_EQ(fee["amount"].asInt64(), kMinuteFen);
    EXPECT_EQ(fee["uid"].asString(), kTeacher);
  }
  // The record: what the minutes cost and how many they were.
  record = recordOf(kStudent, kLiveClass);
  EXPECT_EQ(record["price"].asInt64(), 2 * kMinuteFen);
  EXPECT_EQ(record["duration"].asInt64(), 2);
  // A gift is a bill of its own: the record counts the course fees alone.
  ASSERT_EQ(handle("/liveapi/v2/multilive/gift/present", account(kStudent),
                   {{"course_id", kLiveClass}, {"from_uid", kStudent}, {"gift_id", "1"}, {"gift_number", "1"}})["code"]
                .asInt(),
            0);
  EXPECT_EQ(recordOf(kStudent, kLiveClass)["price"].asInt64(), 2 * kMinuteFen);
  // The end page: the class's money as the record and the bill say, its
  // time the course's planned minutes.
  const Json::Value page =
      handle("/liveapi/v2/multilive/course/getBills", account(kStudent), {{"course_id", kLiveClass}, {"type", "2"}})
          ["content"];
  EXPECT_EQ(page["class_total_price"].asInt64(), 2 * kMinuteFen);
  EXPECT_EQ(page["class_unit_price"].asInt64(), kMinuteFen);
  EXPECT_EQ(page["class_total_duration"].asInt64(), 45);
  EXPECT_EQ(page["bills_total_price"].asInt64(), 2 * kMinuteFen + page["gift_total_price"].asInt64());
  EXPECT_GT(page["gift_total_price"].asInt64(), 0);
  const Json::Value teachers =
      handle("/liveapi/v2/multilive/course/getBills", account(kTeacher), {{"course_id", kLiveClass}, {"type", "1"}})
          ["content"];
  EXPECT_EQ(teachers["class_total_price"].asInt64(), 2 * kMinuteFen);
  // Joined again, the record keeps what the minutes came to.
  ASSERT_EQ(handle("/liveapi/v2/multilive/record/join", account(kStudent), {{"course_id", kLiveClass}})["code"].asInt(), 0);
  EXPECT_EQ(recordOf(kStudent, kLiveClass)["duration"].asInt64(), 2);
}

TEST_F(LiveClassCharge, AShortBalanceIsAnswered306WithNothingMoved) {
  // The student spends all but less than a minute's price.
  const int64_t spend = available(kStudent) - (kMinuteFen - 1);
  ASSERT_EQ(money_.ledger().debit(kStudent, spend, testnet::MoneyLedger::kBarrage, "barrage"), testnet::MoneyMove::kMoved);
  const size_t bills = money_.ledger().bills(kStudent).size();
  const Json::Value answer = report(kStudent, kLiveClass);
  EXPECT_EQ(answer["code"].asInt(), 306) << plat::json::write(answer);
  EXPECT_EQ(answer["content"]["balance"].asInt64(), kMinuteFen - 1);
  EXPECT_EQ(available(kStudent), kMinuteFen - 1);
  EXPECT_EQ(money_.ledger().bills(kStudent).size(), bills) << "no bill";
  EXPECT_TRUE(money_.ledger().billsOfOrder(kTeacher, kLiveClass).empty()) << "no income";
  EXPECT_TRUE(handle("/liveapi/v2/multilive/course/loadClassBillsList", account(kStudent),
                     {{"order_id", kLiveClass}, {"current_count", "0"}, {"page_size", "20"}})["content"]
                  .empty())
      << "no course fee";
  EXPECT_FALSE(recordOf(kStudent, kLiveClass).isObject()) << "no record either";
  // Topped up, the next report counts its minute.
  ASSERT_EQ(money_.ledger().credit(kStudent, kMinuteFen, testnet::MoneyLedger::kTopUp, "top-up"),
            testnet::MoneyMove::kMoved);
  EXPECT_EQ(report(kStudent, kLiveClass)["code"].asInt(), 0);
  EXPECT_EQ(available(kStudent), kMinuteFen - 1);
}

// An earlier build's join copied the course into the record: its price and
// length, paid and watched by nobody. The next start sets it to nothing
// paid or watched; a record the minutes raised keeps its figures.
TEST_F(LiveClassCharge, ARecordAnEarlierJoinCopiedFromItsCourseIsSetToNothingPaid) {
  testnet::LocalCourse live;
  for (const auto& course : testnet::LocalData(server_.store()).courses()) {
    if (course.recordId == kLiveClass) live = course;
  }
  Json::Value copied = live.record;
  copied["record_id"] = kLiveClass;
  copied["create_time"] = Json::Int64(1799000000000);
  std::string error;
  ASSERT_TRUE(courses_.addRecord("100002", copied, &error)) << error;
  ASSERT_EQ(recordOf("100002", kLiveClass)["price"].asInt64(), kMinuteFen) << "as the earlier build left it";
  ASSERT_EQ(report(kStudent, kLiveClass)["code"].asInt(), 0);
  const Json::Value charged = recordOf(kStudent, kLiveClass);
  ASSERT_TRUE(courses_.seedFromFile(LocalContent::defaultFolder() + "/seed/live.json", &error)) << error;
  const Json::Value cleared = recordOf("100002", kLiveClass);
  EXPECT_EQ(cleared["price"].asInt64(), 0);
  EXPECT_EQ(cleared["duration"].asInt64(), 0);
  EXPECT_EQ(cleared["title"], copied["title"]) << "the class itself stays";
  EXPECT_EQ(recordOf(kStudent, kLiveClass), charged) << "the minutes' record stays as they raised it";
}

// Reports that count no paid minute: nothing moves.
TEST_F(LiveClassCharge, AFreeClassTheTeacherAndAClassNotLiveAreNeverCharged) {
  // A live class priced 0.
  testnet::LocalData data(server_.store());
  testnet::LocalCourse free;
  for (const auto& course : data.courses()) {
    if (course.recordId == kLiveClass) free = course;
  }
  free.recordId = "300099";
  free.record["record_id"] = free.recordId;
  free.record["price"] = 0;
  std::string error;
  ASSERT_TRUE(data.putCourse(free, &error)) << error;
  struct Case {
    const char* what;
    const char* uid;
    const char* course;
    int code;
  };
  const Case cases[] = {
      {"a free class", kStudent, "300099", 0},
      {"the teacher in his own class", kTeacher, kLiveClass, 0},
      {"a class still to begin", kStudent, "300001", 0},
      {"a class that has ended", kStudent, "300005", 503},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int64_t student = available(kStudent);
    const int64_t teacher = available(kTeacher);
    const size_t studentBills = money_.ledger().bills(kStudent).size();
    const size_t teacherBills = money_.ledger().bills(kTeacher).size();
    EXPECT_EQ(report(c.uid, c.course)["code"].asInt(), c.code);
    EXPECT_EQ(available(kStudent), student);
    EXPECT_EQ(available(kTeacher), teacher);
    EXPECT_EQ(money_.ledger().bills(kStudent).size(), studentBills);
    EXPECT_EQ(money_.ledger().bills(kTeacher).size(), teacherBills);
  }
  // The free class's minute is watched all the same, once a minute.
  EXPECT_EQ(recordOf(kStudent, "300099")["duration"].asInt64(), 1);
  EXPECT_EQ(recordOf(kStudent, "300099")["price"].asInt64(), 0);
  EXPECT_EQ(report(kStudent, "300099")["code"].asInt(), 0);
  EXPECT_EQ(recordOf(kStudent, "300099")["duration"].asInt64(), 1) << "within its minute";
  clock_->advanceSeconds(60);
  EXPECT_EQ(report(kStudent, "300099")["code"].asInt(), 0);
  EXPECT_EQ(recordOf(kStudent, "300099")["duration"].asInt64(), 2);
}

// Two devices reporting at the same moment pay one minute: the check and
// the charge are one transaction.
TEST_F(LiveClassCharge, ReportsAtOnceFromTwoDevicesPayOneMinute) {
  const int64_t before = available(kStudent);
  const auto route = server_.route("/liveapi/v3/multilive/record/studentReport");
  ASSERT_TRUE(route && route->handler);
  testnet::RecordedRequest request;
  const testnet::LocalAccount& student = account(kStudent);
  request.queryFields = {{"login_uid", student.uid}, {"login_token", student.loginToken}, {"course_id", kLiveClass}};
  std::vector<int> codes(4, -1);
  std::vector<std::thread> devices;
  for (size_t i = 0; i < codes.size(); ++i) {
    devices.emplace_back([&, i] {
      const auto answer = plat::json::parse(route->handler(request).body);
      codes[i] = answer ? (*answer)["code"].asInt() : -1;
    });
  }
  for (std::thread& device : devices) device.join();
  for (int code : codes) EXPECT_EQ(code, 0);
  EXPECT_EQ(available(kStudent), before - kMinuteFen);
  EXPECT_EQ(handle("/liveapi/v2/multilive/course/loadClassBillsList", account(kStudent),
                   {{"order_id", kLiveClass}, {"current_count", "0"}, {"page_size", "20"}})["content"]
                .size(),
            1u)
      << "one course fee";
  EXPECT_EQ(recordOf(kStudent, kLiveClass)["duration"].asInt64(), 1);
}

// The wallet pages the bills by the last one's time while the class goes
// on: the class's bill keeps the time it was made with, so the pages show
// every bill once, the class's among them.
TEST_F(LiveClassCharge, BillsPagedDuringAClassShowEachBillOnce) {
  clock_->advanceSeconds(1);
  ASSERT_EQ(report(kStudent, kLiveClass)["code"].asInt(), 0);
  clock_->advanceSeconds(10);
  ASSERT_EQ(handle("/liveapi/v2/multilive/gift/present", account(kStudent),
                   {{"course_id", kLiveClass}, {"from_uid", kStudent}, {"gift_id", "1"}, {"gift_number", "1"}})["code"]
                .asInt(),
            0);
  std::vector<std::string> seen;
  std::string cursor = "-1";
  for (int page = 0; page < 50; ++page) {
    const Json::Value bills = handle("/liveapi/bank/account/serialDetailList", account(kStudent),
                                     {{"create_time", cursor}, {"page_size", "1"}})["content"];
    if (bills.empty()) break;
    for (const Json::Value& bill : bills) seen.push_back(bill["serial_id"].asString());
    cursor = plat::json::textForm(bills[bills.size() - 1]["create_time"]);
    // The class's next minute comes between two pages.
    clock_->advanceSeconds(60);
    ASSERT_EQ(report(kStudent, kLiveClass)["code"].asInt(), 0);
  }
  std::vector<std::string> all;
  for (const Json::Value& bill : money_.ledger().bills(kStudent)) all.push_back(plat::json::textForm(bill["serial_id"]));
  std::sort(seen.begin(), seen.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(seen, all) << "each bill once, none left out";
  const auto classBill = money_.ledger().billOfReference(testnet::LiveCourseService::lessonBillReference(kLiveClass, kStudent));
  ASSERT_TRUE(classBill);
  EXPECT_LT((*classBill)["amount"].asInt64(), -kMinuteFen) << "minutes came while the list was paged";
}

}  // namespace localcontenttest
