// The access point stays small whatever its clients send: request records
// are capped by count and bytes, connections are capped, partial input is
// capped and half-sent or idle connections are closed on the platform
// clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "testnet/imserver/ImServer.h"
#include "tests/testnet/imserver/SsoTestClient.h"

namespace {

using loopbacktest::eventually;
using ssotest::Socket;

constexpr const char* kLimitsEcho = "test.limits_echo";

class ImServerLimitsTest : public ::testing::Test {
 protected:
  void start(const testnet::ImServerOptions& options) {
    std::string error;
    ASSERT_TRUE(server_.start(options, &error)) << error;
    server_.setReply(kLimitsEcho, testnet::SsoReply{0, "", "echo", "", false});
  }
  void TearDown() override { server_.stop(); }

  std::unique_ptr<Socket> tcp() { return Socket::connect(server_.tcpPort()); }
  std::unique_ptr<Socket> http() { return Socket::connect(server_.httpPort()); }

  std::string frame(const std::string& command, const std::string& data = "") {
    ssotest::Request r;
    r.command = command;
    r.sequence = ++sequence_;
    r.data = data;
    return ssotest::buildFrame(r);
  }
  // A heartbeat on `socket`, answered.
  bool alive(Socket& socket) {
    if (!socket.send(frame(testnet::kCmdHeartbeatAlive, std::string("\0\0\0\4", 4)))) return false;
    return socket.readFrame().has_value();
  }
  bool openCount(size_t n) {
    return eventually([&] { return server_.openConnections() == n; });
  }

  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scopedClock_{clock_};
  testnet::ImServer server_;
  uint32_t sequence_ = 0;
};

TEST_F(ImServerLimitsTest, RecordsKeepTheNewestWithinTheirCount) {
  testnet::ImServerOptions options;
  options.maxRecords = 5;
  start(options);
  auto socket = tcp();
  ASSERT_TRUE(socket);
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(alive(*socket));
  const auto records = server_.requests();
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records.front().index, 3u);
  EXPECT_EQ(records.back().index, 7u);
  EXPECT_EQ(server_.requestCount(), 8u);
  // Each request of an unknown command leaves a log line; they are capped
  // alike.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(socket->send(frame("test.unknown")));
  ASSERT_TRUE(eventually([&] { return server_.requestCount() == 16; }));
  EXPECT_EQ(server_.logLines().size(), 5u);
  EXPECT_EQ(server_.logLines().back(), "no handler for test.unknown");
  // A later request is still seen by a waiter.
  ASSERT_TRUE(alive(*socket));
  EXPECT_TRUE(server_.waitForRequest(testnet::kCmdHeartbeatAlive, 16, std::chrono::seconds(5)));
}

TEST_F(ImServerLimitsTest, RecordsKeepTheNewestWithinTheirBytes) {
  testnet::ImServerOptions options;
  options.maxRecordedBytes = 10000;
  start(options);
  auto socket = tcp();
  ASSERT_TRUE(socket);
  for (char c : {'a', 'b', 'c'}) {
    ASSERT_TRUE(socket->send(frame(kLimitsEcho, std::string(4000, c))));
    ASSERT_TRUE(socket->readFrame());
  }
  auto records = server_.requests();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].body, std::string(4000, 'b'));
  EXPECT_EQ(records[1].body, std::string(4000, 'c'));
  // One record above the limit on its own is kept whole.
  ASSERT_TRUE(socket->send(frame(kLimitsEcho, std::string(12000, 'd'))));
  ASSERT_TRUE(socket->readFrame());
  records = server_.requests();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].body, std::string(12000, 'd'));
}

TEST_F(ImServerLimitsTest, OneHundredTwentyMegabytesOfValidFramesStayWithinTheByteLimit) {
  start(testnet::ImServerOptions());
  auto socket = tcp();
  ASSERT_TRUE(socket);
  const std::string big = frame(kLimitsEcho, std::string(2000000, 'f'));
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(socket->send(big));
    ASSERT_TRUE(socket->readFrame());
  }
  EXPECT_EQ(server_.requestCount(), 60u);
  size_t kept = 0;
  for (const auto& record : server_.requests()) kept += record.body.size();
  EXPECT_LE(kept, testnet::ImServerOptions().maxRecordedBytes);
  EXPECT_GE(kept, 2000000u);
}

TEST_F(ImServerLimitsTest, HalfSentFramesAndRequestsAreClosedAfterTheirTimeOut) {
  testnet::ImServerOptions options;
  options.partialTimeout = std::chrono::seconds(60);
  start(options);
  const std::string whole = frame(kLimitsEcho, std::string(1000, 'h'));
  std::vector<std::unique_ptr<Socket>> half;
  for (int i = 0; i < 3; ++i) {
    half.push_back(tcp());
    ASSERT_TRUE(half.back() && half.back()->send(whole.substr(0, 100)));
  }
  const std::string halfBody = "POST / HTTP/1.1\r\nContent-Length: 2000\r\n\r\nabc";
  const std::string halfHeadText = "POST / HTTP/1.1\r\nContent-Le";
  auto halfHttp = http();
  ASSERT_TRUE(halfHttp && halfHttp->send(halfBody));
  auto halfHead = http();
  ASSERT_TRUE(halfHead && halfHead->send(halfHeadText));
  auto finished = tcp();
  ASSERT_TRUE(finished && finished->send(whole.substr(0, 100)));
  auto complete = tcp();
  ASSERT_TRUE(complete && alive(*complete));
  const size_t partial = 4 * 100 + halfBody.size() + halfHeadText.size();
  ASSERT_TRUE(eventually([&] { return server_.bufferedInput() == partial; }));

  clock_->advanceSeconds(59);
  // Finished in time: answered, and nothing of it is partial any more.
  ASSERT_TRUE(finished->send(whole.substr(100)));
  ASSERT_TRUE(finished->readFrame());
  clock_->advanceSeconds(2);
  for (auto& socket : half) EXPECT_TRUE(socket->endsWithin());
  EXPECT_TRUE(halfHttp->endsWithin());
  EXPECT_TRUE(halfHead->endsWithin());
  EXPECT_TRUE(openCount(2));
  EXPECT_EQ(server_.bufferedInput(), 0u);
  EXPECT_TRUE(alive(*finished));
  EXPECT_TRUE(alive(*complete));
}

TEST_F(ImServerLimitsTest, IdleConnectionsAreClosedAfterTheIdleTimeOut) {
  testnet::ImServerOptions options;
  options.idleTimeout = std::chrono::seconds(300);
  start(options);
  auto silent = tcp();
  auto talking = tcp();
  auto silentHttp = http();
  ASSERT_TRUE(silent && talking && silentHttp);
  ASSERT_TRUE(openCount(3));
  clock_->advanceSeconds(200);
  ASSERT_TRUE(alive(*talking));
  clock_->advanceSeconds(101);  // 301 s: `talking` was heard 101 s ago
  EXPECT_TRUE(silent->endsWithin());
  EXPECT_TRUE(silentHttp->endsWithin());
  EXPECT_TRUE(alive(*talking));
  EXPECT_TRUE(openCount(1));
  clock_->advanceSeconds(301);
  EXPECT_TRUE(talking->endsWithin());
  EXPECT_TRUE(openCount(0));
}

TEST_F(ImServerLimitsTest, ConnectionsOverTheLimitAreClosedAsTheyCome) {
  testnet::ImServerOptions options;
  options.maxConnections = 3;
  start(options);
  std::vector<std::unique_ptr<Socket>> open;
  for (int i = 0; i < 3; ++i) {
    open.push_back(i == 2 ? http() : tcp());
    ASSERT_TRUE(open.back());
  }
  ASSERT_TRUE(openCount(3));
  auto extra = tcp();
  ASSERT_TRUE(extra);
  EXPECT_TRUE(extra->endsWithin());
  EXPECT_EQ(server_.connectionsAccepted(), 4u);
  EXPECT_EQ(server_.openConnections(), 3u);
  open.erase(open.begin());
  ASSERT_TRUE(openCount(2));
  auto next = tcp();
  ASSERT_TRUE(next);
  EXPECT_TRUE(alive(*next));
}

TEST_F(ImServerLimitsTest, PartialInputOverTheBudgetClosesTheConnectionThatWentOver) {
  testnet::ImServerOptions options;
  options.maxBufferedInput = 1 << 20;
  start(options);
  // Within the budget on its own.
  const std::string whole = frame(kLimitsEcho, std::string(900000, 'p'));
  auto first = tcp();
  auto second = tcp();
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(first->send(whole.substr(0, 600000)));
  ASSERT_TRUE(eventually([&] { return server_.bufferedInput() == 600000; }));
  second->send(whole.substr(0, 600000), 1000);
  EXPECT_TRUE(second->endsWithin());
  EXPECT_EQ(server_.badFrames(), 1u);
  EXPECT_EQ(server_.bufferedInput(), 600000u);
  // The first one, within the budget, goes on.
  ASSERT_TRUE(first->send(whole.substr(600000)));
  EXPECT_TRUE(first->readFrame());
  EXPECT_EQ(server_.bufferedInput(), 0u);
}

TEST_F(ImServerLimitsTest, SixUnfinishedLogUploadsStayWithinTheInputBudget) {
  start(testnet::ImServerOptions());
  const size_t budget = testnet::ImServerOptions().maxBufferedInput;
  const std::string chunk(1 << 20, 'u');
  std::vector<std::unique_ptr<Socket>> uploads;
  for (int i = 0; i < 6; ++i) {
    uploads.push_back(http());
    Socket& socket = *uploads.back();
    ASSERT_TRUE(socket.send("POST /files/v1/10012345/sdklog/vossa/t.lz4 HTTP/1.1\r\n"
                            "Content-Length: " + std::to_string(20u << 20) + "\r\n\r\n"));
    // All but the last byte of 20 MiB, or until the server closes it.
    bool open = true;
    for (int mib = 0; mib < 20 && open; ++mib) {
      open = socket.send(mib == 19 ? chunk.substr(1) : chunk, 1000);
    }
    EXPECT_LE(server_.bufferedInput(), budget);
  }
  EXPECT_TRUE(eventually([&] { return server_.openConnections() == 3; }));
  EXPECT_LE(server_.bufferedInput(), budget);
  EXPECT_EQ(server_.badFrames(), 3u);
  EXPECT_TRUE(server_.logUploads().empty());
}

}  // namespace
