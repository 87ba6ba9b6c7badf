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
  hoste2e::SetInFolder run("withdrawal-e2e");
  ASSERT_NE(run.base, 0) << run.error;
  const int64_t before = run.set.moneyService()->ledger().balance(kTeacher).withdraw;
  ASSERT_GE(before, 5000);

  hoste2e::HostProcess tavolen;
  ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(tavolen, run, kPhone, kTeacherTinyId));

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
  EXPECT_EQ(hoste2e::requestsTo(run.set, "/liveapi/bank/withdraw/request"), 1u);
  EXPECT_EQ(run.set.moneyService()->ledger().balance(kTeacher).withdraw, before - 5000);
  // Done: back to the wallet.
  ASSERT_EQ(tavolen.command("tapbutton Done"), "ok");
  bool back = false;
  std::string tree;
  hoste2e::until([&] {
    tree = tavolen.command("tree");
    back = tree.find("BQWithdrawCashDoneViewController") == std::string::npos &&
           tree.find("MoneyViewController") != std::string::npos;
    return back || tree.empty();
  });
  EXPECT_TRUE(back) << tree.substr(0, 3000);
  ASSERT_EQ(tavolen.command("quit"), "ok");
  EXPECT_EQ(tavolen.waitForExit(), 0);
  run.set.stop();

  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "withdrawal")) << run.shots();
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "withdrawal-done")) << run.shots();
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "BQWithdrawCashViewController")) << run.shots();
  EXPECT_TRUE(hoste2e::hasPicture(run.shots(), "BQWithdrawCashDoneViewController")) << run.shots();
}

}  // namespace hostwithdrawale2etest
