// The local server's super-student, bill-detail and share-activity answers
// on their own: every one wants a holding sign-in; the purchase refuses a
// buyer other than the signed-in student, no teacher, no product, a short
// balance (nothing moves) and a second purchase, and debits the price once;
// the list pages by time; reading marks only the teacher's own entries; the
// sub-lists answer only the bill's owner; complaints are checked; and the
// project's seeds load, twice without a change.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Json.h"
#include "testnet/appserver/BillDetailService.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/MoneyService.h"
#include "testnet/appserver/ShareActivityService.h"
#include "testnet/appserver/SuperStudentService.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tests/testnet/SeededAccounts.h"

namespace moneyactivityservicestest {

using testnet::Answer;
using testnet::RecordedRequest;
using testnet::SuperStudentService;

// Covers the 1999 price once but not after 2000 is spent: 3000 - 2000 = 1000. The purchase test
// needs both, so change this, the price and that debit together.
constexpr int64_t kOpening = 3000;
// A second account of the teachers' type, so that tests can tell one teacher's entries from
// another's and show a teacher as somebody else's student.
constexpr const char* kOtherTeacher = "200002";

class MoneyActivityServicesTest : public nettest::LoopbackTest {
 protected:
  // Runs before each test: services are installed, three accounts stored, then the student's
  // balance opened and product 1 put on sale. An ASSERT that fails here ends the setup, and gtest
  // then skips the test's body.
  void SetUp() override {
    LoopbackTest::SetUp();
    std::string error;
    ASSERT_TRUE(money_.install(&error)) << error;
    ASSERT_TRUE(super_.install(&error)) << error;
    ASSERT_TRUE(details_.install(&error)) << error;
    ASSERT_TRUE(activity_.install(&error)) << error;
    for (const auto& [uid, type] :
         {std::pair{seeded::kStudent, "1"}, std::pair{seeded::kTeacher, "2"}, std::pair{kOtherTeacher, "2"}}) {
      testnet::LocalAccount account;
      account.uid = uid;
      // `from` builds its token by the same rule, so a request can be signed for any of these
      // three accounts by uid alone; the two must change together.
      account.loginToken = std::string("token-") + uid;
      account.profile["user_type"] = type;
      account.profile["nickname"] = std::string("n") + uid;
      ASSERT_TRUE(testnet::LocalData(server_.store()).putAccount(account, &error)) << error;
    }
    ASSERT_EQ(money_.ledger().open(seeded::kStudent, kOpening), testnet::MoneyMove::kMoved);
    ASSERT_TRUE(super_.seed(*plat::json::parse(R"({"products": [{"product_id": 1, "money_amount": 1999}]})"), &error))
        << error;
  }
  // A request signed in as `uid`, with the test's own fields after the two sign-in ones. `fields`
  // is taken by value, so its entries can be moved out.
  static RecordedRequest from(const std::string& uid, testnet::Fields fields = {}) {
    RecordedRequest request;
    request.queryFields = {{"login_uid", uid}, {"login_token", "token-" + uid}};
    for (auto& field : fields) request.queryFields.push_back(std::move(field));
    return request;
  }
  // A body that does not parse becomes a null value instead of an empty optional being
  // dereferenced; lookups in it then give null too.
  static Json::Value envelope(const Answer& answer) { return plat::json::parse(answer.body).value_or(Json::Value()); }
  static int codeOf(const Answer& answer) { return envelope(answer)["code"].asInt(); }
  // `signedIn` makes the token and `student` is only a field of the request, so a test can let the
  // two differ and ask for a purchase in another's name.
  Answer buy(const std::string& student, const std::string& teacher, const std::string& product = "1",
             const std::string& signedIn = seeded::kStudent) {
    return super_.buyProduct(
        from(signedIn, {{"student_uid", student}, {"teacher_uid", teacher}, {"product_id", product}}));
  }
  int64_t available() { return money_.ledger().balance(seeded::kStudent).available; }

  // All four are built on the base fixture's `server_`, which outlives them as a base class
  // member. `super_` is never handed `money_`, yet its purchases show in `money_.ledger()`, since
  // both work on that server's state.
  testnet::MoneyService money_{server_, "Tv3nKey8"};
  SuperStudentService super_{server_};
  testnet::BillDetailService details_{server_};
  testnet::ShareActivityService activity_{server_};
};

TEST_F(MoneyActivityServicesTest, EveryAnswerWantsASignInThatHolds) {
  // The requests sent to these routes carry no field beyond the sign-in, so each must check the
  // sign-in before it complains of a missing order, product or text; any other code than 208 fails
  // the test.
  std::vector<std::pair<std::string, std::function<Answer(const RecordedRequest&)>>> routes{
      {"products", [&](const RecordedRequest& r) { return super_.productList(r); }},
      {"buy", [&](const RecordedRequest& r) { return super_.buyProduct(r); }},
      {"list", [&](const RecordedRequest& r) { return super_.superStudentList(r); }},
      {"read", [&](const RecordedRequest& r) { return super_.readSuperStudents(r); }},
      {"gifts", [&](const RecordedRequest& r) { return details_.giftList(r); }},
      {"rewards", [&](const RecordedRequest& r) { return details_.rewardList(r); }},
      {"fees", [&](const RecordedRequest& r) { return details_.courseFeeList(r); }},
      {"feedback", [&](const RecordedRequest& r) { return details_.feedback(r); }},
      {"info", [&](const RecordedRequest& r) { return activity_.info(r); }},
      {"share", [&](const RecordedRequest& r) { return activity_.addShareRecord(r); }},
      {"links", [&](const RecordedRequest& r) { return activity_.oauth2(r); }}};
  for (const auto& [name, route] : routes) {
    RecordedRequest guest;
    RecordedRequest forged;
    // A real uid with a wrong token: knowing that an account exists must not be enough.
    forged.queryFields = {{"login_uid", seeded::kStudent}, {"login_token", "wrong"}};
    EXPECT_EQ(codeOf(route(guest)), 208) << name;
    EXPECT_EQ(codeOf(route(forged)), 208) << name;
  }
}

TEST_F(MoneyActivityServicesTest, ThePurchaseRefusesWhatItMustAndDebitsThePriceOnce) {
  struct Case {
    std::string student, teacher, product, why;
    int code;
  };
  // The balance is still 3000 here, above the price, so none of these refusals can come from a
  // lack of money. The first is signed in as the student but names the teacher as buyer.
  for (const Case& c : std::vector<Case>{{seeded::kTeacher, seeded::kTeacher, "1", "for another", 804},
                                         {seeded::kStudent, seeded::kStudent, "1", "of oneself", 804},
                                         {seeded::kStudent, "999", "1", "no teacher", 801},
                                         {seeded::kStudent, seeded::kTeacher, "5", "no product", 803}}) {
    EXPECT_EQ(codeOf(buy(c.student, c.teacher, c.product)), c.code) << c.why;
  }
  EXPECT_EQ(available(), kOpening);
  // Leaves 1000, which is 999 short of the price, so the next purchase can fail only on the
  // balance.
  ASSERT_EQ(money_.ledger().debit(seeded::kStudent, 2000, "test", "spent"), testnet::MoneyMove::kMoved);
  EXPECT_EQ(codeOf(buy(seeded::kStudent, seeded::kTeacher)), SuperStudentService::kBalanceTooLowCode);
  EXPECT_EQ(available(), kOpening - 2000) << "306 moves nothing";
  // A refused purchase must leave no relation behind either, or the later one would be answered as
  // a repeat.
  EXPECT_FALSE(super_.isSuperStudent(seeded::kTeacher, seeded::kStudent));
  ASSERT_EQ(money_.ledger().credit(seeded::kStudent, 5000, "test", "top-up"), testnet::MoneyMove::kMoved);
  const Answer bought = buy(seeded::kStudent, seeded::kTeacher);
  ASSERT_EQ(codeOf(bought), 0) << bought.body;
  EXPECT_TRUE(envelope(bought)["content"].isMember("group_id"));
  // 1000 + 5000 - 1999 = 4001.
  EXPECT_EQ(available(), kOpening - 2000 + 5000 - 1999);
  // 4001 would pay for a second one, so this refusal comes from the existing relation and not from
  // the balance; the sum below must stay 4001.
  EXPECT_EQ(codeOf(buy(seeded::kStudent, seeded::kTeacher)), SuperStudentService::kAlreadyCode);
  EXPECT_EQ(available(), kOpening - 2000 + 5000 - 1999);
  EXPECT_TRUE(super_.isSuperStudent(seeded::kTeacher, seeded::kStudent));
}

TEST_F(MoneyActivityServicesTest, TheListPagesByTimeAndReadingMarksOnlyTheOwnEntries) {
  std::string error;
  // Two entries for one teacher with different times, so they can be paged, and an older one for
  // the other teacher, which must appear in neither page.
  ASSERT_TRUE(super_.seed(*plat::json::parse(R"({"relations": [
      {"teacher_uid": "200001", "student_uid": "100001", "create_time": 3000, "is_read": 0},
      {"teacher_uid": "200001", "student_uid": "200002", "create_time": 2000, "is_read": 0},
      {"teacher_uid": "200002", "student_uid": "100001", "create_time": 1000, "is_read": 0}]})"),
                          &error))
      << error;
  // A `create_time` of -1 starts at the newest entry; with a page of one, only the entry of 3000
  // comes back.
  const Json::Value first =
      envelope(super_.superStudentList(from(seeded::kStudent, {{"target_uid", "200001"}, {"create_time", "-1"},
                                                               {"page_size", "1"}})))["content"];
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]["uid"].asString(), "100001");
  EXPECT_EQ(first[0]["nickname"].asString(), "n100001");
  EXPECT_EQ(first[0]["create_time"].asInt64(), 3000);
  // The last entry's time is the cursor for the next page and is itself left out: 3000 gives the
  // entry of 2000 alone, though the page has room for 20.
  const Json::Value next = envelope(super_.superStudentList(
      from(seeded::kStudent, {{"target_uid", "200001"}, {"create_time", "3000"}, {"page_size", "20"}})))["content"];
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0]["uid"].asString(), "200002");
  EXPECT_EQ(next[0]["had_superstudent_qualify"].asInt(), 1) << "a teacher may take super students himself";

  // The request names no teacher, so the entries to mark are found by who is signed in.
  ASSERT_EQ(codeOf(super_.readSuperStudents(from(seeded::kTeacher))), 0);
  // Reads a teacher's marks through the list, signed in as the student, so that looking does not
  // depend on the teacher's own session. Without a time or page size the whole short list comes
  // back.
  auto readOf = [&](const char* teacher) {
    const Json::Value list =
        envelope(super_.superStudentList(from(seeded::kStudent, {{"target_uid", teacher}})))["content"];
    std::vector<int> marks;
    for (const auto& e : list) marks.push_back(e["is_read"].asInt());
    return marks;
  };
  EXPECT_EQ(readOf("200001"), (std::vector<int>{1, 1}));
  EXPECT_EQ(readOf("200002"), (std::vector<int>{0})) << "another teacher's entries stay unread";
}

TEST_F(MoneyActivityServicesTest, SubListsAnswerOnlyTheOwnerAndComplaintsAreChecked) {
  std::string error;
  // The gifts are given oldest first, so an answer with the newest first shows that the service
  // orders them itself.
  ASSERT_TRUE(details_.seed(*plat::json::parse(R"({"orders": [{"uid": "100001", "order_id": "9",
      "gifts": [{"uid": "200001", "amount": 5, "create_time": 20}, {"uid": "200001", "amount": 6, "create_time": 30}],
      "course_fees": [{"amount": 1, "create_time": 1}, {"amount": 2, "create_time": 2}, {"amount": 3, "create_time": 3}]}]})"),
                            &error))
      << error;
  const Json::Value gifts = envelope(details_.giftList(from(seeded::kStudent, {{"order_id", "9"}, {"create_time", "-1"}})))["content"];
  ASSERT_EQ(gifts.size(), 2u);
  EXPECT_EQ(gifts[0]["create_time"].asInt64(), 30) << "newest first";
  // Strictly older than 30 leaves only the gift of 20.
  EXPECT_EQ(envelope(details_.giftList(from(seeded::kStudent, {{"order_id", "9"}, {"create_time", "30"}})))["content"].size(), 1u);
  EXPECT_TRUE(envelope(details_.giftList(from(seeded::kTeacher, {{"order_id", "9"}})))["content"].empty())
      << "another user's bill has no entries for him";
  // Course fees page by count, not by time: `current_count` is how many the client already has.
  // Three less one leaves two, led by the fee of amount 2.
  const Json::Value fees = envelope(details_.courseFeeList(
      from(seeded::kStudent, {{"order_id", "9"}, {"current_count", "1"}, {"page_size", "8"}})))["content"];
  ASSERT_EQ(fees.size(), 2u);
  EXPECT_EQ(fees[0]["amount"].asInt(), 2);

  // This test moves no money, so the bill comes from the opening balance in SetUp; `front()`
  // relies on its being there. Request fields are text, hence the conversion.
  const std::string own = plat::json::textForm(money_.ledger().bills(seeded::kStudent).front()["serial_id"]);
  EXPECT_EQ(codeOf(details_.feedback(from(seeded::kStudent, {{"serial_id", own}, {"content", " \n"}}))), 1005);
  EXPECT_EQ(codeOf(details_.feedback(from(seeded::kStudent, {{"serial_id", own}, {"content", std::string(1001, 'x')}}))),
            1005);
  // The text is acceptable here, so 1002 can only be about the bill, which is the student's and
  // not the teacher's.
  EXPECT_EQ(codeOf(details_.feedback(from(seeded::kTeacher, {{"serial_id", own}, {"content", "mine?"}}))), 1002);
  // None of the three refused complaints may have been stored.
  EXPECT_TRUE(details_.complaints().empty());
  EXPECT_EQ(codeOf(details_.feedback(from(seeded::kStudent, {{"serial_id", own}, {"content", "why?"}}))), 0);
  ASSERT_EQ(details_.complaints().size(), 1u);
  EXPECT_EQ(details_.complaints()[0]["content"].asString(), "why?");
}

TEST_F(MoneyActivityServicesTest, TheProjectsSeedsLoadOnce) {
  const std::string folder = testnet::LocalContent::defaultFolder() + "/seed/";
  std::string error;
  // The second pass loads the same files over the first's data, and must succeed without adding
  // anything.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(super_.seedFromFile(folder + "superstudents.json", &error)) << error;
    ASSERT_TRUE(details_.seedFromFile(folder + "billdetail.json", &error)) << error;
    ASSERT_TRUE(activity_.rulesFromFile(folder + "activity.json", &error)) << error;
  }
  // No purchase is made in this test and SetUp seeds only a product, so this relation comes from
  // the seed file.
  EXPECT_TRUE(super_.isSuperStudent(seeded::kTeacher, seeded::kStudent));
  const Json::Value fees = envelope(details_.courseFeeList(
      from(seeded::kStudent, {{"order_id", "299001"}, {"current_count", "0"}, {"page_size", "100"}})))["content"];
  // Loading that appended would give 20 after two passes; the page of 100 asked for leaves room
  // for them to show.
  EXPECT_EQ(fees.size(), 10u) << "seeded once";
  EXPECT_EQ(activity_.rules().cycleTime, 3);
  // Well-formed seeds with values out of range are refused: a price of zero here, a negative cycle
  // time below.
  EXPECT_FALSE(super_.seed(*plat::json::parse(R"({"products": [{"product_id": 2, "money_amount": 0}]})"), &error));
  EXPECT_FALSE(activity_.setRules(*plat::json::parse(R"({"share": {"cycle_time": -1}})"), &error));
}

}  // namespace moneyactivityservicestest
