// The connection manager on the manual clock, with connections that only
// keep books: when connections are opened and reconnected, how requests
// spread over them, heartbeats and closes, probing connections; the shared
// data-request time-out; and the IP stack detector over a route source of
// the test's.
#include "imkit/bdh/layerConnection/ConnMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imkit/bdh/layerRequest/BdhRequest.h"
#include "tests/imkit/bdh/layerConnection/ConnectionTestSupport.h"

namespace connmgr_test {

using bdh_connection_support::EngineTest;
using openbdh::kConnStateBroken;
using openbdh::kConnStateConnectFailed;
using openbdh::kConnStateDetecting;
using openbdh::kConnStateReady;

// The time-out sits in a static holder shared by the whole process, so a value stored here
// outlives the test: it ends with 40000 in place, and a later test that needs the starting value
// has to store it first.
TEST(ConnMgrTimeoutTest, DataTimeoutFollowsTheRoundTrip) {
  // The value a process starts with (other tests of this process may have
  // fed answers already).
  openbdh::TcpConnection::dataTimeoutHolder().store(openbdh::kInitialDataTimeoutMs);
  openbdh::ConnMgr first(nullptr);
  EXPECT_EQ(first.dataTimeoutValue(), 30000u);
  EXPECT_EQ(first.detectTimeout(), 10000u);
  struct Case {
    uint32_t roundTrip;
    uint32_t timeout;
  };
  // The results follow eight times the round trip, held between 15000 and 90000: 1875 * 8 = 15000
  // is the lower edge, 1876 * 8 = 15008 is just above it, and 11250 * 8 = 90000 is the upper edge.
  // A round trip of 0 gives the lower bound, not a zero time-out.
  for (const Case& c : {Case{1000, 15000}, Case{1874, 15000}, Case{1875, 15000},
                        Case{1876, 15008}, Case{5000, 40000}, Case{11250, 90000},
                        Case{11251, 90000}, Case{20000, 90000}, Case{0, 15000}}) {
    // Each update replaces the value outright, with no averaging over earlier round trips: the
    // step from 20000 to 0 drops it from 90000 straight to 15000.
    first.updateDataTimeout(c.roundTrip);
    EXPECT_EQ(first.dataTimeoutValue(), c.timeout) << c.roundTrip;
    EXPECT_EQ(openbdh::TcpConnection::dataTimeoutValue(), c.timeout) << c.roundTrip;
  }
  // One value for every connection manager.
  first.updateDataTimeout(5000);
  openbdh::ConnMgr second(nullptr);
  EXPECT_EQ(second.dataTimeoutValue(), 40000u);
}

TEST(ConnMgrTimeoutTest, WithoutTheEngineNothingHappens) {
  openbdh::ConnMgr mgr(nullptr);
  EXPECT_EQ(mgr.workFlag(), 0u);
  mgr.notify();
  EXPECT_EQ(mgr.workFlag(), 1u);
  // No connection 1 exists, and setting a state does not create one, so the lookup after it still
  // answers unknown.
  mgr.setConnState(1, kConnStateDetecting);
  EXPECT_EQ(mgr.getConnState(1), openbdh::kConnStateUnknown);
  // The work flag is up at this point, so the pass is not skipped for want of a notify; it still
  // opens nothing.
  mgr.handle();
  EXPECT_EQ(mgr.connectionCount(), 0u);
}

// No loop thread runs in this fixture: each handle() is one pass on the test's own thread, and its
// effects can be checked as soon as it returns.
class ConnMgrTest : public EngineTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, because the connection factory is installed through
    // worker_, which it creates.
    EngineTest::SetUp();
    useBookConnections();
  }
  // Queues the requests and then raises the work flag, since handle() leaves waiting requests
  // alone until it has been notified.
  void waitingLogs(int count) {
    for (int i = 0; i < count; ++i) requests().sendLog(900 + static_cast<uint32_t>(i));
    connMgr().notify();
  }
  // Opens a connection directly, without a pass of the manager. The factory notes it in made_ too,
  // so later counts of made_ include it. The sign is checked before the cast, which would turn a
  // negative error into a large id.
  uint32_t open() {
    const int32_t id = connMgr().createNewConnection();
    EXPECT_GT(id, 0);
    return static_cast<uint32_t>(id);
  }
  std::vector<uint32_t> writtenOn() const {
    std::vector<uint32_t> ids;
    for (const auto& w : writes_) ids.push_back(w.connId);
    return ids;
  }
  void advanceMs(int64_t ms) { clock_->advance(plat::millis(ms)); }
};

TEST_F(ConnMgrTest, IdleUntilNotified) {
  // A waiting request that nobody announced: the manager does nothing.
  requests().sendLog(1);
  connMgr().handle();
  EXPECT_EQ(connMgr().connectionCount(), 0u);
  connMgr().notify();
  connMgr().handle();
  // One waiting request takes the manager from no connection to two within a single pass, although
  // only one frame is written.
  EXPECT_EQ(connMgr().connectionCount(), 2u);
  EXPECT_EQ(writes_.size(), 1u);
}

TEST_F(ConnMgrTest, NoWaitingRequestOpensNoConnection) {
  connMgr().notify();
  connMgr().handle();
  connMgr().handle();
  EXPECT_TRUE(made_.empty());
  EXPECT_EQ(connMgr().connectionCount(), 0u);
}

TEST_F(ConnMgrTest, OneLiveAndFiveWaitingOpensOne) {
  const uint32_t first = open();
  waitingLogs(5);
  connMgr().handle();
  ASSERT_EQ(made_.size(), 2u);
  EXPECT_EQ(connMgr().connectionCount(), 2u);
  // Both had no sends: the older (lower id) starts, then they alternate.
  EXPECT_EQ(writtenOn(), (std::vector<uint32_t>{first, made_[1], first, made_[1], first}));
  // The first pass sent all five requests, so a further one finds nothing waiting and has no
  // reason to open more.
  connMgr().handle();
  EXPECT_EQ(made_.size(), 2u);
}

TEST_F(ConnMgrTest, ConnectFailedOnceIsReconnectedAndOneMoreOpened) {
  // Replaces the factory installed by SetUp; it must happen before open(), which already uses it.
  useBookConnections(kConnStateConnectFailed);
  const uint32_t failed = open();
  EXPECT_EQ(book(failed)->connects, 1);
  waitingLogs(3);
  connMgr().handle();
  // The same object is connected again rather than replaced: one connect came from open() and one
  // from the pass. made_ therefore holds just the failed connection and the one opened beside it.
  EXPECT_EQ(book(failed)->connects, 2);
  EXPECT_EQ(made_.size(), 2u);
  // Nothing is sent on connections that are not ready.
  EXPECT_TRUE(writes_.empty());
}

TEST_F(ConnMgrTest, LeastUsedFirstThenRoundTheRest) {
  const uint32_t first = open();
  const uint32_t second = open();
  openbdh::BdhRequestArgs args;
  args.command = openbdh::kCmdLogUp;
  openbdh::LogRequest filler(&requests(), std::move(args));
  // Sending straight on the connections sets their use counts to 3 and 1 without passing through
  // the request worker's queue, so the waiting and sent counts checked below cover only the three
  // logs.
  for (int i = 0; i < 3; ++i) connMgr().connection(first)->sendRequest(&filler);
  connMgr().connection(second)->sendRequest(&filler);
  // Clears the test's record only; the connections keep their own send counts, which the next pass
  // relies on.
  writes_.clear();
  waitingLogs(3);
  connMgr().handle();
  // The counts choose only where the round starts. Picking the least used before every send would
  // give second (1 to 2) and second again (2 to 3); instead the pass alternates from second on.
  EXPECT_EQ(writtenOn(), (std::vector<uint32_t>{second, first, second}));
  EXPECT_EQ(requests().waitingCount(), 0u);
  EXPECT_EQ(requests().sentCount(), 3u);
  EXPECT_EQ(made_.size(), 2u);
}

TEST_F(ConnMgrTest, IdleReadyConnectionGetsHeartbeatsAndIsClosedAfterThree) {
  const uint32_t id = open();
  connMgr().notify();
  // The idle limit is exclusive: after exactly 60000 ms nothing is sent, and one millisecond more
  // brings the heartbeat.
  advanceMs(60000);
  connMgr().handle();
  EXPECT_TRUE(writes_.empty());
  advanceMs(1);
  connMgr().handle();
  ASSERT_EQ(writes_.size(), 1u);
  EXPECT_EQ(writes_[0].command, "IMBDH.Echo");
  EXPECT_EQ(writes_[0].connId, id);
  EXPECT_EQ(book(id)->heartbeatRun(), 1);
  // The waiting heartbeat also opened the second connection of the limit,
  // which idles on its own schedule from then on.
  ASSERT_EQ(made_.size(), 2u);
  const uint32_t other = made_[1];
  // Each step takes both connections past the idle limit again. The first goes from a run of 1 to
  // 3, while the other, opened during the previous pass, only reaches 2 and so stays below the
  // closing limit.
  for (int i = 0; i < 2; ++i) {
    advanceMs(60001);
    connMgr().handle();
  }
  size_t onId = 0;
  for (const auto& w : writes_) {
    if (w.connId == id) {
      ++onId;
      EXPECT_EQ(w.command, "IMBDH.Echo");
    }
  }
  EXPECT_EQ(onId, 3u);
  EXPECT_EQ(book(id)->heartbeatRun(), 3);
  EXPECT_EQ(book(other)->heartbeatRun(), 2);
  // The next pass closes it; the other one is kept.
  connMgr().handle();
  // Looked up again by id, because a book connection deletes itself in disconnect() and a pointer
  // kept from before the pass would dangle.
  EXPECT_EQ(connMgr().connection(id), nullptr);
  EXPECT_NE(connMgr().connection(other), nullptr);
  EXPECT_EQ(made_.size(), 2u);
}

TEST_F(ConnMgrTest, DataRequestBetweenHeartbeatsResetsTheRun) {
  const uint32_t id = open();
  connMgr().notify();
  for (int i = 0; i < 2; ++i) {
    advanceMs(60001);
    connMgr().handle();
  }
  EXPECT_EQ(book(id)->heartbeatRun(), 2);
  openbdh::BdhRequestArgs args;
  args.command = openbdh::kCmdLogUp;
  openbdh::LogRequest log(&requests(), std::move(args));
  // Sent on the connection itself, so that the manager's choice between its connections cannot put
  // the request elsewhere. Only a run without other traffic counts towards closing: two heartbeats
  // and then a log bring it back to 0.
  connMgr().connection(id)->sendRequest(&log);
  EXPECT_EQ(book(id)->heartbeatRun(), 0);
  EXPECT_EQ(writes_.back().command, "IMBDH.LogUp");
}

TEST_F(ConnMgrTest, DetectingConnectionGetsOnlyItsProbe) {
  const uint32_t probing = open();
  const uint32_t ready = open();
  connMgr().setConnState(probing, kConnStateDetecting);
  EXPECT_EQ(connMgr().getConnState(probing), kConnStateDetecting);
  waitingLogs(2);
  // The probe is tied to one connection by id and is queued after the two logs, yet it is expected
  // to be the first frame written.
  requests().sendDetect(probing);
  connMgr().handle();
  ASSERT_EQ(writes_.size(), 3u);
  for (const auto& w : writes_) {
    if (w.connId == probing) {
      EXPECT_EQ(w.command, "IMBDH.Detect");
    } else {
      EXPECT_EQ(w.connId, ready);
      EXPECT_EQ(w.command, "IMBDH.LogUp");
    }
  }
  EXPECT_EQ(writes_[0].connId, probing);
}

TEST_F(ConnMgrTest, BrokenConnectionIsClosedAndItsRequestsWait) {
  const uint32_t id = open();
  waitingLogs(1);
  connMgr().handle();
  ASSERT_EQ(requests().sentCount(), 1u);
  ASSERT_EQ(made_.size(), 2u);
  const uint32_t carrier = writes_.back().connId;
  EXPECT_EQ(carrier, id);
  // Both connections are broken, so the request cannot simply move to the other one. The single
  // pass below has to close both, put the request back, open two more and send it.
  connMgr().setConnState(made_[0], kConnStateBroken);
  connMgr().setConnState(made_[1], kConnStateBroken);
  connMgr().handle();
  // Both closed; the request waited and went out on a new connection.
  EXPECT_EQ(connMgr().getConnState(carrier), openbdh::kConnStateUnknown);
  EXPECT_EQ(made_.size(), 4u);
  // It is still the same request: counted as sent once, although its frame has been written twice.
  EXPECT_EQ(requests().sentCount(), 1u);
  EXPECT_EQ(writes_.size(), 2u);
  EXPECT_GT(writes_.back().connId, made_[1]);
}

TEST_F(ConnMgrTest, ConnectThatDoesNotStartIsDroppedAndBacksOff) {
  // Without the engine there is no loop: the socket cannot be initialised.
  openbdh::ConnMgr bare(nullptr);
  // This manager is separate from the fixture's and has no book factory. It is given real
  // connections so that the real doConnect runs and fails.
  bare.setConnectionFactoryForTesting([](openbdh::ConnMgr* m, const sockaddr_in& s, uint32_t id) {
    return new openbdh::TcpConnection(m, s, id);
  });
  EXPECT_EQ(bare.createNewConnection(), openbdh::kConnMgrErrCreate);
  EXPECT_EQ(bare.connectionCount(), 0u);
  // The count is static, and an exact 1 holds only because the fixture's set-up resets it before
  // each test.
  EXPECT_EQ(openbdh::TcpConnection::failedConnectCount(), 1);
  EXPECT_EQ(logCount("doConnect failed:-1"), 1u);
}

// --- the IP stack detector ----------------------------------------------

class TableRoutes final : public openbdh::RouteSource {
 public:
  // Reads are counted before the readable check, so a failed read counts as well. On failure the
  // caller's list is left untouched.
  bool readGatewayRoutes(int family, std::vector<openbdh::RouteEntry>* routes) override {
    ++reads;
    if (!readable) return false;
    *routes = family == AF_INET6 ? v6 : v4;
    return true;
  }
  std::vector<openbdh::RouteEntry> v4;
  std::vector<openbdh::RouteEntry> v6;
  bool readable = true;
  int reads = 0;
};

class TableDetector final : public openbdh::IpStackDetector {
 public:
  TableDetector(openbdh::IpStackOptions options, std::shared_ptr<TableRoutes> routes)
      : IpStackDetector(std::move(options), std::move(routes)) {}
  bool canReach(int family, const sockaddr*, socklen_t) override {
    return family == AF_INET ? reach4 : reach6;
  }
  // The answer works as bits: 1 for IPv4, 2 for IPv6, 3 for both. A name that does not resolve is
  // -1, which is distinct from 0, a lookup that found no family.
  int32_t resolveFamilies(const std::string& host) override {
    resolved = host;
    return families;
  }
  bool reach4 = true;
  bool reach6 = true;
  int32_t families = 3;
  std::string resolved;
};

openbdh::RouteEntry route4(std::initializer_list<uint8_t> destination,
                           std::initializer_list<uint8_t> gateway, const char* iface) {
  openbdh::RouteEntry entry;
  entry.family = AF_INET;
  std::copy(destination.begin(), destination.end(), entry.destination.begin());
  std::copy(gateway.begin(), gateway.end(), entry.gateway.begin());
  entry.interfaceName = iface;
  return entry;
}

// A non-zero first byte is enough to make the destination something other than the default route.
// A last byte of 0 leaves the gateway as ::, while route6(true, 7) is a default route through
// fe80::7.
openbdh::RouteEntry route6(bool defaultRoute, uint8_t gatewayLast) {
  openbdh::RouteEntry entry;
  entry.family = AF_INET6;
  if (!defaultRoute) entry.destination[0] = 0x20;
  if (gatewayLast != 0) {
    entry.gateway[0] = 0xFE;
    entry.gateway[1] = 0x80;
    entry.gateway[15] = gatewayLast;
  }
  entry.interfaceName = "wlan0";
  return entry;
}

TEST(IpStackDetectorTest, DetectOverRoutesProbesAndResolver) {
  const auto v4default = route4({0, 0, 0, 0}, {192, 168, 1, 1}, "en0");
  struct Case {
    const char* name;
    std::vector<openbdh::RouteEntry> v4;
    std::vector<openbdh::RouteEntry> v6;
    bool reach4;
    bool reach6;
    int32_t families;
    int32_t expected;
  };
  // Expected answers use the same bits, with 0 for no stack. Each group of rows lets the other
  // checks pass, so one check decides: first the route tables, then the probes, then the name. In
  // the last two rows a failed lookup falls back to IPv4, but an empty one leaves both.
  const std::vector<Case> cases = {
      {"no IPv6 default route", {v4default}, {route6(false, 1)}, true, true, 3, 1},
      {"IPv6 default through ::", {v4default}, {route6(true, 0)}, true, true, 3, 1},
      {"no IPv4 gateway on the interface", {route4({0, 0, 0, 0}, {10, 0, 0, 1}, "eth0")},
       {route6(true, 1)}, true, true, 3, 2},
      {"IPv4 gateway 0.0.0.0", {route4({0, 0, 0, 0}, {0, 0, 0, 0}, "en0")}, {route6(true, 1)},
       true, true, 3, 2},
      {"IPv4 gateway 255.255.255.255", {route4({0, 0, 0, 0}, {255, 255, 255, 255}, "en0")},
       {route6(true, 1)}, true, true, 3, 2},
      {"only a non-default IPv4 route", {route4({10, 0, 0, 0}, {10, 0, 0, 1}, "en0")},
       {route6(true, 1)}, true, true, 3, 2},
      {"only IPv4 reaches", {v4default}, {route6(true, 1)}, true, false, 3, 1},
      {"only IPv6 reaches", {v4default}, {route6(true, 1)}, false, true, 3, 2},
      {"nothing reaches", {v4default}, {route6(true, 1)}, false, false, 3, 0},
      {"both reach, name resolves to both", {v4default}, {route6(true, 1)}, true, true, 3, 3},
      {"both reach, name resolves to IPv6", {v4default}, {route6(true, 1)}, true, true, 2, 2},
      {"both reach, name resolves to IPv4", {v4default}, {route6(true, 1)}, true, true, 1, 1},
      {"both reach, name does not resolve", {v4default}, {route6(true, 1)}, true, true, -1, 1},
      {"both reach, name resolves to nothing", {v4default}, {route6(true, 1)}, true, true, 0, 3},
  };
  for (const Case& c : cases) {
    auto routes = std::make_shared<TableRoutes>();
    routes->v4 = c.v4;
    routes->v6 = c.v6;
    openbdh::IpStackOptions options;
    options.uploadHost = "upload.example";
    options.probeIPv4 = "192.0.2.1";
    options.probeIPv6 = "2001:db8::1";
    TableDetector detector(options, routes);
    detector.reach4 = c.reach4;
    detector.reach6 = c.reach6;
    detector.families = c.families;
    EXPECT_EQ(detector.detect(), c.expected) << c.name;
  }
}

TEST(IpStackDetectorTest, GatewaysAndFixedAnswer) {
  auto routes = std::make_shared<TableRoutes>();
  routes->v4 = {route4({0, 0, 0, 0}, {10, 0, 0, 1}, "en0"), route4({0, 0, 0, 0}, {10, 0, 0, 2}, "eth0"),
                route4({0, 0, 0, 0}, {10, 0, 0, 3}, "en0")};
  routes->v6 = {route6(true, 7), route6(true, 9)};
  openbdh::IpStackOptions options;
  TableDetector detector(options, routes);
  in_addr gateway4{};
  ASSERT_EQ(detector.getIPv4Gateway(&gateway4), 0);
  EXPECT_EQ(ntohl(gateway4.s_addr), 0x0A000003u);  // the last on "en0"
  in6_addr gateway6{};
  ASSERT_EQ(detector.getIPv6Gateway(&gateway6), 0);
  EXPECT_EQ(gateway6.s6_addr[15], 7);  // the first
  routes->readable = false;
  EXPECT_EQ(detector.getIPv4Gateway(&gateway4), -1);
  EXPECT_EQ(detector.getIPv6Gateway(&gateway6), -1);
  // With neither table readable, detect() still answers IPv4 rather than nothing.
  EXPECT_EQ(detector.detect(), 1);

  // Another interface name is a setting; a fixed answer reads nothing.
  routes->readable = true;
  options.interfaceName = "eth0";
  // A detector takes its options by value, so a changed setting needs a new one. The route table
  // is shared through the pointer, so changes to it reach existing detectors.
  TableDetector onEth(options, routes);
  ASSERT_EQ(onEth.getIPv4Gateway(&gateway4), 0);
  EXPECT_EQ(ntohl(gateway4.s_addr), 0x0A000002u);
  options.fixedAnswer = 2;
  TableDetector fixed(options, routes);
  const int reads = routes->reads;
  EXPECT_EQ(fixed.detect(), 2);
  EXPECT_EQ(routes->reads, reads);
  // The local test network fixes IPv4.
  EXPECT_EQ(openbdh::IpStackOptions::fromSettings().fixedAnswer, 1);
  EXPECT_EQ(openbdh::IpStackOptions::fromSettings().interfaceName, "en0");
}

TEST(IpStackDetectorTest, KernelRouteTables) {
  // The kernel prints IPv4 addresses as hex of the raw word, which reverses the bytes on a
  // little-endian machine: 0102A8C0 is C0 A8 02 01, or 192.168.2.1. Flags 0003 mean up and
  // gateway; the second route has 0001, without the gateway bit.
  const std::string v4 =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
      "en0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
      "en0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
  const auto routes4 = openbdh::ProcRouteSource::parseIPv4(v4);
  ASSERT_EQ(routes4.size(), 1u);  // the gateway route only
  EXPECT_EQ(routes4[0].interfaceName, "en0");
  EXPECT_EQ(routes4[0].gateway[0], 192);
  EXPECT_EQ(routes4[0].gateway[1], 168);
  EXPECT_EQ(routes4[0].gateway[2], 2);
  EXPECT_EQ(routes4[0].gateway[3], 1);
  EXPECT_EQ(routes4[0].destination[0], 0);

  // IPv6 addresses are printed in network order, so nothing is reversed here. The flags are the
  // last number before the name: 00000003 has the gateway bit (2), 00200200 has the reject bit
  // (200) and not the gateway one.
  const std::string v6 =
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 eth0\n"
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n";
  const auto routes6 = openbdh::ProcRouteSource::parseIPv6(v6);
  ASSERT_EQ(routes6.size(), 1u);  // the reject route has no gateway
  EXPECT_EQ(routes6[0].interfaceName, "eth0");
  EXPECT_EQ(routes6[0].gateway[0], 0xFE);
  EXPECT_EQ(routes6[0].gateway[1], 0x80);
  EXPECT_EQ(routes6[0].gateway[15], 0x01);
}

}  // namespace connmgr_test
