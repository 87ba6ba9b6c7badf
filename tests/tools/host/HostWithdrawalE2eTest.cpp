// A withdrawal end to end: the seeded teacher with a card on file signs in
// to the host beside the test's own local server set, the screen command
// opens the wallet, its "Converte into Hongbao" button the withdrawal
// screen with the card; 50 yuan and the seeded password reach the done
// screen, and the local ledger's withdrawable earnings fall by 5000 fen
// once. Pictures of both screens are written.
#include "tests/tools/host/HostE2eSupport.h"

namespace hostwithdrawale2etest {

namespace fs = std::filesystem;

constexpr const char* kPhone = "13800000002";  // the seeded teacher's
constexpr uint64_t kTeacherTinyId = 1200001;
constexpr const char* kTeacher = "200001";

TEST(HostWithdrawalE2eTest, TheSeededTeacherConvertsFiftyYuanToTheCardOnFile) {
  const fs::path folder = fs::temp_directory_path() / ("tavolen-withdrawal-e2e-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  host::LocalServerSet set;
  std::string error;
  const uint16_t base = hoste2e::startOnFreePortBase(set, (folder / "servers").string(), &error);
  ASSERT_NE(base, 0) << error;
  const int64_t before = set.moneyService()->ledger().balance(kTeacher).withdraw;
  ASSERT_GE(before, 5000);

  hoste2e::HostProcess tavolen;
  const fs::path shots = folder / "shots";
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(tavolen, set, folder, base, kPhone, kTeacherTinyId));

  ASSERT_EQ(tavolen.command("screen wallet"), "ok");
  ASSERT_EQ(tavolen.command("tapbutton Convert into a red envelope"), "ok");
  // The card on file, then the amount.
  ASSERT_EQ(tavolen.command("wait Bank of China (last digits 1234)"), "ok");
  ASSERT_EQ(tavolen.command("tap Up to 123 yuan can be converted"), "ok");
  ASSERT_EQ(tavolen.command("type 50"), "ok");
  ASSERT_EQ(tavolen.command("snapshot withdrawal"), "ok");
  ASSERT_EQ(tavolen.command("tapbutton Next"), "ok");
  ASSERT_EQ(tavolen.command("wait Please enter the withdrawal password"), "ok");
  // The digits of the local test network's seeded password, key by key
  // (the squares refuse a paste).
  for (char digit : std::string("135790")) ASSERT_EQ(tavolen.command(std::string("type ") + digit), "ok");
  ASSERT_EQ(tavolen.command("wait Your conversion was requested"), "ok");
  ASSERT_EQ(tavolen.command("wait 50.00"), "ok");
  ASSERT_EQ(tavolen.command("snapshot withdrawal-done"), "ok");
  EXPECT_EQ(hoste2e::requestsTo(set, "/liveapi/bank/withdraw/request"), 1u);
  EXPECT_EQ(set.moneyService()->ledger().balance(kTeacher).withdraw, before - 5000);
  // Done: back to the wallet.
  ASSERT_EQ(tavolen.command("tapbutton Done"), "ok");
  // Each tree is a round trip to the program; bounded in count.
  bool back = false;
  std::string tree;
  for (int i = 0; i < 200 && !back; ++i) {
    tree = tavolen.command("tree");
    back = tree.find("BQWithdrawCashDoneViewController") == std::string::npos &&
           tree.find("MoneyViewController") != std::string::npos;
  }
  EXPECT_TRUE(back) << tree.substr(0, 3000);
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
  set.stop();

  EXPECT_TRUE(hoste2e::hasPicture(shots, "withdrawal")) << shots;
  EXPECT_TRUE(hoste2e::hasPicture(shots, "withdrawal-done")) << shots;
  EXPECT_TRUE(hoste2e::hasPicture(shots, "BQWithdrawCashViewController")) << shots;
  EXPECT_TRUE(hoste2e::hasPicture(shots, "BQWithdrawCashDoneViewController")) << shots;
  fs::remove_all(folder);
}

}  // namespace hostwithdrawale2etest
