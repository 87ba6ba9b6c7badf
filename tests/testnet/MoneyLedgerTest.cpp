// The local server's money ledger: movements with their bills, references
// that move coins once, debits that never pass the balance (also when many
// requests race), orders and their payment notices, the data across a
// reopen, and the receipt reader against a vector enciphered by an outside
// DES implementation.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "platform/Crypto.h"
#include "testnet/appserver/AppServerStore.h"
#include "testnet/appserver/MoneyLedger.h"
#include "testnet/appserver/MoneyService.h"
#include "tests/platform/net/NetTestSupport.h"

namespace {

using testnet::MoneyLedger;
using testnet::MoneyMove;
using testnet::MoneyNotice;

// Each test gets a store and a ledger of its own, so accounts such as u1 and references such as
// order:A can be used again from test to test without one seeing the other's rows.
class MoneyLedgerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // SQLite keeps ":memory:" in memory, so nothing is left on disk. A failed ASSERT in SetUp also
    // keeps the test body from running on a store that did not open.
    ASSERT_TRUE(store_.open(":memory:", &error)) << error;
    ASSERT_TRUE(ledger_.ensureSchema(&error)) << error;
    ASSERT_TRUE(ledger_.ensureSchema(&error)) << "a second time changes nothing";
  }
  // Declared before the ledger, which is built from it: members are made in the order they are
  // declared and destroyed in reverse, so the ledger never outlives its store.
  testnet::AppServerStore store_;
  MoneyLedger ledger_{store_};
};

TEST_F(MoneyLedgerTest, MovementsKeepTheirBillsAndReferencesMoveOnce) {
  struct Step {
    const char* what;
    bool credit;
    int64_t amount;
    const char* reference;
    MoneyMove expected;
    int64_t balanceAfter;
  };
  // The steps build on each other on one account, so their order matters. A reference counts
  // across directions: the debit under order:A is a repeat although the first use was a credit. A
  // short debit does not use its reference up: lesson:8 fails at 701 and moves at 700. An empty
  // reference is compared with nothing, which is why the two last top-ups both move.
  const Step steps[] = {
      {"opening credit", true, 1000, "order:A", MoneyMove::kMoved, 1000},
      {"the same order again", true, 1000, "order:A", MoneyMove::kRepeated, 1000},
      {"a debit with the same reference", false, 10, "order:A", MoneyMove::kRepeated, 1000},
      {"a lesson minute", false, 300, "lesson:7", MoneyMove::kMoved, 700},
      {"the lesson record again", false, 300, "lesson:7", MoneyMove::kRepeated, 700},
      {"more than is there", false, 701, "lesson:8", MoneyMove::kShort, 700},
      {"exactly what is there", false, 700, "lesson:8", MoneyMove::kMoved, 0},
      {"nothing left", false, 1, "", MoneyMove::kShort, 0},
      {"zero", true, 0, "", MoneyMove::kRefused, 0},
      {"negative", true, -5, "", MoneyMove::kRefused, 0},
      {"too large", true, MoneyLedger::kMaxMove + 1, "", MoneyMove::kRefused, 0},
      {"two top-ups without reference", true, 50, "", MoneyMove::kMoved, 50},
      {"are two", true, 50, "", MoneyMove::kMoved, 100},
  };
  for (const Step& s : steps) {
    const MoneyMove move = s.credit ? ledger_.credit("u1", s.amount, "k", s.what, s.reference)
                                    : ledger_.debit("u1", s.amount, "k", s.what, s.reference);
    EXPECT_EQ(move, s.expected) << s.what;
    EXPECT_EQ(ledger_.balance("u1").available, s.balanceAfter) << s.what;
  }
  const auto bills = ledger_.bills("u1");
  // The five that moved are 1000, -300, -700, 50 and 50.
  ASSERT_EQ(bills.size(), 5u) << "one bill per movement, none for refusals";
  // Bills come newest first: index 0 is the last top-up and index 2 the debit of 700. A debit is
  // kept as a negative amount, and an empty reference is kept as null.
  EXPECT_EQ(bills[0]["amount"].asInt64(), 50);
  EXPECT_EQ(bills[0]["balance"].asInt64(), 100);
  EXPECT_EQ(bills[2]["amount"].asInt64(), -700);
  EXPECT_EQ(bills[2]["reference"].asString(), "lesson:8");
  EXPECT_TRUE(bills[0]["reference"].isNull());
  // An account without movements reads as 0, just as an emptied one does; knows() tells the two
  // apart. Asking for the balance first also shows that reading it does not make the account
  // known.
  EXPECT_EQ(ledger_.balance("nobody").available, 0);
  EXPECT_FALSE(ledger_.knows("nobody"));
}

TEST_F(MoneyLedgerTest, RacingDebitsNeverPassTheBalanceAndARacedReferenceMovesOnce) {
  ASSERT_EQ(ledger_.credit("u1", 1000, "k", "t", ""), MoneyMove::kMoved);
  // The counters are raised from eight threads at once, hence atomic.
  std::atomic<int> moved{0};
  std::atomic<int> sameReference{0};
  std::vector<std::thread> threads;
  // Eight threads with ten rounds ask for 80 debits of 30, which is 2400 out of 1000, so the
  // balance must run out while they race.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        // The references run from gift:0 to gift:79 without a duplicate, so a debit that does not
        // move is short of money and not a repeat.
        if (ledger_.debit("u1", 30, "k", "t", "gift:" + std::to_string(t * 10 + i)) == MoneyMove::kMoved) ++moved;
        // All 80 credits carry one reference. A ledger that looked for the reference and moved the
        // money in separate steps could let two of them through.
        if (ledger_.credit("u2", 5, "k", "t", "order:shared") == MoneyMove::kMoved) ++sameReference;
      }
    });
  }
  // The counters and balances are final once every thread has ended.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(moved.load(), 33) << "1000 fen take 33 debits of 30";
  // 33 debits take 990; the 10 left are too few for another 30.
  EXPECT_EQ(ledger_.balance("u1").available, 10);
  EXPECT_EQ(sameReference.load(), 1);
  EXPECT_EQ(ledger_.balance("u2").available, 5);
}

TEST_F(MoneyLedgerTest, CreditsTogetherAreAllOrNothing) {
  // One result comes back per entry, in the order given. The second entry repeats a reference used
  // earlier in the same call, and its different amount does not make it a new one. The repeated
  // and the refused entry do not hold up the others: 100 and 300 are credited, 400 together.
  const auto results = ledger_.creditAll({{"u1", 100, "store", "t", "store:T1"},
                                          {"u1", 200, "store", "t", "store:T1"},
                                          {"u1", 0, "store", "t", "store:T2"},
                                          {"u1", 300, "store", "t", "store:T3"}});
  EXPECT_EQ(results, (std::vector<MoneyMove>{MoneyMove::kMoved, MoneyMove::kRepeated, MoneyMove::kRefused,
                                             MoneyMove::kMoved}));
  EXPECT_EQ(ledger_.balance("u1").available, 400);
}

TEST_F(MoneyLedgerTest, AnOrdersNoticeCreditsItOnceAndBindsItsPaypalId) {
  testnet::MoneyOrder order;
  order.orderId = "O1";
  order.uid = "u1";
  order.payType = 2;
  order.rmbFen = 1200;
  order.usdCents = 172;
  ASSERT_TRUE(ledger_.addOrder(order));
  // The same record under a new id, so O2 belongs to u1 as well and would credit another 1200 if
  // it were paid.
  order.orderId = "O2";
  ASSERT_TRUE(ledger_.addOrder(order));
  EXPECT_FALSE(ledger_.addOrder(order)) << "an order id is unique";

  // The calls depend on their order: the first notice for O1 binds P1 to it, and the later ones
  // are judged against that. A notice without a PayPal id for a paid order counts as a repeat, not
  // as a conflict.
  EXPECT_EQ(ledger_.payOrder("nope", "P1"), MoneyNotice::kUnknownOrder);
  EXPECT_EQ(ledger_.payOrder("O1", "P1"), MoneyNotice::kCredited);
  EXPECT_EQ(ledger_.payOrder("O1", "P1"), MoneyNotice::kRepeated);
  EXPECT_EQ(ledger_.payOrder("O1", ""), MoneyNotice::kRepeated);
  EXPECT_EQ(ledger_.payOrder("O1", "P9"), MoneyNotice::kConflict) << "the order has its id";
  EXPECT_EQ(ledger_.payOrder("O2", "P1"), MoneyNotice::kConflict) << "the id has its order";
  // One credit of 1200: neither the repeats nor the two conflicts moved anything.
  EXPECT_EQ(ledger_.balance("u1").available, 1200);
  ASSERT_TRUE(ledger_.orderWithPaypalId("P1"));
  EXPECT_EQ(ledger_.orderWithPaypalId("P1")->orderId, "O1");
  EXPECT_TRUE(ledger_.order("O1")->paid);
  EXPECT_FALSE(ledger_.order("O2")->paid);
  // O2 has no PayPal id bound, and an empty search must not find it for that.
  EXPECT_FALSE(ledger_.orderWithPaypalId(""));
}

// Each bill's balance is what its account held after it: the sum of the
// account's bills up to it, in the order they were made. A seeded bill
// written again keeps its place, one taken back leaves it, and a running
// payment's bill grows where it is; every later bill follows, whatever
// came after them.
TEST_F(MoneyLedgerTest, EveryBillsBalanceIsTheSumOfTheBillsUpToIt) {
  // The balances, oldest bill first, with the account's figure.
  const auto balances = [&](const std::string& uid) {
    // bills() gives the newest first, so it is walked backwards. The account's own figure goes
    // last and should equal the newest bill's balance.
    std::vector<int64_t> out;
    auto bills = ledger_.bills(uid);
    for (auto it = bills.rbegin(); it != bills.rend(); ++it) out.push_back((*it)["balance"].asInt64());
    out.push_back(ledger_.balance(uid).available);
    return out;
  };
  const auto sumsHold = [&](const std::string& uid) {
    // Adds the amounts up anew instead of trusting the expected table. An account without bills
    // passes when its balance is 0, as t1 does until the class begins.
    auto bills = ledger_.bills(uid);
    int64_t sum = 0;
    for (auto it = bills.rbegin(); it != bills.rend(); ++it) {
      sum += (*it)["amount"].asInt64();
      if ((*it)["balance"].asInt64() != sum) return false;
    }
    return sum == ledger_.balance(uid).available;
  };
  MoneyLedger::Movement seeded;
  seeded.uid = "u1";
  seeded.delta = 100;
  seeded.kind = "seeded";
  seeded.reference = "seed:a";
  // Much earlier than the opening's own time, yet the bill counts after the opening: running
  // balances follow the order in which bills were made, not their times.
  seeded.createTimeMs = 1000;
  MoneyLedger::Movement minute;
  minute.uid = "u1";
  minute.delta = -60;
  minute.kind = MoneyLedger::kLiveLesson;
  minute.reference = "live:1:u1";
  minute.createTimeMs = 5000;
  // The teacher's side of the same minute: a copy of the charge with the sign turned and a
  // reference of its own, since a reference moves money once.
  MoneyLedger::Movement income = minute;
  income.uid = "t1";
  income.delta = 60;
  income.reference = "live-income:1:u1";

  struct Step {
    const char* what;
    // Runs when the loop reaches the step, not when the table is built. The lambdas hold seeded,
    // minute and income by reference, so these have to stay unchanged.
    std::function<MoneyMove()> act;
    MoneyMove expected;
    std::vector<int64_t> u1;  // oldest bill first, then the account
  };
  // Rewriting the seed from 100 to 200 lifts its own and the later balance by 100. The second
  // minute takes the class's bill from -60 to -120, so 1110 becomes 1050 and the gift after it
  // 1040. Taking the seed back removes 200 from what followed: 970, 850, 840.
  const Step steps[] = {
      {"the opening", [&] { return ledger_.open("u1", 1000); }, MoneyMove::kMoved, {1000, 1000}},
      {"a seeded bill", [&] { return ledger_.move(seeded); }, MoneyMove::kMoved, {1000, 1100, 1100}},
      {"a gift after it", [&] { return ledger_.debit("u1", 30, MoneyLedger::kGift, "gift"); }, MoneyMove::kMoved,
       {1000, 1100, 1070, 1070}},
      {"the seed rewritten to 200",
       [&] {
         MoneyLedger::Movement again = seeded;
         // The new amount of the whole bill, not the difference; the ledger finds the bill by its
         // reference.
         again.delta = 200;
         return ledger_.rewriteSeeded(again);
       },
       MoneyMove::kMoved, {1000, 1200, 1170, 1170}},
      {"a live class's first minute", [&] { return ledger_.payIntoBills(minute, income, nullptr); }, MoneyMove::kMoved,
       {1000, 1200, 1170, 1110, 1110}},
      {"a gift during the class", [&] { return ledger_.debit("u1", 10, MoneyLedger::kGift, "gift"); },
       MoneyMove::kMoved, {1000, 1200, 1170, 1110, 1100, 1100}},
      {"the class's second minute",
       [&] {
         MoneyLedger::Movement later = minute;
         // A minute after the first. If the bill took this time over, the create_time check at the
         // end would show it.
         later.createTimeMs = 65000;
         return ledger_.payIntoBills(later, income, nullptr);
       },
       MoneyMove::kMoved, {1000, 1200, 1170, 1050, 1040, 1040}},
      {"the seed taken back", [&] { return ledger_.reverseSeeded("seed:a"); }, MoneyMove::kMoved,
       {1000, 970, 850, 840, 840}},
      {"a rewrite of a bill nobody holds",
       [&] {
         MoneyLedger::Movement gone = seeded;
         gone.reference = "seed:b";
         return ledger_.rewriteSeeded(gone);
       },
       MoneyMove::kRefused, {1000, 970, 850, 840, 840}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(step.act(), step.expected);
    // Checked after each step, so a wrong balance is reported at the step that caused it.
    EXPECT_EQ(balances("u1"), step.u1);
    EXPECT_TRUE(sumsHold("u1"));
    EXPECT_TRUE(sumsHold("t1"));
  }
  // The class's bill kept the time it was made with.
  const auto bill = ledger_.billOfReference("live:1:u1");
  ASSERT_TRUE(bill);
  EXPECT_EQ((*bill)["create_time"].asInt64(), 5000);
  // Two minutes of 60 on a single bill.
  EXPECT_EQ((*bill)["amount"].asInt64(), -120);
}

// A seeded bill written again for another account leaves the first
// account's later bills without it and takes its place in the second's.
TEST_F(MoneyLedgerTest, ASeededBillMovedToAnotherAccountLeavesBothAccountsSums) {
  ASSERT_EQ(ledger_.open("u1", 500), MoneyMove::kMoved);
  ASSERT_EQ(ledger_.open("u2", 300), MoneyMove::kMoved);
  MoneyLedger::Movement seeded;
  seeded.uid = "u1";
  seeded.delta = 100;
  seeded.kind = "seeded";
  seeded.reference = "seed:x";
  ASSERT_EQ(ledger_.move(seeded), MoneyMove::kMoved);
  ASSERT_EQ(ledger_.debit("u1", 50, MoneyLedger::kGift, "gift"), MoneyMove::kMoved);
  // Made after the seeded bill, so this gift has to follow it once that bill belongs to u2.
  ASSERT_EQ(ledger_.debit("u2", 20, MoneyLedger::kGift, "gift"), MoneyMove::kMoved);
  // Same reference, new account and amount. u1 goes back from 550 to 450; u2 rises from 280 to
  // 320, with the 40 standing between its opening and its gift.
  seeded.uid = "u2";
  seeded.delta = 40;
  ASSERT_EQ(ledger_.rewriteSeeded(seeded), MoneyMove::kMoved);
  const auto amountsAndBalances = [&](const std::string& uid) {
    std::vector<std::pair<int64_t, int64_t>> out;
    auto bills = ledger_.bills(uid);
    for (auto it = bills.rbegin(); it != bills.rend(); ++it) {
      out.emplace_back((*it)["amount"].asInt64(), (*it)["balance"].asInt64());
    }
    return out;
  };
  EXPECT_EQ(amountsAndBalances("u1"), (std::vector<std::pair<int64_t, int64_t>>{{500, 500}, {-50, 450}}));
  EXPECT_EQ(amountsAndBalances("u2"),
            (std::vector<std::pair<int64_t, int64_t>>{{300, 300}, {40, 340}, {-20, 320}}))
      << "in the place the bill had among the bills";
  EXPECT_EQ(ledger_.balance("u1").available, 450);
  EXPECT_EQ(ledger_.balance("u2").available, 320);
}

TEST(MoneyLedgerStoreTest, BalancesBillsAndOrdersSurviveAReopen) {
  const auto folder = nettest::makeTempFolder("tavolen-money");
  // A real file, as a store in memory would be gone after close.
  const std::string path = (folder / "appserver.sqlite").string();
  std::string error;
  {
    testnet::AppServerStore store;
    ASSERT_TRUE(store.open(path, &error)) << error;
    MoneyLedger ledger(store);
    ASSERT_TRUE(ledger.ensureSchema(&error)) << error;
    ASSERT_EQ(ledger.open("u1", 30000), MoneyMove::kMoved);
    ASSERT_EQ(ledger.debit("u1", 3000, "lesson", "t", "lesson:1"), MoneyMove::kMoved);
    // Closed before the file is opened a second time, so what is read below comes from the file.
    store.close();
  }
  testnet::AppServerStore store;
  ASSERT_TRUE(store.open(path, &error)) << error;
  MoneyLedger ledger(store);
  ASSERT_TRUE(ledger.ensureSchema(&error)) << error;
  EXPECT_EQ(ledger.balance("u1").available, 27000);
  // Both repeats are recognised from stored rows, as this ledger object has seen neither movement
  // before.
  EXPECT_EQ(ledger.open("u1", 30000), MoneyMove::kRepeated) << "an account opens once";
  EXPECT_EQ(ledger.debit("u1", 3000, "lesson", "t", "lesson:1"), MoneyMove::kRepeated);
  EXPECT_EQ(ledger.bills("u1").size(), 2u);
  // Closed before the folder is removed; some systems do not delete a file that is still open.
  store.close();
  std::filesystem::remove_all(folder);
}

// Worked out with an outside DES: the JSON text of the receipt record under
// the key "Tv3nKey8", its receipt data the base64 of
// {"transactions":[{"transactionIdentifier":"T1","productIdentifier":"coins60","quantity":1}]}.
constexpr const char* kReceiptVector =
    "F26E71A52F2ACFDFAD871473F5D8A0A58E00141BC03D2D94DA993BA306580A1E0CF6C9D74DA61B134957A969FB1DCAC1"
    "CF2D5A01A76D5AEE90BE4C523C4A860BAFAB01978BB616DBFAD53D0C86CC7AE979EE7AD0DA3BFF0C0FF9C94C4802AC48"
    "716AF5D22F877291EF4D5CE5E763F369F05AE79A53D17158FBB661E4D951ABC157C3D5CA79229014DF933CCA460F2270"
    "90C01C7E9C5B1CB3E07947509991C9204577CD7701052DDF";

TEST(MoneyReceiptTest, TheReaderTakesTheEncipheredRecordApartAndRefusesWhatIsNotOne) {
  const auto read = testnet::MoneyService::readReceipt(kReceiptVector, "Tv3nKey8");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->targetUid, "100001");
  ASSERT_EQ(read->purchases.size(), 1u);
  EXPECT_EQ(read->purchases[0].transactionIdentifier, "T1");
  EXPECT_EQ(read->purchases[0].productIdentifier, "coins60");
  EXPECT_EQ(read->purchases[0].quantity, 1);

  std::string lower = kReceiptVector;
  // The cast matters: tolower is undefined for a negative char.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_TRUE(testnet::MoneyService::readReceipt(lower, "Tv3nKey8")) << "hexadecimal of either case";
  // Only the key's first eight bytes count, as the client enciphers.
  EXPECT_TRUE(testnet::MoneyService::readReceipt(kReceiptVector, "Tv3nKey8-and-more"));

  const std::string vector = kReceiptVector;
  // Each case spoils one thing. "ZZ" replaces two digits, so the length stays right and the digits
  // alone are wrong; cutting two digits takes off one byte, which breaks the eight-byte blocks of
  // DES. The temporary vector lives until the loop ends.
  for (const auto& [what, text, key] : std::vector<std::tuple<const char*, std::string, std::string>>{
           {"another key", vector, "Other8ky"},
           {"a short key", vector, "Tv3n"},
           {"odd length", vector.substr(1), "Tv3nKey8"},
           {"not hexadecimal", "ZZ" + vector.substr(2), "Tv3nKey8"},
           {"not whole blocks", vector.substr(0, vector.size() - 2), "Tv3nKey8"},
           {"empty", "", "Tv3nKey8"},
           {"(null)", "(null)", "Tv3nKey8"}}) {
    EXPECT_FALSE(testnet::MoneyService::readReceipt(text, key)) << what;
  }
}

}  // namespace
