// A paid live class is charged by the minute on the server: each minute
// report of a viewer debits the minute price into the viewer's bill of the
// class, with its course-fee entry, credits the teacher's income of it and
// raises the viewer's record of the class, so that the wallet, the bill,
// its details, the record and the class's end page agree; a short balance
// is answered 306 with nothing moved; a free class, the teacher himself
// and a class not live are never charged.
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

  // The join's report and the one a minute later.
  for (int minute = 1; minute <= 2; ++minute) {
    SCOPED_TRACE(minute);
    const Json::Value answer = report(kStudent, kLiveClass);
    ASSERT_EQ(answer["code"].asInt(), 0) << plat::json::write(answer);
    EXPECT_EQ(answer["content"]["balance"].asInt64(), before - minute * kMinuteFen);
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
  // The free class's minute is watched all the same.
  EXPECT_EQ(recordOf(kStudent, "300099")["duration"].asInt64(), 1);
  EXPECT_EQ(recordOf(kStudent, "300099")["price"].asInt64(), 0);
}

}  // namespace localcontenttest
