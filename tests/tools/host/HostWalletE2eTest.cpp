// The wallet end to end: the seeded student signs in to the host beside
// the test's own local server set, the screen command opens the wallet,
// which shows the balance and the seeded bills by day, and a tap on
// "Recharge" opens the coin purchase screen, a tap on the live-lesson row
// the bill detail with its seeded entries, and the screen command a
// teacher's super-student list; pictures of each are written.
#include "tests/testnet/SeededTimes.h"
#include "tests/tools/host/HostE2eSupport.h"

namespace hostwallete2etest {

namespace fs = std::filesystem;

constexpr const char* kPhone = "13800000001";  // the seeded student's
constexpr uint64_t kStudentTinyId = 1100001;
// A bill of each of the seeded bills' two days (seed/money.json), and the
// live lesson's.
constexpr int64_t kLaterDayBill = 1797424800000;
constexpr int64_t kLiveLessonBill = 1797332400000;

TEST(HostWalletE2eTest, TheSignedInStudentOpensTheWalletAndTheCoinPurchase) {
  const fs::path folder = fs::temp_directory_path() / ("tavolen-wallet-e2e-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  host::LocalServerSet set;
  std::string error;
  const uint16_t base = hoste2e::startOnFreePortBase(set, (folder / "servers").string(), &error);
  ASSERT_NE(base, 0) << error;

  hoste2e::HostProcess tavolen;
  const fs::path shots = folder / "shots";
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(tavolen, set, folder, base, kPhone, kStudentTinyId));

  EXPECT_EQ(tavolen.command("screen nowhere"), "error: no screen named \"nowhere\"");
  ASSERT_EQ(tavolen.command("screen wallet"), "ok");
  // The balance of the seeded opening, nothing to pay (the seeded bills
  // were paid in full) and the seeded days.
  ASSERT_EQ(tavolen.command("wait 300"), "ok");
  ASSERT_EQ(tavolen.command("wait To pay: 0coin"), "ok");
  ASSERT_EQ(tavolen.command("wait " + seeded::servedDay(kLaterDayBill)), "ok");
  ASSERT_EQ(tavolen.command("wait " + seeded::servedDay(kLiveLessonBill)), "ok");
  EXPECT_GT(hoste2e::requestsTo(set, "/liveapi/bank/account/serialDetailList"), 0u);
  ASSERT_EQ(tavolen.command("snapshot wallet"), "ok");
  // A recharge bill's row reads "Recharge" too: the card's button.
  ASSERT_EQ(tavolen.command("tapbutton Recharge"), "ok");
  std::string tree;
  hoste2e::until([&] {
    tree = tavolen.command("tree");
    return tree.empty() || tree.find("InAPPPurchaseViewController") != std::string::npos;
  });
  EXPECT_NE(tree.find("InAPPPurchaseViewController"), std::string::npos) << tree.substr(0, 3000);
  ASSERT_EQ(tavolen.command("snapshot coin-purchase"), "ok");
  // A wallet again: its live-lesson row opens the bill detail with the
  // seeded gifts and course fees.
  ASSERT_EQ(tavolen.command("screen wallet"), "ok");
  ASSERT_EQ(tavolen.command("wait " + seeded::servedDay(kLiveLessonBill)), "ok");
  ASSERT_EQ(tavolen.command("scroll \xE3\x80\x8A" "Everyday English\xE3\x80\x8B"), "ok");
  ASSERT_EQ(tavolen.command("tap \xE3\x80\x8A" "Everyday English\xE3\x80\x8B"), "ok");
  ASSERT_EQ(tavolen.command("wait Transaction details"), "ok");
  ASSERT_EQ(tavolen.command("wait Gift"), "ok");
  EXPECT_GT(hoste2e::requestsTo(set, "/liveapi/v2/multilive/course/loadClassBillsList"), 0u);
  ASSERT_EQ(tavolen.command("snapshot bill-detail"), "ok");
  // A teacher's super students, as his profile opens them.
  ASSERT_EQ(tavolen.command("screen superstudents 200001"), "ok");
  ASSERT_EQ(tavolen.command("wait Oliver Hayes"), "ok");
  ASSERT_EQ(tavolen.command("wait Mia Chen"), "ok");
  ASSERT_EQ(tavolen.command("snapshot super-students"), "ok");
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
  set.stop();

  EXPECT_TRUE(hoste2e::hasPicture(shots, "wallet")) << shots;
  EXPECT_TRUE(hoste2e::hasPicture(shots, "coin-purchase")) << shots;
  EXPECT_TRUE(hoste2e::hasPicture(shots, "MoneyViewController")) << shots;
  EXPECT_TRUE(hoste2e::hasPicture(shots, "InAPPPurchaseViewController")) << shots;
  EXPECT_TRUE(hoste2e::hasPicture(shots, "bill-detail")) << shots;
  EXPECT_TRUE(hoste2e::hasPicture(shots, "super-students")) << shots;
  fs::remove_all(folder);
}

}  // namespace hostwallete2etest
