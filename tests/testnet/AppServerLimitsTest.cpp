// The application server stays small whatever a client sends: bodies over
// the limit are refused unstored, records are capped, connections are
// capped and closed when idle or half-sent on the platform clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "testnet/appserver/AppServer.h"
#include "tests/testnet/LoopbackSocket.h"

namespace {

using loopbacktest::Socket;

// The process's resident memory, from /proc/self/statm.
size_t appLimitsResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

class AppServerLimitsTest : public ::testing::Test {
 protected:
  void start(testnet::AppServerOptions options) {
    std::string error;
    ASSERT_TRUE(server_.start(options, &error)) << error;
    server_.setAnswer("/echo", testnet::Answer::text(200, "ok"), false);
  }
  void TearDown() override { server_.stop(); }

  std::unique_ptr<Socket> connect() { return Socket::connect(server_.port()); }
  std::string head(const std::string& method, const std::string& more = "") const {
    return method + " /echo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server_.port()) +
           "\r\n" + more;
  }
  // A whole request on `socket` and its answer's status line.
  // One exchange, which the server has also finished when this returns: it
  // counts a finished answer as heard, so a clock moved before that would
  // restart the connection's idle time.
  std::string ask(Socket& socket) {
    const uint64_t before = server_.completedExchanges();
    if (!socket.send(head("GET") + "\r\n")) return "not sent";
    auto answer = socket.readHttpAnswer();
    if (!answer) return "no answer";
    if (!loopbacktest::eventually([&] { return server_.completedExchanges() > before; })) {
      return "not finished by the server";
    }
    return answer->head.substr(0, answer->head.find("\r\n"));
  }

  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scopedClock_{clock_};
  testnet::AppServer server_;
};

struct OversizedCase {
  const char* name;
  bool announced;  // Content-Length above the limit, or a chunked body that grows past it
};

class AppServerOversizedBodyTest : public AppServerLimitsTest,
                                   public ::testing::WithParamInterface<OversizedCase> {};

TEST_P(AppServerOversizedBodyTest, IsAnswered413AndNotStored) {
  testnet::AppServerOptions options;
  options.maxBodySize = 64 * 1024;
  start(options);
  auto socket = connect();
  ASSERT_TRUE(socket);
  const std::string chunk(16 * 1024, 'x');
  const size_t chunks = 12;  // 192 KiB, three times the limit
  if (GetParam().announced) {
    socket->send(head("POST", "Content-Length: " + std::to_string(chunk.size() * chunks) +
                                  "\r\n\r\n"));
    // The server may answer and end the connection before taking it all.
    for (size_t i = 0; i < chunks && socket->send(chunk, 1000); ++i) {
    }
  } else {
    ASSERT_TRUE(socket->send(head("POST", "Transfer-Encoding: chunked\r\n\r\n")));
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    for (size_t i = 0; i < chunks; ++i) ASSERT_TRUE(socket->send(size + chunk + "\r\n"));
    ASSERT_TRUE(socket->send("0\r\n\r\n"));
  }
  auto answer = socket->readHttpAnswer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->head.rfind("HTTP/1.1 413", 0), 0u) << answer->head;
  const auto records = server_.recordedRequests();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].method, "POST");
  EXPECT_TRUE(records[0].body.empty());
  // A body within the limit is still taken on a fresh connection.
  auto next = connect();
  ASSERT_TRUE(next);
  const std::string body(1000, 'y');
  ASSERT_TRUE(next->send(head("POST", "Content-Length: 1000\r\n\r\n") + body));
  answer = next->readHttpAnswer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->head.rfind("HTTP/1.1 200", 0), 0u) << answer->head;
  EXPECT_EQ(server_.recordedRequests().back().body, body);
}

INSTANTIATE_TEST_SUITE_P(Bodies, AppServerOversizedBodyTest,
                         ::testing::Values(OversizedCase{"Announced", true},
                                           OversizedCase{"Chunked", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppServerLimitsTest, ThreeSeventyMegabyteBodiesLeaveTheServerSmall) {
  start(testnet::AppServerOptions());
  const size_t before = appLimitsResidentBytes();
  const std::string chunk(1 << 20, 'z');
  for (int i = 0; i < 3; ++i) {
    auto socket = connect();
    ASSERT_TRUE(socket);
    ASSERT_TRUE(socket->send(head("POST", "Content-Length: " + std::to_string(70u << 20) +
                                              "\r\n\r\n")));
    for (int sent = 0; sent < 70 && socket->send(chunk, 1000); ++sent) {
    }
    auto answer = socket->readHttpAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->head.rfind("HTTP/1.1 413", 0), 0u) << answer->head;
  }
  EXPECT_EQ(server_.recordedRequests().size(), 3u);
  for (const auto& record : server_.recordedRequests()) EXPECT_TRUE(record.body.empty());
  // The bodies were 210 MiB; the server kept none of them.
  EXPECT_LT(appLimitsResidentBytes(), before + (32u << 20));
}

TEST_F(AppServerLimitsTest, KeepsTheNewestRecordsWithinCountAndBytes) {
  testnet::AppServerOptions options;
  options.maxRecordedRequests = 4;
  options.maxRecordedBytes = 2500;
  start(options);
  auto socket = connect();
  ASSERT_TRUE(socket);
  for (int i = 0; i < 6; ++i) ASSERT_EQ(ask(*socket), "HTTP/1.1 200 OK");
  auto records = server_.recordedRequests();
  ASSERT_EQ(records.size(), 4u);
  // Arrivals and answers share the counter: request n arrives at 2n - 1.
  EXPECT_EQ(records.front().sequence, 5u);
  EXPECT_EQ(records.back().sequence, 11u);
  for (const auto& record : records) EXPECT_GT(record.answeredSequence, record.sequence);
  EXPECT_EQ(server_.pendingCount(), 0u);

  // Bodies of 1000 bytes: two fit the byte limit; one of 3000 stays alone.
  for (char c : {'a', 'b', 'c'}) {
    ASSERT_TRUE(socket->send(head("POST", "Content-Length: 1000\r\n\r\n") + std::string(1000, c)));
    ASSERT_TRUE(socket->readHttpAnswer());
  }
  records = server_.recordedRequests();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].body, std::string(1000, 'b'));
  EXPECT_EQ(records[1].body, std::string(1000, 'c'));
  ASSERT_TRUE(socket->send(head("POST", "Content-Length: 3000\r\n\r\n") + std::string(3000, 'd')));
  ASSERT_TRUE(socket->readHttpAnswer());
  records = server_.recordedRequests();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].body, std::string(3000, 'd'));
}

TEST_F(AppServerLimitsTest, ServesNoMoreConnectionsThanItsLimitAtOnce) {
  testnet::AppServerOptions options;
  options.maxConnections = 3;
  start(options);
  std::vector<std::unique_ptr<Socket>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(connect());
    ASSERT_TRUE(held.back());
    ASSERT_TRUE(held.back()->send(head("GET")));  // half-sent: no end of head
  }
  ASSERT_TRUE(loopbacktest::eventually([&] { return server_.openConnections() == 3; }));
  // More clients wait unserved (in the listener's backlog) while the three
  // are open: no thread and no record for them.
  std::vector<std::unique_ptr<Socket>> waiting;
  for (int i = 0; i < 2; ++i) {
    waiting.push_back(connect());
    ASSERT_TRUE(waiting.back());
    ASSERT_TRUE(waiting.back()->send(head("GET") + "\r\n"));
  }
  EXPECT_FALSE(waiting[0]->readHttpAnswer(200));
  EXPECT_EQ(server_.openConnections(), 3u);
  EXPECT_TRUE(server_.recordedRequests().empty());
  // As the held ones go, the waiting ones are served.
  held.clear();
  for (auto& socket : waiting) {
    auto answer = socket->readHttpAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->head.rfind("HTTP/1.1 200", 0), 0u);
  }
  EXPECT_EQ(server_.recordedRequests().size(), 2u);
}

TEST_F(AppServerLimitsTest, ClosesIdleAndHalfSentConnectionsOnThePlatformClock) {
  testnet::AppServerOptions options;
  options.idleTimeout = std::chrono::seconds(30);
  start(options);
  auto idle = connect();
  auto halfHead = connect();
  auto halfBody = connect();
  auto talking = connect();
  ASSERT_TRUE(idle && halfHead && halfBody && talking);
  ASSERT_TRUE(halfHead->send(head("GET")));
  ASSERT_TRUE(halfBody->send(head("POST", "Content-Length: 100\r\n\r\n") + "only part"));
  ASSERT_TRUE(loopbacktest::eventually([&] { return server_.openConnections() == 4; }));

  // The server hears the half-sent bytes on its own threads, at the latest
  // by the first exchange of `talking`.
  clock_->advanceSeconds(25);
  EXPECT_EQ(ask(*talking), "HTTP/1.1 200 OK");
  clock_->advanceSeconds(20);
  EXPECT_EQ(ask(*talking), "HTTP/1.1 200 OK");
  clock_->advanceSeconds(10);  // 55 s: the others waited 30 s or more, `talking` 10 s
  EXPECT_TRUE(idle->endsWithin());
  EXPECT_TRUE(halfHead->endsWithin());
  EXPECT_TRUE(halfBody->endsWithin());
  // Once the others are gone, the only exchange to finish is this one.
  EXPECT_TRUE(loopbacktest::eventually([&] { return server_.openConnections() == 1; }));
  EXPECT_EQ(ask(*talking), "HTTP/1.1 200 OK");

  clock_->advanceSeconds(31);
  EXPECT_TRUE(talking->endsWithin());
  EXPECT_TRUE(loopbacktest::eventually([&] { return server_.openConnections() == 0; }));
}

TEST_F(AppServerLimitsTest, DoesNotTimeOutAnAnswerItHoldsItself) {
  testnet::AppServerOptions options;
  options.idleTimeout = std::chrono::seconds(30);
  start(options);
  std::mutex mutex;
  std::condition_variable cv;
  bool entered = false, release = false;
  server_.setHandler(
      "/held",
      [&](const testnet::RecordedRequest&) {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        cv.notify_all();
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        return testnet::Answer::text(200, "late");
      },
      false);
  auto socket = connect();
  ASSERT_TRUE(socket);
  ASSERT_TRUE(socket->send("GET /held HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return entered; }));
  }
  clock_->advanceSeconds(120);
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  cv.notify_all();
  auto answer = socket->readHttpAnswer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "late");
}

}  // namespace
