// The local server's withdrawal road on its own: the project's seeds (one
// teacher with a card and a password hash, one without), withdrawals that
// lower the withdrawable earnings once per accepted request with a
// red-packet bill, the refusals by code, the SMS code, adding a card,
// checking it and setting a new password.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/Json.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/MoneyService.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/platform/net/NetTestSupport.h"

namespace moneywithdrawaltest {

using testnet::Answer;
using testnet::MoneyService;
using testnet::RecordedRequest;

// The seed gives this uid the card and its password hash; the next one starts with earnings alone,
// so a test that needs a card there has to add it first.
constexpr const char* kCardTeacher = "200001";
constexpr const char* kNewTeacher = "200002";
// What the seeded student paid the card teacher (seed/money.json): the
// live class and the one-to-one lesson, which he may not withdraw.
constexpr int64_t kCardTeacherIncome = 1500 + 2000;
// The MD5 of the MD5 of the seeded digits "135790", worked out apart.
constexpr const char* kSeededHash = "191016dc3346309bee3403f55f77e871";
// Shaped like a password hash but not the seeded one: it is the wrong password for the card
// teacher, and the right one for the new teacher's card until the reset replaces it.
constexpr const char* kOtherHash = "c86ceb177dd1c19628fbe0420825fd39";

// Calls the service's methods directly with hand-made requests and reads the result twice over:
// from the answer's JSON, and from the ledger or the card on file, so an answer that says one
// thing while the store holds another is noticed.
class MoneyWithdrawalTest : public nettest::LoopbackTest {
 protected:
  // The steps build on each other: the base's set-up, the service's install, the accounts, then
  // the balances. A failed ASSERT here ends the set-up, and GoogleTest then skips the test body.
  void SetUp() override {
    LoopbackTest::SetUp();
    std::string error;
    ASSERT_TRUE(money_.install(&error)) << error;
    // The token is "token-" plus the uid, the same rule from() follows, so a request built there
    // carries a sign-in that holds. Change both together.
    for (const char* uid : {kCardTeacher, kNewTeacher}) {
      testnet::LocalAccount account;
      account.uid = uid;
      account.loginToken = std::string("token-") + uid;
      account.profile["user_type"] = "2";
      ASSERT_TRUE(testnet::LocalData(server_.store()).putAccount(account, &error)) << error;
    }
    // Opening the same file twice stands for a restart: the second call has to succeed and add
    // nothing, which the first test sees in the balance of 12345 and not 24690.
    const std::string file = testnet::LocalContent::defaultFolder() + "/seed/money.json";
    ASSERT_TRUE(money_.openBalancesFromFile(file, &error)) << error;
    ASSERT_TRUE(money_.openBalancesFromFile(file, &error)) << "a second start: " << error;
  }
  // The sign-in always takes the first two places, uid at 0 and token at 1, and the test's own
  // fields follow; the stranger's request below relies on that order. The fields come by value, so
  // their pairs can be moved out.
  static RecordedRequest from(const std::string& uid, testnet::Fields fields = {}) {
    RecordedRequest request;
    request.queryFields = {{"login_uid", uid}, {"login_token", "token-" + uid}};
    for (auto& field : fields) request.queryFields.push_back(std::move(field));
    return request;
  }
  // A body that does not parse gives a null value, so the caller's expectation fails and no empty
  // result is dereferenced.
  static Json::Value envelope(const Answer& answer) {
    const auto parsed = plat::json::parse(answer.body);
    return parsed ? *parsed : Json::Value();
  }
  static int codeOf(const Answer& answer) { return envelope(answer)["code"].asInt(); }
  // The two balances differ by the income that may not be withdrawn: for the card teacher 12345
  // against 12345 + 3500 = 15845. A withdrawal lowers both by the same amount.
  int64_t withdrawable(const char* uid) { return money_.ledger().balance(uid).withdraw; }
  int64_t available(const char* uid) { return money_.ledger().balance(uid).available; }
  // The new teacher's card, with the code last sent.
  testnet::Fields card(const std::string& code, const std::string& password = kOtherHash) {
    // The nation code and phone number have to be the ones the SMS code was sent to, and the name,
    // card and certificate values are repeated as the proof in the reset; a change here has to be
    // made there too.
    return {{"nation_code", "44"},         {"money", "5000"},          {"username", "Grace"},
            {"card_no", "6222020200005678"}, {"bank_name", "B"},       {"branch_bank_name", "S"},
            {"certificate_type", "2"},      {"certificate_no", "ab12"}, {"phone_number", "7700900123"},
            {"auth_code", code},            {"password", password}};
  }

  // Built before SetUp() runs, with the base's server_, which exists by then because a base is
  // constructed before the members of the derived class.
  MoneyService money_{server_};
};

TEST_F(MoneyWithdrawalTest, TheSeedsGiveOneTeacherACardAndBothTheirEarningsOnce) {
  EXPECT_EQ(withdrawable(kCardTeacher), 12345);
  EXPECT_EQ(available(kCardTeacher), 12345 + kCardTeacherIncome);
  EXPECT_EQ(withdrawable(kNewTeacher), 8000);
  const auto card = money_.cardOnFile(kCardTeacher);
  ASSERT_TRUE(card);
  // The hash is read from the card on file, since the answer of loadCard() leaves it out, as
  // checked further down.
  EXPECT_EQ((*card)["password_hash"].asString(), kSeededHash);
  EXPECT_FALSE(money_.cardOnFile(kNewTeacher));

  const Json::Value loaded = envelope(money_.loadCard(from(kCardTeacher)));
  EXPECT_EQ(loaded["code"], 0);
  EXPECT_EQ(loaded["content"]["card_no"], "6222020200001234");
  EXPECT_EQ(loaded["content"]["nation_code"], "86");
  EXPECT_FALSE(loaded["content"].isMember("password_hash"));
  EXPECT_TRUE(envelope(money_.loadCard(from(kNewTeacher)))["content"].isNull());

  // A seed with a card but no hash, or a bad card, is refused whole.
  std::string error;
  // The first entry is good by itself and the second has a card without a hash. That the ledger
  // does not know 300001 afterwards shows that one bad entry keeps the good ones out as well.
  EXPECT_FALSE(money_.seedWithdrawals(*plat::json::parse(R"({"300001": {"withdrawable": 5},
      "300002": {"withdrawable": 5, "card": {"card_no": "1"}}})"), &error));
  EXPECT_FALSE(money_.ledger().knows("300001"));
}

TEST_F(MoneyWithdrawalTest, AWithdrawalWantsTheHashAndTheEarningsAndLowersThemOnce) {
  struct Case {
    const char* uid;
    const char* money;
    const char* password;
    int code;
  };
  // Each case breaks one condition. The plain digits are refused although the seeded hash is made
  // from them, so the client has to send the hash; 12346 is one above the 12345 there is; a
  // fraction and zero are bad amounts, not amounts above the limit.
  for (const Case& c : {Case{kCardTeacher, "5000", kOtherHash, MoneyService::kWrongPasswordCode},
                        Case{kCardTeacher, "5000", "135790", MoneyService::kWrongPasswordCode},
                        Case{kCardTeacher, "12346", kSeededHash, MoneyService::kAboveWithdrawableCode},
                        Case{kCardTeacher, "50.5", kSeededHash, MoneyService::kBadAmountCode},
                        Case{kCardTeacher, "0", kSeededHash, MoneyService::kBadAmountCode},
                        Case{kNewTeacher, "5000", kSeededHash, MoneyService::kNoCardCode}}) {
    SCOPED_TRACE(std::string(c.uid) + " " + c.money + " " + c.password);
    const Json::Value answer = envelope(money_.withdrawRequest(from(c.uid, {{"money", c.money}, {"password", c.password}})));
    EXPECT_EQ(answer["code"], c.code);
    EXPECT_FALSE(answer["msg"].asString().empty());
  }
  EXPECT_EQ(withdrawable(kCardTeacher), 12345);
  // Counted after the refusals, so a bill written by one of them would show here; the accepted
  // request below has to add exactly one.
  const size_t seededBills = money_.ledger().bills(kCardTeacher).size();
  EXPECT_EQ(seededBills, 3u) << "the earnings and the seeded incomes only";

  // 12345 - 5000 leaves 7345, and the income that may not be withdrawn stays as it was.
  EXPECT_EQ(codeOf(money_.withdrawRequest(from(kCardTeacher, {{"money", "5000"}, {"password", kSeededHash}}))), 0);
  EXPECT_EQ(withdrawable(kCardTeacher), 7345);
  EXPECT_EQ(available(kCardTeacher), 7345 + kCardTeacherIncome);
  // The new bill stands first in the list, and its amount is the positive 5000 although the
  // balance went down.
  const Json::Value bills = envelope(money_.billList(from(kCardTeacher)))["content"];
  ASSERT_EQ(bills.size(), seededBills + 1);
  EXPECT_EQ(bills[0]["order_src"], 4);
  EXPECT_EQ(bills[0]["amount"], 5000);
  EXPECT_EQ(bills[0]["type"], 2);
  // What is left is all there is.
  EXPECT_EQ(codeOf(money_.withdrawRequest(from(kCardTeacher, {{"money", "7346"}, {"password", kSeededHash}}))),
            MoneyService::kAboveWithdrawableCode);
  EXPECT_EQ(withdrawable(kCardTeacher), 7345);
  // Without a holding sign-in nothing moves.
  RecordedRequest stranger = from(kCardTeacher, {{"money", "5000"}, {"password", kSeededHash}});
  // Index 1 is the login token. The uid, the amount and the hash stay right, so the refusal can
  // only come from the sign-in.
  stranger.queryFields[1].second = "token-wrong";
  EXPECT_NE(codeOf(money_.withdrawRequest(stranger)), 0);
  EXPECT_EQ(withdrawable(kCardTeacher), 7345);
}

TEST_F(MoneyWithdrawalTest, ACardIsAddedWithItsCodeAndAForgottenPasswordIsReset) {
  EXPECT_EQ(codeOf(money_.withdrawSendAuthCode(from(kNewTeacher, {{"phone", ""}, {"nation_code", "44"}}))),
            MoneyService::kNoPhoneCode);
  ASSERT_EQ(codeOf(money_.withdrawSendAuthCode(from(kNewTeacher, {{"phone", "7700900123"}, {"nation_code", "44"}}))),
            0);
  // With no code sent this becomes an empty text, and the length check stops the test before the
  // code is used.
  const std::string code = money_.lastWithdrawAuthCode(kNewTeacher).value_or("");
  ASSERT_EQ(code.size(), 6u);
  // Phone and code are right and only the area number differs, 86 for 44: a code holds for the
  // pair it was sent to, not for the phone number alone.
  EXPECT_EQ(codeOf(money_.withdrawVerifyAuthCode(
                from(kNewTeacher, {{"phone", "7700900123"}, {"nation_code", "86"}, {"auth_code", code}}))),
            MoneyService::kWrongAuthCode)
      << "another area number";
  // Verifying does not use the code up: addCard() and resetWithdrawPassword() take the same one
  // later.
  EXPECT_EQ(codeOf(money_.withdrawVerifyAuthCode(
                from(kNewTeacher, {{"phone", "7700900123"}, {"nation_code", "44"}, {"auth_code", code}}))),
            0);

  // Cards that are not well formed, and a code that does not hold.
  auto with = [&](const char* key, const char* value) {
    // Starts from a card that would be accepted and changes one field, so a refusal is due to that
    // field.
    testnet::Fields fields = card(code);
    for (auto& f : fields) {
      if (f.first == key) f.second = value;
    }
    return fields;
  };
  for (const auto& [key, value] : {std::pair{"card_no", "12a4"}, std::pair{"card_no", "123"},
                                   std::pair{"certificate_type", "4"}, std::pair{"username", ""},
                                   std::pair{"password", "135790"}}) {
    SCOPED_TRACE(std::string(key) + "=" + value);
    EXPECT_EQ(codeOf(money_.addCard(from(kNewTeacher, with(key, value)))), MoneyService::kBadCardCode);
  }
  EXPECT_EQ(codeOf(money_.addCard(from(kNewTeacher, with("auth_code", "000000")))), MoneyService::kWrongAuthCode);
  // None of the refused attempts may have left a card behind.
  EXPECT_FALSE(money_.cardOnFile(kNewTeacher));
  ASSERT_EQ(codeOf(money_.addCard(from(kNewTeacher, card(code)))), 0);
  ASSERT_TRUE(money_.cardOnFile(kNewTeacher));
  EXPECT_EQ(envelope(money_.loadCard(from(kNewTeacher)))["content"]["bank_name"], "B");
  // The hash given with the card is its withdrawal password from now on; 8000 - 5000 leaves 3000.
  EXPECT_EQ(codeOf(money_.withdrawRequest(from(kNewTeacher, {{"money", "5000"}, {"password", kOtherHash}}))), 0);
  EXPECT_EQ(withdrawable(kNewTeacher), 3000);

  // The reset: the card's details, the code, the new hash.
  testnet::Fields proof = {{"username", "Grace"},       {"card_no", "6222020200005678"}, {"certificate_type", "2"},
                           {"certificate_no", "ab12"}, {"phone_number", "7700900123"},  {"nation_code", "44"}};
  testnet::Fields wrong = proof;
  // Index 3 is the certificate number, changed in its letter case only: the comparison tells
  // "AB12" from "ab12".
  wrong[3].second = "AB12";
  EXPECT_EQ(codeOf(money_.checkCard(from(kNewTeacher, wrong))), MoneyService::kBadCardCode);
  EXPECT_EQ(codeOf(money_.checkCard(from(kNewTeacher, proof))), 0);
  testnet::Fields reset = proof;
  reset.push_back({"auth_code", code});
  reset.push_back({"password", kSeededHash});
  EXPECT_EQ(codeOf(money_.resetWithdrawPassword(from(kNewTeacher, wrong))), MoneyService::kBadCardCode);
  ASSERT_EQ(codeOf(money_.resetWithdrawPassword(from(kNewTeacher, reset))), 0);
  EXPECT_EQ((*money_.cardOnFile(kNewTeacher))["password_hash"].asString(), kSeededHash);
  EXPECT_EQ((*money_.cardOnFile(kNewTeacher))["card_no"].asString(), "6222020200005678") << "the card is kept";
  // 100 is well within the 3000 left, so the old hash is the only reason for the refusal.
  EXPECT_EQ(codeOf(money_.withdrawRequest(from(kNewTeacher, {{"money", "100"}, {"password", kOtherHash}}))),
            MoneyService::kWrongPasswordCode);
}

}  // namespace moneywithdrawaltest
