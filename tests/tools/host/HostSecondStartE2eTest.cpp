// A second start on a data folder where the seeded student signed in: the
// first run signs in by phone and ends (a quit, a harness's SIGTERM, a
// kill), the local server set starts again on the same folder, and so does
// the program. The second run opens the home tab signed in: its requests
// carry the token the first sign-in was issued, the server still holds it
// (the seeding does not put the seed's token back), the IM kit signs in
// again, and no "signed in on another device" alert comes. And a run
// killed while the store asks to confirm a purchase.
#include <csignal>
#include <vector>

#include "platform/FileManager.h"
#include "platform/Json.h"
#include "testnet/appserver/LocalData.h"
#include "tests/tools/host/HostE2eSupport.h"

namespace hostsecondstarttest {

namespace fs = std::filesystem;

constexpr const char* kPhone = "13800000001";  // the seeded student's
constexpr const char* kUid = "100001";
constexpr uint64_t kTinyId = 1100001;
constexpr const char* kElsewhereAlert = "signed in on another device";

enum class Ending { kQuit, kTerminate, kKill };

// The token the server holds for the student.
std::string heldToken(host::LocalServerSet& set) {
  const auto account = testnet::LocalData(set.appServer().store()).account(kUid);
  return account ? account->loginToken : std::string();
}

void signInThenStartAgain(const std::string& name, Ending ending) {
  const fs::path folder = fs::temp_directory_path() / ("tavolen-second-start-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string servers = (folder / "servers").string();
  std::string issued;
  {
    host::LocalServerSet set;
    std::string error;
    const uint16_t base = hoste2e::startOnFreePortBase(set, servers, &error);
    ASSERT_NE(base, 0) << error;
    const std::string seeded = heldToken(set);
    hoste2e::HostProcess first;
    hoste2e::startSignedIn(first, set, folder, base, kPhone, kTinyId);
    issued = heldToken(set);
    ASSERT_FALSE(issued.empty());
    ASSERT_NE(issued, seeded) << "the sign-in issued a token of its own";
    switch (ending) {
      case Ending::kQuit:
        ASSERT_EQ(first.command("quit"), "ok");
        EXPECT_EQ(first.waitForExit(), 0);
        break;
      case Ending::kTerminate:
        // Ended as by "quit": its main loop stops and it exits normally.
        ASSERT_TRUE(first.sendSignal(SIGTERM));
        EXPECT_EQ(first.waitForExit(), 0);
        break;
      case Ending::kKill:
        ASSERT_TRUE(first.sendSignal(SIGKILL));
        EXPECT_EQ(first.waitForExit(), 128 + SIGKILL);
        break;
    }
    set.stop();
  }

  // The servers start again on their folder, and the program on its own.
  host::LocalServerSet set;
  std::string error;
  const uint16_t base = hoste2e::startOnFreePortBase(set, servers, &error);
  ASSERT_NE(base, 0) << error;
  EXPECT_EQ(heldToken(set), issued) << "the second start keeps the token issued at the sign-in";
  hoste2e::HostProcess second;
  ASSERT_TRUE(second.start({TAVOLEN_PROGRAM, "--data", (folder / "data").string(), "--server-set", "local",
                            "--port-base", std::to_string(base), "--snapshot", (folder / "shots2").string()}));
  // Until the IM kit signed in again with the signature the application
  // asked for (only a valid sign-in gets one), or the alert came.
  std::string tree;
  bool alerted = false;
  hoste2e::until([&] {
    tree = hoste2e::dumpOf(second.command("tree"));
    alerted = tree.find(kElsewhereAlert) != std::string::npos;
    return alerted || tree.empty() || set.imServer().issuedExchange(kTinyId).has_value();
  });
  EXPECT_FALSE(alerted) << tree;
  ASSERT_TRUE(set.imServer().issuedExchange(kTinyId).has_value()) << tree;
  tree = hoste2e::dumpOf(second.command("tree"));
  EXPECT_NE(tree.find("top screen BQHomeAndHotViewController\n"), std::string::npos) << tree;
  EXPECT_EQ(tree.find("LoginMainViewController"), std::string::npos) << tree;
  EXPECT_EQ(tree.find(kElsewhereAlert), std::string::npos) << tree;
  // Every signed request of the student's carried the token the server
  // holds, the one the first run was issued.
  size_t signedRequests = 0;
  for (const auto& r : set.appServer().recordedRequests()) {
    if (r.field("login_uid").value_or("") != kUid) continue;
    ++signedRequests;
    EXPECT_EQ(r.field("login_token").value_or(""), issued) << r.path;
  }
  EXPECT_GT(signedRequests, 0u);
  EXPECT_EQ(heldToken(set), issued);
  ASSERT_EQ(second.command("quit"), "ok");
  EXPECT_EQ(second.waitForExit(), 0);
  set.stop();
  std::error_code ec;
  fs::remove_all(folder, ec);
}

TEST(HostSecondStartE2eTest, AfterAQuitTheSecondStartOpensHomeSignedInWithNoAlert) {
  signInThenStartAgain("quit", Ending::kQuit);
}

TEST(HostSecondStartE2eTest, AfterASigtermTheSecondStartOpensHomeSignedInWithNoAlert) {
  signInThenStartAgain("term", Ending::kTerminate);
}

TEST(HostSecondStartE2eTest, AfterAKillTheSecondStartOpensHomeSignedInWithNoAlert) {
  signInThenStartAgain("kill", Ending::kKill);
}

// The store's queue as the data folder holds it: each transaction's state.
std::vector<int> queuedStates(const fs::path& data) {
  const auto text = plat::FileManager::contentsOfFile((data / "StoreKit" / "queue.json").string());
  const auto list = text ? plat::json::parse(*text) : std::nullopt;
  std::vector<int> states;
  if (list && list->isArray()) {
    for (const Json::Value& t : *list) states.push_back(t["state"].asInt());
  }
  return states;
}

// The purchases the store's receipt lists.
size_t receiptPurchases(const fs::path& data) {
  const auto text = plat::FileManager::contentsOfFile((data / "StoreKit" / "receipt").string());
  const auto receipt = text ? plat::json::parse(*text) : std::nullopt;
  return receipt && (*receipt)["transactions"].isArray() ? (*receipt)["transactions"].size() : 0;
}

// Up to the store's "Confirm purchase" of the 60 coins, from the wallet.
void askToBuySixtyCoins(hoste2e::HostProcess& tavolen) {
  ASSERT_EQ(tavolen.command("screen wallet"), "ok");
  ASSERT_EQ(tavolen.command("tapbutton Recharge"), "ok");
  ASSERT_EQ(hoste2e::waitShown(tavolen, "\xC2\xA5" "6.00"), "ok");
  ASSERT_EQ(tavolen.command("tap 60 coins"), "ok");
  ASSERT_EQ(hoste2e::waitShown(tavolen, "Confirm purchase"), "ok");
}

// The run ends while the store asks "Confirm purchase": the next start
// finds that payment with nobody to answer it. Nothing was charged for it,
// and the application can finish it: after the next purchase the queue is
// empty and the receipt and the server know one purchase.
TEST(HostSecondStartE2eTest, AKillWhileThePurchaseIsAskedChargesNothingAndLeavesNothingOpen) {
  hoste2e::SetInFolder run("second-start-store");
  const fs::path data = run.folder / "data";
  constexpr const char* kVerify = "/liveapi/bank/applePay/verifyReceipt";
  {
    hoste2e::HostProcess first;
    ASSERT_NO_FATAL_FAILURE(hoste2e::startSignedIn(first, run, kPhone, kTinyId));
    ASSERT_NO_FATAL_FAILURE(askToBuySixtyCoins(first));
    ASSERT_TRUE(first.sendSignal(SIGKILL));
    EXPECT_EQ(first.waitForExit(), 128 + SIGKILL);
  }
  ASSERT_EQ(queuedStates(data), std::vector<int>{0}) << "the payment was left purchasing";
  EXPECT_EQ(receiptPurchases(data), 0u);

  hoste2e::HostProcess second;
  ASSERT_TRUE(second.start({TAVOLEN_PROGRAM, "--data", data.string(), "--server-set", "local", "--port-base",
                            std::to_string(run.base), "--snapshot", (run.folder / "shots2").string()}));
  ASSERT_NO_FATAL_FAILURE(askToBuySixtyCoins(second));
  ASSERT_EQ(second.command("tap Buy"), "ok");
  ASSERT_EQ(hoste2e::waitShown(second, "Purchase complete"), "ok");
  ASSERT_EQ(second.command("tap OK"), "ok");
  EXPECT_TRUE(hoste2e::until([&] { return hoste2e::requestsTo(run.set, kVerify) == 1; }));
  ASSERT_EQ(second.command("quit"), "ok");
  EXPECT_EQ(second.waitForExit(), 0);
  EXPECT_EQ(hoste2e::requestsTo(run.set, kVerify), 1u) << "one purchase verified";
  EXPECT_EQ(receiptPurchases(data), 1u) << "only the purchase bought in the second run";
  EXPECT_TRUE(queuedStates(data).empty()) << "every transaction finished, the interrupted one too";
}

}  // namespace hostsecondstarttest
