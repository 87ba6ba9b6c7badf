/*
 * Checks how the process-wide Reachability object settles on a status and tells its observers. The
 * fixture tests steer the shared instance with a fixed status or a made-up interface list, turn
 * the main loop and compare what the observers recorded, since a change is told on a later turn
 * and not inside the call that causes it. A table test checks the rule itself through readingOf,
 * with neither the loop nor the shared instance involved. The instance outlives each test, so
 * TearDown undoes what a test changed on it.
 */
#include <gtest/gtest.h>

#include <atomic>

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
  // The observers capture locals of the test body by reference, and those are gone by now, so they
  // are removed before anything here can change the status or turn the loop.
  void TearDown() override {
    auto& r = Reachability::sharedInstance();
    for (auto id : ids_) r.removeObserver(id);
    r.clearStatusForTesting();
    r.setServersOnLoopback(false);
    r.setInterfaceSourceForTesting(nullptr);
    plat::MainLoop::main().runUntilIdle();
    plat::MainLoop::main().resetForTesting();
  }
  // An id is stored as soon as its observer is added, so TearDown finds it even when an ASSERT
  // leaves the test early. An id the test removed itself stays listed and is removed a second time
  // there.
  std::vector<plat::net::ReachabilityObserverId> ids_;
};

TEST_F(ReachabilityTest, ChangeSetByATestReachesObserversOnTheMainLoop) {
  auto& r = Reachability::sharedInstance();
  // From a known status, whatever this machine's interfaces say.
  r.setStatusForTesting(NetworkStatus::ReachableViaWiFi);
  // Lets the notification of this starting status pass before any observer exists; otherwise it
  // could end up in `heard`.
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
  // The wait above ends at the second entry. Running on until idle gives a surplus notification
  // the chance to arrive, so the exact comparison below would catch it.
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(onMain);
  // Two changes posted before the loop turned are told as the status then in
  // force, once, to each observer in order.
  const std::vector<std::pair<int, NetworkStatus>> expected = {
      {1, NetworkStatus::ReachableViaWWAN}, {2, NetworkStatus::ReachableViaWWAN}};
  EXPECT_EQ(heard, expected);

  heard.clear();
  // Only observer 2 goes; the next change must reach observer 1 alone.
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
  // The expected value is read from the same machine, not written down, so the test holds whatever
  // network it runs on.
  EXPECT_EQ(r.currentReachabilityStatus(), r.statusFromInterfaces());
}

}  // namespace

namespace reachabilityrule {

using plat::net::InterfaceAddress;

// The loopback flag is passed on its own and not derived from the address, which lets a case give
// "::1" to an interface that is no loopback.
InterfaceAddress up(const std::string& name, const std::string& address, bool loopback = false) {
  InterfaceAddress a;
  a.name = name;
  a.up = true;
  a.running = true;
  a.loopback = loopback;
  a.address = address;
  return a;
}

// Works on its own copy, so down(lo4) leaves lo4 up for the other cases.
InterfaceAddress down(InterfaceAddress a) {
  a.up = false;
  a.running = false;
  return a;
}

// The machine's interfaces decide; the loopback reaches the servers only
// when they are on it, and only while it is up.
TEST(ReachabilityRuleTest, TheLoopbackCountsWhileUpWhenTheServersAreOnIt) {
  const InterfaceAddress lo4 = up("lo", "127.0.0.1", true);
  const InterfaceAddress lo6 = up("lo", "::1", true);
  const InterfaceAddress eth = up("eth0", "192.168.1.4");
  struct Case {
    const char* name;
    std::vector<InterfaceAddress> interfaces;
    bool serversOnLoopback;
    NetworkStatus status;
    bool loopbackOnly;
  };
  // loopbackOnly is expected just where the loopback alone makes the servers reachable: {lo4}
  // gives WiFi and true, {lo4, eth} gives WiFi and false. With wwan0 beside it the loopback does
  // not lift the status to WiFi; it stays WWAN.
  const std::vector<Case> cases = {
      {"loopback only, servers elsewhere", {lo4, lo6}, false, NetworkStatus::NotReachable, false},
      {"loopback only, servers on it", {lo4, lo6}, true, NetworkStatus::ReachableViaWiFi, true},
      {"the loopback's IPv6 address alone", {lo6}, true, NetworkStatus::ReachableViaWiFi, true},
      {"loopback down, servers on it", {down(lo4), down(lo6)}, true, NetworkStatus::NotReachable, false},
      {"nothing at all", {}, true, NetworkStatus::NotReachable, false},
      {"a wired network beside it", {lo4, eth}, true, NetworkStatus::ReachableViaWiFi, false},
      {"a wired network, servers elsewhere", {lo4, eth}, false, NetworkStatus::ReachableViaWiFi, false},
      {"cellular only", {lo4, up("wwan0", "10.20.30.40")}, true, NetworkStatus::ReachableViaWWAN, false},
      {"a link-local address only", {up("eth0", "169.254.3.4"), up("eth0", "fe80::1")}, false,
       NetworkStatus::NotReachable, false},
      {"a wired network that is down", {down(eth)}, false, NetworkStatus::NotReachable, false},
      // Another interface holding a loopback address is no loopback.
      {"a loopback address elsewhere", {up("dummy0", "::1")}, false, NetworkStatus::NotReachable, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reachability::Reading reading = Reachability::readingOf(c.interfaces, c.serversOnLoopback);
    EXPECT_EQ(reading.status, c.status);
    EXPECT_EQ(reading.loopbackOnly, c.loopbackOnly);
  }
}

// A machine whose only network is the loopback: the servers on it are
// reached, as a local address reached directly, until the loopback goes
// down; observers hear both changes.
TEST_F(ReachabilityTest, ServersOnTheLoopbackAreReachedThroughItAsALocalAddress) {
  auto& r = Reachability::sharedInstance();
  std::atomic<bool> loopbackUp{true};
  r.setInterfaceSourceForTesting([&loopbackUp] {
    InterfaceAddress lo = up("lo", "127.0.0.1", true);
    return std::vector<InterfaceAddress>{loopbackUp ? lo : down(lo)};
  });
  EXPECT_EQ(r.currentReachabilityStatus(), NetworkStatus::NotReachable) << "the servers are not said to be on it";
  // Settles the change to NotReachable first, so the first status the observer hears is the one
  // caused by setServersOnLoopback.
  plat::MainLoop::main().runUntilIdle();
  std::vector<NetworkStatus> heard;
  ids_.push_back(r.addObserver([&](NetworkStatus s) { heard.push_back(s); }));
  r.setServersOnLoopback(true);
  EXPECT_EQ(r.currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);
  namespace F = plat::net::ReachabilityFlag;
  EXPECT_EQ(r.currentFlags(), std::optional<uint32_t>(F::kReachable | F::kIsLocalAddress | F::kIsDirect));
  ASSERT_TRUE(nettest::runUntil([&] { return heard.size() == 1; }));
  // A status set by a test carries no local flags.
  r.setStatusForTesting(NetworkStatus::ReachableViaWiFi);
  EXPECT_EQ(r.currentFlags(), std::optional<uint32_t>(F::kReachable));
  r.clearStatusForTesting();
  loopbackUp = false;
  // Storing to loopbackUp calls nothing on the shared instance by itself; the source is handed in
  // again after the flip, and the checks below expect the loopback to be seen as down.
  r.setInterfaceSourceForTesting([&loopbackUp] {
    InterfaceAddress lo = up("lo", "127.0.0.1", true);
    return std::vector<InterfaceAddress>{loopbackUp ? lo : down(lo)};
  });
  EXPECT_EQ(r.currentReachabilityStatus(), NetworkStatus::NotReachable);
  // An optional holding 0, not an empty one: the flags are known and none is set.
  EXPECT_EQ(r.currentFlags(), std::optional<uint32_t>(0u));
  ASSERT_TRUE(nettest::runUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard, (std::vector<NetworkStatus>{NetworkStatus::ReachableViaWiFi, NetworkStatus::NotReachable}));
}

}  // namespace reachabilityrule
