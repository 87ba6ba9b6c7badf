// The local server's money answers on their own: every one wants a holding
// sign-in, amounts are whole fen above 0, orders answer by their type (the
// WeChat order signed over its fields), PayPal ids count only for their
// own paid order, receipts credit each transaction once with a code for
// every refusal, top-ups credit, and opening balances (the project's too)
// open each account once.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/BuildSettings.h"
#include "platform/Crypto.h"
#include "platform/Json.h"
#include "platform/StoreKit.h"
#include "testnet/appserver/LocalData.h"
#include "testnet/appserver/LocalHandlers.h"
#include "testnet/appserver/MoneyService.h"
#include "testnet/localcontent/LocalContent.h"
#include "tests/testnet/SeededAccounts.h"
#include "tests/platform/net/NetTestSupport.h"

namespace {

using testnet::Answer;
using testnet::MoneyLedger;
using testnet::MoneyService;
using testnet::RecordedRequest;

// Eight bytes, the length of a DES key. The service gets the same text, so the tests can encipher
// receipts for it and work out the WeChat signature themselves.
constexpr const char* kKey = "Tv3nKey8";
// In fen. Nearly every expected balance of the student below is this plus or minus what the test
// moved.
constexpr int64_t kOpening = 30000;

// Two signed-up accounts on a loopback server: a student with an opening balance and a teacher
// without one. The tests call the service's methods directly with built requests and read the
// answers back as JSON.
class MoneyServiceTest : public nettest::LoopbackTest {
 protected:
  void SetUp() override {
    // The base goes first, as the steps below work on server_ and its store.
    LoopbackTest::SetUp();
    std::string error;
    // The ledger is first used after install has succeeded; the fixture makes no schema of its
    // own.
    ASSERT_TRUE(money_.install(&error)) << error;
    // The tokens follow the pattern that from() builds its sign-in with, so the two places must
    // change together.
    for (const auto& [uid, type] : {std::pair{seeded::kStudent, "1"}, std::pair{seeded::kTeacher, "2"}}) {
      testnet::LocalAccount account;
      account.uid = uid;
      account.loginToken = std::string("token-") + uid;
      account.profile["user_type"] = type;
      ASSERT_TRUE(testnet::LocalData(server_.store()).putAccount(account, &error)) << error;
    }
    // The student alone is opened. The teacher's balance starts at 0, which lets a test see
    // whether anything reached the wrong account.
    ASSERT_EQ(money_.ledger().open(seeded::kStudent, kOpening), testnet::MoneyMove::kMoved);
    // A package's amount may be text or a number. The one with the amount "none" does not spoil
    // the list; it shows when somebody buys it, and the receipt test counts on that.
    money_.setPackages(*plat::json::parse(
        R"([{"product_id": "coins60", "bank_amount": "6000"}, {"product_id": "coins300", "bank_amount": 30000},
            {"product_id": "broken", "bank_amount": "none"}])"));
  }

  // A request of `uid` signed in with its token, with more fields.
  static RecordedRequest from(const std::string& uid, testnet::Fields fields = {}) {
    RecordedRequest request;
    // The sign-in takes the first two places. The bill list test spoils the token by its index, so
    // this order has to stay.
    request.queryFields = {{"login_uid", uid}, {"login_token", "token-" + uid}};
    for (auto& field : fields) request.queryFields.push_back(std::move(field));
    return request;
  }
  static Json::Value envelope(const Answer& answer) {
    // A body that is not JSON becomes a null value, so looking up a member gives null instead of
    // ending the test with an exception.
    const auto parsed = plat::json::parse(answer.body);
    return parsed ? *parsed : Json::Value();
  }
  static int codeOf(const Answer& answer) { return envelope(answer)["code"].asInt(); }
  int64_t available(const std::string& uid) { return money_.ledger().balance(uid).available; }

  // What the client sends for a store receipt of `target` with these
  // transactions (identifier, product, quantity).
  static std::string receiptOf(const std::string& target,
                               const std::vector<std::tuple<std::string, std::string, int>>& entries) {
    // The way readReceipt goes, backwards: the transactions are serialised and put in base64,
    // wrapped in a record with the target, enciphered with the service's key and written as
    // hexadecimal.
    plat::StoreReceipt receipt;
    for (const auto& [id, product, quantity] : entries) receipt.transactions.push_back({id, product, quantity, 0});
    // The target stands without quotes and so is a JSON number; a target that is not made of
    // digits would need them.
    const std::string plain =
        "{\"target_uid\":" + target + ", \"receipt_data\":\"" + plat::Crypto::base64(receipt.serialize()) + "\"}";
    return plat::Crypto::hex(*plat::Crypto::desEcbEncrypt(plain, kKey));
  }

  MoneyService money_{server_, kKey};
};

TEST_F(MoneyServiceTest, EveryAnswerWantsASignInThatHolds) {
  using Route = Answer (MoneyService::*)(const RecordedRequest&);
  // Member pointers put each route through the same list of sign-ins: six routes with four
  // sign-ins each make 24 refusals.
  const std::pair<const char*, Route> routes[] = {
      {"balance", &MoneyService::balance},           {"visibility", &MoneyService::withdrawVisible},
      {"order", &MoneyService::createOrder},         {"paypal", &MoneyService::paypalVerify},
      {"receipt", &MoneyService::verifyReceipt},     {"top-up", &MoneyService::topUp},
  };
  // The second case uses the teacher's real token with the student's uid, so a token has to belong
  // to the account it comes with. The amount is a valid one: a top-up that skipped the sign-in
  // check would move 100 and fail the balance check at the end.
  const std::pair<const char*, testnet::Fields> signIns[] = {
      {"no sign-in", {{"amount", "100"}}},
      {"another token", {{"login_uid", seeded::kStudent}, {"login_token", "token-200001"}, {"amount", "100"}}},
      {"no token", {{"login_uid", seeded::kStudent}, {"amount", "100"}}},
      {"an unknown account", {{"login_uid", "999999"}, {"login_token", "token-999999"}, {"amount", "100"}}},
  };
  for (const auto& [route, answer] : routes) {
    for (const auto& [signIn, fields] : signIns) {
      RecordedRequest request;
      request.queryFields = fields;
      EXPECT_EQ(codeOf((money_.*answer)(request)), testnet::kLocalSignedOutCode) << route << ", " << signIn;
    }
    // The counter-check: with a holding sign-in the route may still refuse for want of fields, but
    // with a different code. Without this, a route that called everybody signed out would pass.
    EXPECT_NE(codeOf((money_.*answer)(from(seeded::kStudent))), testnet::kLocalSignedOutCode) << route;
  }
  EXPECT_EQ(available(seeded::kStudent), kOpening) << "nothing moved";
}

TEST_F(MoneyServiceTest, AmountsAreWholeFenAboveZeroAndNothingElseMovesOrOrders) {
  // The whole text has to be digits: blanks, a sign, a fraction, an exponent or a hexadecimal
  // prefix each spoil it. 1000000001 is one above the largest amount, which the end of the test
  // accepts, and the last one does not fit into 64 bits.
  const char* refused[] = {"", "0", "-5", "12.5", "1e3", " 12", "12 ", "+12", "0x10", "1000000001", "99999999999999999999"};
  for (const char* amount : refused) {
    EXPECT_EQ(codeOf(money_.createOrder(from(seeded::kStudent, {{"pay_type", "1"}, {"order_rmb_money", amount}}))),
              MoneyService::kBadAmountCode)
        << "order of \"" << amount << "\"";
    EXPECT_EQ(codeOf(money_.topUp(from(seeded::kStudent, {{"amount", amount}}))), MoneyService::kBadAmountCode)
        << "top-up of \"" << amount << "\"";
  }
  // The amount is a good one here, so the refusal comes from the type, which has to be a whole
  // number above 0 too. It shares the code of a bad amount.
  for (const char* type : {"", "0", "-1", "wechat"}) {
    EXPECT_EQ(codeOf(money_.createOrder(from(seeded::kStudent, {{"pay_type", type}, {"order_rmb_money", "1200"}}))),
              MoneyService::kBadAmountCode)
        << "pay type \"" << type << "\"";
  }
  // Read from the table itself, since a refused order gives no id to look up.
  EXPECT_TRUE(server_.store().query("SELECT order_id FROM money_order").empty());
  EXPECT_EQ(money_.ledger().bills(seeded::kStudent).size(), 1u) << "only the opening";
  EXPECT_EQ(codeOf(money_.createOrder(from(seeded::kStudent, {{"pay_type", "3"}, {"order_rmb_money", "1000000000"}}))), 0)
      << "the largest amount";
}

TEST_F(MoneyServiceTest, AnOrderAnswersByItsTypeAndIsKeptUnpaid) {
  const Json::Value wechat =
      envelope(money_.createOrder(from(seeded::kStudent, {{"pay_type", "1"}, {"order_rmb_money", "1200"}, {"body", "coins"}})));
  ASSERT_EQ(wechat["code"].asInt(), 0);
  // Refers into wechat, which lives to the end of the test.
  const Json::Value& fields = wechat["content"];
  EXPECT_EQ(fields["appid"], plat::BuildSettings::shared().string("wechat.appId"));
  EXPECT_EQ(fields["partnerid"], "1000000001");
  EXPECT_EQ(fields["package"], "Sign=WXPay");
  EXPECT_EQ(fields["noncestr"].asString().size(), 16u);
  EXPECT_FALSE(fields["timestamp"].asString().empty());
  // The signature covers every other field, sorted by name.
  const std::string signedText = "appid=" + fields["appid"].asString() + "&noncestr=" + fields["noncestr"].asString() +
                                 "&package=Sign=WXPay&partnerid=1000000001&prepayid=" + fields["prepayid"].asString() +
                                 "&timestamp=" + fields["timestamp"].asString();
  // Worked out here from the answer's own nonce, prepay id and timestamp, as these are made anew
  // for an order and cannot be written down beforehand. The service gives the digest in capitals,
  // hence the loop below.
  std::string expectedSign = plat::Crypto::hex(plat::Crypto::hmacSha1(kKey, signedText));
  for (char& c : expectedSign) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(fields["sign"], expectedSign);
  const std::string prepay = fields["prepayid"].asString();
  ASSERT_EQ(prepay.substr(0, 2), "wx");
  // The prepay id is "wx" followed by the order's id, so cutting two characters leaves the id to
  // look for.
  const auto kept = money_.ledger().order(prepay.substr(2));
  ASSERT_TRUE(kept) << "the prepay id names the order";
  EXPECT_EQ(kept->uid, seeded::kStudent);
  EXPECT_EQ(kept->rmbFen, 1200);
  EXPECT_EQ(kept->body, "coins");
  EXPECT_FALSE(kept->paid);

  // PayPal orders name their dollars: seven fen to the cent, rounded up.
  const std::pair<const char*, int64_t> dollars[] = {{"1", 1}, {"7", 1}, {"8", 2}, {"700", 100}, {"1200", 172}};
  // The pairs sit around the rounding: 7 fen are exactly one cent, 8 already two, and 1 fen is
  // still one cent, so no order comes to 0. 1200 / 7 is 171.4, which gives 172.
  for (const auto& [fen, cents] : dollars) {
    const Json::Value paypal =
        envelope(money_.createOrder(from(seeded::kStudent, {{"pay_type", "2"}, {"order_rmb_money", fen}})));
    EXPECT_EQ(paypal["content"]["order_usd_money"].asInt64(), cents) << fen;
    EXPECT_TRUE(money_.ledger().order(paypal["content"]["order_id"].asString())) << fen;
  }
  const Json::Value other = envelope(money_.createOrder(from(seeded::kStudent, {{"pay_type", "3"}, {"order_rmb_money", "50"}})));
  // The whole list of names is compared, so a field of the WeChat or PayPal answer that slipped in
  // would fail as well.
  EXPECT_EQ(other["content"].getMemberNames(), std::vector<std::string>{"order_id"});
  EXPECT_EQ(available(seeded::kStudent), kOpening) << "an order credits nothing until it is paid";
}

TEST_F(MoneyServiceTest, APaypalIdCountsOnlyForItsOwnersPaidOrder) {
  const Json::Value created =
      envelope(money_.createOrder(from(seeded::kStudent, {{"pay_type", "2"}, {"order_rmb_money", "3500"}})));
  const std::string orderId = created["content"]["order_id"].asString();
  // A question to the service about one PayPal id, signed in as uid; it gives back the answer's
  // code.
  auto verify = [&](const char* uid, const char* paypalId) {
    return codeOf(money_.paypalVerify(from(uid, {{"paypal_id", paypalId}})));
  };
  EXPECT_EQ(verify(seeded::kStudent, "PAYID-1"), MoneyService::kUnknownPaypalCode) << "not paid yet";
  // The payment notice is what binds PAYID-1 to the order and credits its 3500. Verifying
  // afterwards looks the binding up.
  ASSERT_EQ(money_.payOrder(orderId, "PAYID-1"), testnet::MoneyNotice::kCredited);
  EXPECT_EQ(available(seeded::kStudent), kOpening + 3500);
  // Somebody else's id, one that no order has, and an empty one get the same code as an order that
  // is not paid yet.
  const std::pair<const char*, const char*> refused[] = {{seeded::kTeacher, "PAYID-1"}, {seeded::kStudent, "PAYID-2"}, {seeded::kStudent, ""}};
  for (const auto& [uid, paypalId] : refused) {
    EXPECT_EQ(verify(uid, paypalId), MoneyService::kUnknownPaypalCode) << uid << " " << paypalId;
  }
  // Twice, because the client may ask again; the second answer has to name the same order.
  for (int round = 0; round < 2; ++round) {
    const Json::Value answer = envelope(money_.paypalVerify(from(seeded::kStudent, {{"paypal_id", "PAYID-1"}})));
    EXPECT_EQ(answer["code"].asInt(), 0);
    EXPECT_EQ(answer["content"]["order_id"], orderId);
  }
  EXPECT_EQ(available(seeded::kStudent), kOpening + 3500) << "verifying credits nothing more";
}

TEST_F(MoneyServiceTest, AReceiptCreditsEachOfItsTransactionsOnceAndEveryRefusalHasItsCode) {
  // The balance is the student's in each case, also where the teacher sends the receipt.
  struct Case {
    const char* what;
    std::string sentBy;
    std::string receipt;
    int code;
    int64_t balanceAfter;
  };
  // The cases run in order and add up: T1 brings 6000 and, sent again, nothing. Beside it T2
  // brings 2 x 30000, so the total is 66000. In the last case T7 is not sold and is passed over
  // while T8 brings 6000, giving 72000. So one new credit makes the answer 0, a receipt of known
  // transactions has its own code, and one with nothing to credit counts as unreadable.
  const Case cases[] = {
      {"a new purchase", seeded::kStudent, receiptOf(seeded::kStudent, {{"T1", "coins60", 1}}), 0, kOpening + 6000},
      {"the same again", seeded::kStudent, receiptOf(seeded::kStudent, {{"T1", "coins60", 1}}), MoneyService::kReceiptCreditedCode,
       kOpening + 6000},
      {"an old and a new one", seeded::kStudent, receiptOf(seeded::kStudent, {{"T1", "coins60", 1}, {"T2", "coins300", 2}}), 0,
       kOpening + 66000},
      {"another account's", seeded::kStudent, receiptOf(seeded::kTeacher, {{"T3", "coins60", 1}}), MoneyService::kReceiptOfAnotherCode,
       kOpening + 66000},
      {"sent by the other account", seeded::kTeacher, receiptOf(seeded::kStudent, {{"T3", "coins60", 1}}),
       MoneyService::kReceiptOfAnotherCode, kOpening + 66000},
      {"a package not sold", seeded::kStudent, receiptOf(seeded::kStudent, {{"T4", "coins9999", 1}}),
       MoneyService::kReceiptUnreadableCode, kOpening + 66000},
      {"a package without a readable amount", seeded::kStudent, receiptOf(seeded::kStudent, {{"T5", "broken", 1}}),
       MoneyService::kReceiptUnreadableCode, kOpening + 66000},
      {"too many of one", seeded::kStudent, receiptOf(seeded::kStudent, {{"T6", "coins60", 101}}),
       MoneyService::kReceiptUnreadableCode, kOpening + 66000},
      {"no identifier", seeded::kStudent, receiptOf(seeded::kStudent, {{"", "coins60", 1}}), MoneyService::kReceiptUnreadableCode,
       kOpening + 66000},
      {"not enciphered", seeded::kStudent, "(null)", MoneyService::kReceiptUnreadableCode, kOpening + 66000},
      {"a sold one beside an unsold one", seeded::kStudent, receiptOf(seeded::kStudent, {{"T7", "coins9999", 1}, {"T8", "coins60", 1}}),
       0, kOpening + 72000},
  };
  for (const Case& c : cases) {
    // Sent as the case's sender, who need not be the account the receipt names; the two have to
    // match.
    const Json::Value answer = envelope(money_.verifyReceipt(from(c.sentBy, {{"en_receipt_data", c.receipt}})));
    EXPECT_EQ(answer["code"].asInt(), c.code) << c.what;
    EXPECT_EQ(available(seeded::kStudent), c.balanceAfter) << c.what;
    // The balance is looked for in the answer when the receipt was taken; a refusal is judged by
    // its code.
    if (c.code == 0) { EXPECT_EQ(answer["content"]["available_money"].asInt64(), c.balanceAfter) << c.what; }
  }
  // T3 named the teacher once and was sent by the teacher once, but not both together, so nothing
  // arrived.
  EXPECT_EQ(available(seeded::kTeacher), 0);
}

TEST_F(MoneyServiceTest, ATopUpCreditsEveryTimeWithItsBill) {
  // The same amount twice gives two movements, unlike a receipt's transaction or an order: 1030000
  // after the first, 2030000 after the second.
  for (int64_t times = 1; times <= 2; ++times) {
    const Json::Value answer = envelope(money_.topUp(from(seeded::kStudent, {{"amount", "1000000"}})));
    EXPECT_EQ(answer["code"].asInt(), 0);
    EXPECT_EQ(answer["content"]["amount"], "1000000");
    EXPECT_EQ(answer["content"]["available_money"].asInt64(), kOpening + times * 1000000);
  }
  const auto bills = money_.ledger().bills(seeded::kStudent);
  // The opening and the two top-ups; the newest stands first.
  ASSERT_EQ(bills.size(), 3u);
  EXPECT_EQ(bills[0]["kind"], MoneyLedger::kTopUp);
  EXPECT_EQ(bills[0]["amount"].asInt64(), 1000000);
}

TEST_F(MoneyServiceTest, OpeningBalancesOpenEachAccountOnceAndABadOneOpensNone) {
  std::string error;
  // An amount may be text or a number, as with the packages.
  ASSERT_TRUE(money_.openBalances(*plat::json::parse(R"({"300001": "2500", "300002": 700})"), &error)) << error;
  EXPECT_EQ(available("300001"), 2500);
  EXPECT_EQ(available("300002"), 700);
  // 300001 was opened just above and 100001 in SetUp. Opening again is no error: the call succeeds
  // and leaves both balances alone, so the same list can be given on each start.
  ASSERT_TRUE(money_.openBalances(*plat::json::parse(R"({"300001": "9999", "100001": "1"})"), &error)) << error;
  EXPECT_EQ(available("300001"), 2500) << "once ever";
  EXPECT_EQ(available(seeded::kStudent), kOpening) << "once ever";

  // In the objects 300003 is a good entry beside a bad one, and jsoncpp goes through keys in
  // sorted order, so it mostly comes before the bad one. A service that opened accounts while
  // still checking would have opened it by then. The second text is what the error has to name:
  // the bad account, a quoted empty key, or the wrong kind of document.
  const std::pair<const char*, const char*> refused[] = {
      {R"({"300003": "100", "300004": "-1"})", "300004"}, {R"({"300003": "100", "300004": "12.5"})", "300004"},
      {R"({"300003": "100", "300004": ""})", "300004"},   {R"({"300003": "100", "300004": 1.5})", "300004"},
      {R"({"300003": "100", "300004": true})", "300004"}, {R"({"300003": "100", "300004": null})", "300004"},
      {R"({"300003": "100", "300004": 0})", "300004"},    {R"({"300003": "100", "": "100"})", "\"\""},
      {R"(["300003"])", "no object"},
  };
  for (const auto& [text, named] : refused) {
    // Cleared so that the text of the case before cannot satisfy the search below.
    error.clear();
    EXPECT_FALSE(money_.openBalances(*plat::json::parse(text), &error)) << text;
    EXPECT_NE(error.find(named), std::string::npos) << error;
    EXPECT_FALSE(money_.ledger().knows("300003")) << "nothing of " << text;
  }

  const std::filesystem::path file = folder_ / "money.json";
  // No file, a file that is not JSON, one without the member it needs, and a bad entry, whose
  // account is still named when the error comes by way of the file.
  const std::pair<const char*, const char*> files[] = {
      {nullptr, "not readable"}, {"{", "no JSON"}, {R"({"openings": {}})", "no \"balances\""},
      {R"({"balances": {"300005": "x"}})", "300005"}};
  for (const auto& [text, reason] : files) {
    // Takes the last case's file away; where there is none, remove simply returns false. The case
    // without text relies on it.
    std::filesystem::remove(file);
    // The stream is a temporary, so it is closed and the text written out before the service reads
    // the file.
    if (text) std::ofstream(file) << text;
    error.clear();
    EXPECT_FALSE(money_.openBalancesFromFile(file.string(), &error)) << reason;
    // Position 0: the message begins with the path, and the reason follows.
    EXPECT_EQ(error.find(file.string()), 0u) << error;
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

TEST_F(MoneyServiceTest, TheProjectsOpeningBalancesAreOfItsSeededAccounts) {
  testnet::LocalContent content;
  std::string error;
  ASSERT_TRUE(content.load(testnet::LocalContent::defaultFolder(), &error)) << error;
  // Puts the project's content into the server's store, where the account lookups below search.
  ASSERT_TRUE(content.applyTo(server_, &error)) << error;
  const std::string file = testnet::LocalContent::defaultFolder() + "/seed/money.json";
  // An account that SetUp has already opened does not make this fail, as an opening is done once.
  ASSERT_TRUE(money_.openBalancesFromFile(file, &error)) << error;
  // The file is read a second time here, so the list of accounts comes from the document itself
  // and not from what the ledger took.
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const auto document = plat::json::parse(text.str());
  ASSERT_TRUE(document);
  const Json::Value& balances = (*document)["balances"];
  // With an empty list the loop would check nothing and the test would pass.
  ASSERT_FALSE(balances.empty());
  for (const std::string& uid : balances.getMemberNames()) {
    // An opening for a uid without an account would be money nobody could sign in to see.
    EXPECT_TRUE(testnet::LocalData(server_.store()).account(uid)) << uid << " is a seeded account";
    EXPECT_TRUE(money_.ledger().knows(uid)) << uid;
  }
}

TEST_F(MoneyServiceTest, ASeededBillsOpenPartJoinsTheUnpaidOrDueInFigureOnce) {
  // The sign of the amount decides where the open part goes: the student's expenses add 100 + 50 +
  // 0 to the unpaid figure, while the teacher's income adds its 40 to the figure still due in.
  const auto seeded = plat::json::parse(R"([
      {"uid": "100001", "reference": "p1", "amount": -300, "create_time": 3000, "unpay_price": 100},
      {"uid": "100001", "reference": "p2", "amount": -200, "create_time": 4000, "unpay_price": 50},
      {"uid": "100001", "reference": "p3", "amount": -100, "create_time": 5000, "unpay_price": 0},
      {"uid": "200001", "reference": "p4", "amount": 700, "create_time": 2500, "unpay_price": 40}])");
  std::string error;
  ASSERT_TRUE(money_.seedBills(*seeded, &error)) << error;
  // The references are known by now. A seeding that added the open parts regardless would show 300
  // instead of 150.
  ASSERT_TRUE(money_.seedBills(*seeded, &error)) << "a second seeding moves nothing";
  // The content is copied out, as the envelope is a temporary that ends with this statement.
  const Json::Value student = envelope(money_.balance(from(seeded::kStudent)))["content"];
  EXPECT_EQ(student["unpay_money"].asInt64(), 150) << "the expenses' open parts, once";
  EXPECT_EQ(student["duein_money"].asInt64(), 0);
  const Json::Value teacher = envelope(money_.balance(from(seeded::kTeacher)))["content"];
  EXPECT_EQ(teacher["duein_money"].asInt64(), 40) << "an income still to be collected";
  EXPECT_EQ(teacher["unpay_money"].asInt64(), 0);
}

// A newer seed of bills reaches a store seeded by an older one: a bill it
// changed is written again and the balance moves by the difference (the
// unpaid figure by that of its open part), one it dropped is taken back,
// a new one moves as any, and what the person did stays; the balance is
// the sum of the bills throughout. A change the balance cannot take
// leaves the bill as it was.
TEST_F(MoneyServiceTest, ABillTheSeedChangesOrDropsMovesTheBalanceByItsDifference) {
  // The amounts carry their sign, so their plain sum has to be the balance.
  auto sumOfBills = [&](const std::string& uid) {
    int64_t sum = 0;
    for (const Json::Value& bill : money_.ledger().bills(uid)) sum += bill["amount"].asInt64();
    return sum;
  };
  auto references = [&](const std::string& uid) {
    std::set<std::string> out;
    for (const Json::Value& bill : money_.ledger().bills(uid)) {
      // A bill without a reference, such as the barrage debit below, has null here and is left
      // out.
      if (bill["reference"].isString()) out.insert(bill["reference"].asString());
    }
    return out;
  };
  std::string error;
  ASSERT_TRUE(money_.seedBills(*plat::json::parse(R"([
      {"uid": "100001", "reference": "r1", "amount": 5000, "create_time": 1000, "title": "Recharge"},
      {"uid": "100001", "reference": "l1", "amount": -3000, "create_time": 2000, "title": "One-to-one lesson"},
      {"uid": "100001", "reference": "g1", "amount": -200, "create_time": 3000, "title": "gift"},
      {"uid": "100001", "reference": "p1", "amount": -300, "create_time": 4000, "unpay_price": 100}])"),
                               &error))
      << error;
  // 30000 + 5000 - 3000 - 200 - 300 = 31500.
  ASSERT_EQ(available(seeded::kStudent), kOpening + 5000 - 3000 - 200 - 300);
  // The student spends some of it.
  ASSERT_EQ(money_.ledger().debit(seeded::kStudent, 1000, MoneyLedger::kBarrage, "barrage"), testnet::MoneyMove::kMoved);
  const int64_t before = available(seeded::kStudent);

  // One seeding with each kind of change: r1 is lowered, l1 is missing, g1 is the same, p1 has
  // another time and no open part, and n1 is new. The list is the whole seed, so leaving a bill
  // out means taking it back.
  ASSERT_TRUE(money_.seedBills(*plat::json::parse(R"([
      {"uid": "100001", "reference": "r1", "amount": 3900, "create_time": 1000, "title": "Recharge"},
      {"uid": "100001", "reference": "g1", "amount": -200, "create_time": 3000, "title": "gift"},
      {"uid": "100001", "reference": "p1", "amount": -300, "create_time": 4500},
      {"uid": "100001", "reference": "n1", "amount": -2500, "create_time": 5000, "title": "One-to-one lesson"}])"),
                               &error))
      << error;
  // r1 falls from 5000 to 3900, the dropped lesson gives its 3000 back and the new one costs 2500:
  // 30500 becomes 29900. Neither g1 nor p1 changes its amount.
  EXPECT_EQ(available(seeded::kStudent), before - 1100 + 3000 - 2500);
  EXPECT_EQ(available(seeded::kStudent), sumOfBills(seeded::kStudent));
  EXPECT_EQ(money_.ledger().balance(seeded::kStudent).unpay, 0) << "the open part went with its bill";
  // The ledger keeps a seeded reference with "seed:" before it, apart from the opening's own. l1
  // is gone from the set.
  EXPECT_EQ(references(seeded::kStudent),
            (std::set<std::string>{"opening:100001", "seed:r1", "seed:g1", "seed:p1", "seed:n1"}));
  const auto rewritten = money_.ledger().billOfReference("seed:r1");
  ASSERT_TRUE(rewritten);
  EXPECT_EQ((*rewritten)["amount"].asInt64(), 3900);
  // The amount of p1 did not change, but its new time is still written.
  EXPECT_EQ((*money_.ledger().billOfReference("seed:p1"))["create_time"].asInt64(), 4500);
  // The five references above and the barrage, which has none. A seeding leaves bills alone that
  // it did not make.
  EXPECT_EQ(money_.ledger().bills(seeded::kStudent).size(), 6u) << "the student's own barrage stays";

  // Spent to the last coin: taking back a credit, or lowering one, would
  // take the balance below 0, so those bills stay as they are.
  ASSERT_EQ(money_.ledger().debit(seeded::kStudent, available(seeded::kStudent), MoneyLedger::kBarrage, "barrage"),
            testnet::MoneyMove::kMoved);
  // r1 would fall by 3800. The dropped g1 and p1 give back 500 at most, so whichever comes first
  // the balance cannot bear it. The seeding still succeeds as a whole; r1 just keeps its 3900.
  ASSERT_TRUE(money_.seedBills(*plat::json::parse(R"([
      {"uid": "100001", "reference": "r1", "amount": 100, "create_time": 1000, "title": "Recharge"},
      {"uid": "100001", "reference": "n1", "amount": -2500, "create_time": 5000, "title": "One-to-one lesson"}])"),
                               &error))
      << error;
  EXPECT_EQ((*money_.ledger().billOfReference("seed:r1"))["amount"].asInt64(), 3900);
  EXPECT_FALSE(money_.ledger().billOfReference("seed:g1")) << "a dropped expense is taken back: a credit";
  // From 0, the expenses g1 and p1 come back as 200 and 300.
  EXPECT_EQ(available(seeded::kStudent), 200 + 300);
  EXPECT_EQ(available(seeded::kStudent), sumOfBills(seeded::kStudent));
}

TEST_F(MoneyServiceTest, TheBillListPagesTheUsersOwnBillsNewestFirstByTime) {
  // Seeded bills with their own times and faces; the opening is now.
  const auto seeded = plat::json::parse(R"([
      {"uid": "100001", "reference": "a", "amount": 500, "create_time": 1000, "order_src": 1, "recharge_type": 2},
      {"uid": "100001", "reference": "b", "amount": -300, "create_time": 3000, "order_src": 3, "unpay_price": 100,
       "nickname": "Dan"},
      {"uid": "100001", "reference": "c", "amount": -200, "create_time": 2000, "order_src": 8},
      {"uid": "200001", "reference": "d", "amount": 700, "create_time": 2500, "order_src": 13}])");
  std::string error;
  ASSERT_TRUE(money_.seedBills(*seeded, &error)) << error;
  ASSERT_TRUE(money_.seedBills(*seeded, &error)) << "a second seeding moves nothing";
  // 500 - 300 - 200 is 0, so the seeded bills leave the opening's figure as it was.
  EXPECT_EQ(available(seeded::kStudent), kOpening);
  EXPECT_EQ(available(seeded::kTeacher), 700);
  // A debit beyond the balance is refused as a whole.
  EXPECT_FALSE(money_.seedBills(*plat::json::parse(R"([{"uid": "200001", "reference": "e", "amount": -9000,
                                                        "create_time": 10}])"), &error));
  // An entry without a reference could not be recognised at the next seeding; it is refused.
  EXPECT_FALSE(money_.seedBills(*plat::json::parse(R"([{"uid": "100001", "amount": 5}])"), &error));

  // A create_time of -1 asks for the newest page. The seeded times lie far in the past, so the
  // opening comes first although it was made before them.
  const Json::Value first = envelope(money_.billList(from(seeded::kStudent, {{"create_time", "-1"}, {"page_size", "2"}})));
  ASSERT_EQ(first["code"], 0);
  ASSERT_EQ(first["content"].size(), 2u);
  EXPECT_EQ(first["content"][0]["order_src"], 13) << "the opening, the platform's gift, now";
  EXPECT_EQ(first["content"][0]["amount"].asInt64(), kOpening);
  // Type 1 is money coming in and 2 money going out; the amount itself has no sign in this answer,
  // unlike in the ledger's bills.
  EXPECT_EQ(first["content"][0]["type"], 1);
  const Json::Value& lesson = first["content"][1];
  EXPECT_EQ(lesson["create_time"].asInt64(), 3000);
  EXPECT_EQ(lesson["type"], 2);
  EXPECT_EQ(lesson["amount"].asInt64(), 300) << "an unsigned amount with its direction";
  EXPECT_EQ(lesson["unpay_price"], 100);
  EXPECT_EQ(lesson["nickname"], "Dan");

  // The time is exclusive: the bill at 3000, last on the page before, does not come again. What
  // remains are c at 2000 and a at 1000; the teacher's bill at 2500 lies between them and is left
  // out.
  const Json::Value next = envelope(money_.billList(from(seeded::kStudent, {{"create_time", "3000"}, {"page_size", "20"}})));
  ASSERT_EQ(next["content"].size(), 2u);
  EXPECT_EQ(next["content"][0]["create_time"].asInt64(), 2000);
  EXPECT_EQ(next["content"][1]["recharge_type"], 2);

  // A paid WeChat order reads as a recharge of its channel.
  ASSERT_EQ(codeOf(money_.createOrder(from(seeded::kStudent, {{"pay_type", "1"}, {"order_rmb_money", "1500"}, {"body", "x"}}))),
            0);
  // The answer to a WeChat order has no plain order id, so it is read from the table; the order
  // just made is the single row.
  const auto ids = server_.store().query("SELECT order_id FROM money_order", {});
  ASSERT_EQ(ids.size(), 1u);
  // A notice without a PayPal id, as this is a WeChat payment.
  ASSERT_EQ(money_.payOrder(ids[0]["order_id"].asString()), testnet::MoneyNotice::kCredited);
  // Without a create_time the list starts at the newest bill too, here the one the payment has
  // just made.
  const Json::Value top = envelope(money_.billList(from(seeded::kStudent, {{"page_size", "1"}})));
  ASSERT_EQ(top["content"].size(), 1u);
  EXPECT_EQ(top["content"][0]["order_src"], 1);
  EXPECT_EQ(top["content"][0]["recharge_type"], 1);
  EXPECT_EQ(top["content"][0]["amount"].asInt64(), 1500);

  // Only with a holding sign-in; the notice read answers 0.
  RecordedRequest stranger = from(seeded::kStudent);
  // Index 1 is the login_token that from() puts there.
  stranger.queryFields[1].second = "wrong";
  EXPECT_EQ(codeOf(money_.billList(stranger)), testnet::kLocalSignedOutCode);
  EXPECT_EQ(codeOf(money_.repayRead(from(seeded::kStudent, {{"message_id", "m-1"}}))), 0);
}

// A thousand bills, many of a time, paged as the wallet pages them (the
// next page from the last bill's time) against the pages a full read of the
// account's bills gives.
TEST_F(MoneyServiceTest, EveryBillPageIsThePageAFullReadGives) {
  // In milliseconds. The rows' times are set from here in steps of a second, so they do not depend
  // on when the test runs.
  constexpr int64_t kBase = 1800000000000;
  // One transaction for the thousand rows: they go in together or, when a row fails, the ASSERT
  // ends the test.
  ASSERT_TRUE(server_.store().transaction([&] {
    bool ok = true;
    // 31 and 400 have no common factor, so the rows take all 400 times in a scattered order, two
    // or three rows to a time. Every ninth row goes to the teacher, 112 of them, which leaves the
    // student 888 and the opening.
    for (int i = 0; i < 1000; ++i) {
      // Written past the ledger, with 0 as the running balance, since this test compares which
      // bills a page holds and not their sums. After a failed row the && skips the rest.
      ok = ok && server_.store().execute(
                     "INSERT INTO money_bill (uid, kind, amount, balance, reference, title, create_time) "
                     "VALUES (?, 'gift', ?, 0, NULL, 'a gift', ?)",
                     {Json::Value(i % 9 == 0 ? seeded::kTeacher : seeded::kStudent), Json::Value(Json::Int64(-1 - i)),
                      Json::Value(Json::Int64(kBase + ((i * 31) % 400) * 1000))});
    }
    return ok;
  }));
  std::vector<Json::Value> whole = money_.ledger().bills(seeded::kStudent);
  ASSERT_GT(whole.size(), 800u);
  // The sort has to be stable: bills() gives the bill made last first, and among bills of one time
  // that order must remain, because the pages are compared bill by bill.
  std::stable_sort(whole.begin(), whole.end(), [](const Json::Value& a, const Json::Value& b) {
    return a["create_time"].asInt64() > b["create_time"].asInt64();
  });
  // Below 1 means no limit, so the first page starts at the newest bill.
  int64_t cursor = 0;
  size_t pages = 0;
  while (true) {
    SCOPED_TRACE("page " + std::to_string(pages) + " before " + std::to_string(cursor));
    const Json::Value answer = envelope(money_.billList(
        from(seeded::kStudent, {{"create_time", std::to_string(cursor)}, {"page_size", "20"}})));
    ASSERT_EQ(answer["code"].asInt(), 0);
    std::vector<std::string> expected;
    int64_t last = 0;
    for (const Json::Value& bill : whole) {
      if (expected.size() >= 20) break;
      // Bills at exactly the cursor's time are left out, in the expected page as in the answer.
      if (cursor > 0 && bill["create_time"].asInt64() >= cursor) continue;
      // The answer gives the serial id as text, so the stored one is brought to text before the
      // two are compared.
      expected.push_back(plat::json::textForm(bill["serial_id"]));
      last = bill["create_time"].asInt64();
    }
    std::vector<std::string> got;
    for (const Json::Value& bill : answer["content"]) got.push_back(bill["serial_id"].asString());
    // An ASSERT, because the next cursor comes from this page and later differences would only be
    // echoes of the first.
    ASSERT_EQ(got, expected);
    // The empty page is compared as well before it ends the loop, so the list also has to stop
    // where the full read does.
    if (expected.empty()) break;
    cursor = last;
    ++pages;
  }
  // A page of 20 bills passes at most 20 different times, and there are 400 of them, so a full run
  // needs at least 20 pages. The bound catches a loop that ended early with both sides empty.
  EXPECT_GE(pages, 19u);
}

}  // namespace
