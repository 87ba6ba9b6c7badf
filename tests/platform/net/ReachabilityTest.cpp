#include <gtest/gtest.h>

#include "platform/MainLoop.h"
#include "platform/net/Reachability.h"
#include "tests/platform/net/NetTestSupport.h"

namespace {

using plat::net::NetworkStatus;
using plat::net::Reachability;

class ReachabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::MainLoop::main().resetForTesting();
    plat::MainLoop::main().bindToCurrentThread();
  }
  void TearDown() override {
    auto& r = Reachability::sharedInstance();
    for (auto id : ids_) r.removeObserver(id);
    r.clearStatusForTesting();
    plat::MainLoop::main().runUntilIdle();
    plat::MainLoop::main().resetForTesting();
  }
  std::vector<plat::net::ReachabilityObserverId> ids_;
};

TEST_F(ReachabilityTest, ChangeSetByATestReachesObserversOnTheMainLoop) {
  auto& r = Reachability::sharedInstance();
  // From a known status, whatever this machine's interfaces say.
  r.setStatusForTesting(NetworkStatus::ReachableViaWiFi);
  plat::MainLoop::main().runUntilIdle();
  std::vector<std::pair<int, NetworkStatus>> heard;
  bool onMain = true;
  ids_.push_back(r.addObserver([&](NetworkStatus s) {
    onMain = onMain && plat::isMainThread();
    heard.emplace_back(1, s);
  }));
  ids_.push_back(r.addObserver([&](NetworkStatus s) { heard.emplace_back(2, s); }));

  r.setStatusForTesting(NetworkStatus::NotReachable);
  EXPECT_EQ(r.currentReachabilityStatus(), NetworkStatus::NotReachable);
  EXPECT_FALSE(r.isReachable());
  r.setStatusForTesting(NetworkStatus::ReachableViaWWAN);
  r.setStatusForTesting(NetworkStatus::ReachableViaWWAN);  // no change: nothing to tell
  EXPECT_TRUE(heard.empty());  // told on a later turn of the loop
  ASSERT_TRUE(nettest::runUntil([&] { return heard.size() >= 2; }));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(onMain);
  // Two changes posted before the loop turned are told as the status then in
  // force, once, to each observer in order.
  const std::vector<std::pair<int, NetworkStatus>> expected = {
      {1, NetworkStatus::ReachableViaWWAN}, {2, NetworkStatus::ReachableViaWWAN}};
  EXPECT_EQ(heard, expected);

  heard.clear();
  r.removeObserver(ids_[1]);
  r.setStatusForTesting(NetworkStatus::ReachableViaWiFi);
  ASSERT_TRUE(nettest::runUntil([&] { return !heard.empty(); }));
  plat::MainLoop::main().runUntilIdle();
  EXPECT_EQ(heard, (std::vector<std::pair<int, NetworkStatus>>{{1, NetworkStatus::ReachableViaWiFi}}));
  EXPECT_EQ(r.currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);
}

TEST_F(ReachabilityTest, ClearingGoesBackToTheInterfaces) {
  auto& r = Reachability::sharedInstance();
  r.setStatusForTesting(NetworkStatus::NotReachable);
  plat::MainLoop::main().runUntilIdle();
  r.clearStatusForTesting();
  EXPECT_EQ(r.currentReachabilityStatus(), Reachability::statusFromInterfaces());
}

}  // namespace
