// TCP connections on the engine's loop with real loopback sockets: failed
// connects, the server rotation and the process-wide back-off on the
// manual clock, the NAT64 address, broken streams, failed encodes and
// writes.
#include "imkit/bdh/layerConnection/TcpConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "imkit/bdh/codec/TcpCodec.h"
#include "imkit/bdh/layerRequest/BdhRequest.h"
#include "tests/imkit/bdh/layerConnection/ConnectionTestSupport.h"

namespace tcpconn_test {

using bdh_connection_support::EngineTest;
using bdh_connection_support::LoopbackPort;
using openbdh::TcpConnection;

// upload_pic_rsp { result 0 } for "IMBDH.Echo" with the given seq, framed.
std::string echoFrame(uint8_t seq) {
  // The outer field 0x0A holds 14 bytes: 12 for the tagged ten-letter command and 2 for the
  // sequence tag 0x20 with its value. The four bytes after it are the answer part with result 0,
  // so the whole head is 20 bytes. The sequence is a one-byte varint, which works up to 127; a
  // larger value would set the continuation bit and spoil the message.
  const char head[] = {0x0A, 0x0E, 0x1A, 0x0A, 'I', 'M', 'B', 'D', 'H', '.', 'E', 'c', 'h', 'o',
                       0x20, static_cast<char>(seq), 0x12, 0x02, 0x10, 0x00};
  // The frame is an opening bracket, the head length 0x14 (20) and a body length of 0 as four
  // big-endian bytes each, the head, and a closing bracket, 30 bytes in all. The explicit length 9
  // is needed because the prefix contains zero bytes, at which a plain string literal would end.
  std::string frame = std::string("(\0\0\0\x14\0\0\0\0", 9) + std::string(head, sizeof head) + ")";
  return frame;
}

// Tests here either turn the loop on their own thread with runUntil, or hand it to a second thread
// when the connect is expected to block on the manual clock. The loop must not be turned from both
// at once, so the second thread is joined before closeAll runs.
class TcpConnectionTest : public EngineTest {
 protected:
  TcpConnection* connection(uint32_t id) { return connMgr().connection(id); }
  // Replaces the server list with this one address, so the new connection has nowhere else to
  // dial. The id is checked with EXPECT because gtest's ASSERT macros cannot return from a
  // function that has a result.
  uint32_t openTo(const sockaddr_in& server) {
    mgr_.setUploadServers({server}, "svc");
    const int32_t id = connMgr().createNewConnection();
    EXPECT_GT(id, 0);
    return static_cast<uint32_t>(id);
  }
  // Runs the loop on a thread of its own until connection `id` has left
  // "connecting"; `done` tells when it has.
  std::thread runConnectOnThread(uint32_t id, std::atomic<bool>* done) {
    // The flag is held by pointer and written at the end of the thread, so the caller must keep it
    // alive until the join. It is set once runUntil returns, which makes a false value mean that
    // the loop is still turning or held inside a callback.
    return std::thread([this, id, done] {
      runUntil([this, id] { return connMgr().getConnState(id) != openbdh::kConnStateConnecting; });
      done->store(true);
    });
  }
  void closeAll() {
    std::vector<uint32_t> ids;
    for (uint32_t id : made_) ids.push_back(id);
    // Closes logged earlier in the same test are counted first, so that the wait below looks for
    // the new ones alone.
    const size_t before = logCount("close_cb, delete it now");
    size_t closing = 0;
    // Ids are probed upwards from 1 because a test may have opened several connections without
    // keeping their ids.
    for (uint32_t id = 1; id < 100000 && connMgr().connectionCount() > 0; ++id) {
      if (connMgr().connection(id) != nullptr) {
        connMgr().closeConnection(id);
        ++closing;
      }
    }
    // libuv finishes a close in a later turn of the loop, so the loop has to run until each close
    // made here has logged its callback.
    runUntil([&] { return sink_->CountContaining("close_cb, delete it now") >= before + closing; });
  }
};

// The first failure moves the refused server behind the listening one and leaves the connection in
// the connect-failed state. The second dial of the same connection still goes to its original
// address, fails again and breaks it. A second rotation would bring the refused port back to the
// front, which the repeated port check would show.
TEST_F(TcpConnectionTest, FirstFailedConnectRotatesOnceSecondBreaks) {
  LoopbackPort refused(false);
  LoopbackPort listening(true);
  mgr_.setUploadServers({refused.address(), listening.address()}, "svc");
  const int32_t id = connMgr().createNewConnection();
  ASSERT_GT(id, 0);
  EXPECT_EQ(connMgr().getConnState(id), openbdh::kConnStateConnecting);
  ASSERT_TRUE(runUntil([&] { return connMgr().getConnState(id) != openbdh::kConnStateConnecting; }));
  EXPECT_EQ(connMgr().getConnState(id), openbdh::kConnStateConnectFailed);
  EXPECT_EQ(connection(id)->connectFailures(), 1);
  EXPECT_EQ(mgr_.serverConf().getUploadAddrs().front().sin_port, listening.address().sin_port);
  EXPECT_EQ(logCount("connect to server error:"), 1u);

  ASSERT_EQ(connection(id)->doConnect(), id);
  ASSERT_TRUE(runUntil([&] { return connMgr().getConnState(id) != openbdh::kConnStateConnecting; }));
  EXPECT_EQ(connMgr().getConnState(id), openbdh::kConnStateBroken);
  // No second rotation.
  EXPECT_EQ(mgr_.serverConf().getUploadAddrs().front().sin_port, listening.address().sin_port);
  EXPECT_EQ(TcpConnection::failedConnectCount(), 2);

  connMgr().closeConnection(static_cast<uint32_t>(id));
  EXPECT_TRUE(runUntil([&] { return sink_->CountContaining("close_cb, delete it now") == 1; }));
}

// The failure count is shared by the whole process, so seven separate connections bring it to 7
// and the eighth trips the back-off. The first seven can be driven from the test thread because a
// hold there would wait for a clock that nobody moves.
TEST_F(TcpConnectionTest, EighthFailedConnectInARowHoldsTheWorkerForTwoSeconds) {
  LoopbackPort refused(false);
  for (int i = 0; i < 7; ++i) {
    const uint32_t id = openTo(refused.address());
    ASSERT_TRUE(runUntil([&] { return connMgr().getConnState(id) == openbdh::kConnStateConnectFailed; }));
  }
  EXPECT_EQ(TcpConnection::failedConnectCount(), 7);
  // Closing the failed connections leaves the count at 7, so the next failure is number eight.
  closeAll();

  const uint32_t eighth = openTo(refused.address());
  std::atomic<bool> done{false};
  std::thread worker = runConnectOnThread(eighth, &done);
  // The count reaches 8 before the hold ends, which gives the test a point to wait for without
  // moving the clock. The two advances then add up to 1999 + 1 = 2000 ms.
  ASSERT_TRUE(imcore::testing::PollUntil([] { return TcpConnection::failedConnectCount() == 8; }));
  // Held: the clock has not moved.
  EXPECT_FALSE(done.load());
  clock_->advance(plat::millis(1999));
  EXPECT_FALSE(done.load());
  clock_->advance(plat::millis(1));
  EXPECT_TRUE(imcore::testing::PollUntil([&] { return done.load(); }));
  worker.join();
  closeAll();
}

// Seven failures stand one short of the hold when a connect succeeds. Without the reset the
// following failure would be the eighth, and its thread would wait on a clock that this test never
// advances.
TEST_F(TcpConnectionTest, SuccessfulConnectResetsTheFailureCount) {
  LoopbackPort refused(false);
  LoopbackPort listening(true);
  for (int i = 0; i < 7; ++i) {
    const uint32_t id = openTo(refused.address());
    ASSERT_TRUE(runUntil([&] { return connMgr().getConnState(id) == openbdh::kConnStateConnectFailed; }));
  }
  const uint32_t good = openTo(listening.address());
  ASSERT_TRUE(runUntil([&] { return connMgr().getConnState(good) != openbdh::kConnStateConnecting; }));
  EXPECT_EQ(connMgr().getConnState(good), openbdh::kConnStateReady);
  EXPECT_EQ(TcpConnection::failedConnectCount(), 0);

  // The next failure is the first again: nothing holds the worker.
  const uint32_t next = openTo(refused.address());
  std::atomic<bool> done{false};
  std::thread worker = runConnectOnThread(next, &done);
  EXPECT_TRUE(imcore::testing::PollUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(TcpConnection::failedConnectCount(), 1);
  closeAll();
}

// The four IPv4 bytes 0a 00 00 01 become the last four of the IPv6 address behind the 64:ff9b
// prefix, and the port is carried over in network order. The returned text keeps the dotted tail,
// while inet_ntop prints the same bytes as a00:1, hence the two spellings.
TEST(TcpConnectionAddressTest, IPv6OnlyNetworkDialsThroughTheNat64Prefix) {
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(8080);
  inet_pton(AF_INET, "10.0.0.1", &server.sin_addr);
  sockaddr_storage address{};
  std::string text;
  TcpConnection::dialAddress(server, openbdh::kIpStackIPv6, &address, &text);
  EXPECT_EQ(text, "64:ff9b::10.0.0.1");
  ASSERT_EQ(address.ss_family, AF_INET6);
  const auto& six = reinterpret_cast<const sockaddr_in6&>(address);
  const uint8_t expected[16] = {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0, 0x0a, 0x00, 0x00, 0x01};
  EXPECT_EQ(std::memcmp(six.sin6_addr.s6_addr, expected, 16), 0);
  EXPECT_EQ(six.sin6_port, htons(8080));
  char shown[INET6_ADDRSTRLEN] = {};
  inet_ntop(AF_INET6, &six.sin6_addr, shown, sizeof shown);
  EXPECT_STREQ(shown, "64:ff9b::a00:1");

  // The storage still holds the IPv6 result of the step before, so these cases also show that it
  // is overwritten with the plain IPv4 address. The text is left untouched for them.
  for (int32_t stack : {openbdh::kIpStackIPv4, openbdh::kIpStackDual, openbdh::kIpStackNone}) {
    text.clear();
    TcpConnection::dialAddress(server, stack, &address, &text);
    EXPECT_EQ(address.ss_family, AF_INET);
    EXPECT_EQ(std::memcmp(&address, &server, sizeof server), 0);
    EXPECT_TRUE(text.empty());
  }
}

// Answers are handed on only after the whole chunk has decoded. Here the first frame is good and
// the second is not, so the first request stays unanswered even though its answer was readable.
TEST_F(TcpConnectionTest, BrokenStreamDropsAnswersDecodedBeforeIt) {
  useBookConnections();
  const uint32_t id = static_cast<uint32_t>(connMgr().createNewConnection());
  // Sequence numbers of one byte in the hand-made answers.
  openbdh::RequestWorker::resetSequenceForTesting(0);
  requests().sendEcho(id);
  requests().sendEcho(id);
  auto first = requests().popRequestFor(id, false);
  auto second = requests().popRequestFor(id, false);
  // markSent takes ownership and gives back a plain pointer, through which the test watches the
  // answer arrive on the stored request.
  openbdh::BdhRequest* a = requests().markSent(std::move(first), id);
  openbdh::BdhRequest* b = requests().markSent(std::move(second), id);

  // A good answer, then a frame whose last byte is wrong.
  std::string bad = echoFrame(static_cast<uint8_t>(b->seq));
  bad.back() = ']';
  const std::string chunk = echoFrame(static_cast<uint8_t>(a->seq)) + bad;
  EXPECT_EQ(connection(id)->onRecv(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()), -1);
  EXPECT_EQ(connMgr().getConnState(id), openbdh::kConnStateBroken);
  EXPECT_EQ(a->answered_tick, 0u);
  EXPECT_EQ(requests().workFlag(), openbdh::kReqWorkIdle);

  // The same good answer alone reaches the request worker.
  connMgr().setConnState(id, openbdh::kConnStateReady);
  clock_->advance(plat::millis(5));
  const std::string good = echoFrame(static_cast<uint8_t>(a->seq));
  EXPECT_EQ(connection(id)->onRecv(reinterpret_cast<const uint8_t*>(good.data()), good.size()), 0);
  EXPECT_NE(a->answered_tick, 0u);
  EXPECT_EQ(requests().workFlag(), openbdh::kReqWorkPending);
  EXPECT_TRUE(connection(id)->codec().responses().empty());
}

// A request that cannot be encoded gives 0, the same as a successful send, so the return value
// does not tell the two apart; the empty write list and the unchanged sent count do. A null
// request has an error code of its own.
TEST_F(TcpConnectionTest, RequestThatDoesNotEncodeIsNotWritten) {
  useBookConnections();
  const uint32_t id = static_cast<uint32_t>(connMgr().createNewConnection());
  openbdh::BdhRequestArgs args;
  args.command = openbdh::kCmdPicUp;
  // A data request without its segment cannot encode.
  openbdh::DataUpRequest request(&requests(), std::move(args));
  EXPECT_EQ(connection(id)->sendRequest(&request), 0);
  EXPECT_TRUE(writes_.empty());
  EXPECT_EQ(connection(id)->sentCount(), 0);
  EXPECT_EQ(connection(id)->sendRequest(nullptr), openbdh::kConnErrNoRequest);
}

TEST_F(TcpConnectionTest, ServerClosingBreaksTheConnection) {
  LoopbackPort listening(true);
  const uint32_t id = openTo(listening.address());
  ASSERT_TRUE(runUntil([&] { return connMgr().getConnState(id) != openbdh::kConnStateConnecting; }));
  ASSERT_EQ(connMgr().getConnState(id), openbdh::kConnStateReady);
  // The kernel completes the handshake from the listen backlog, so the client is already ready
  // before accept is called. Accepting is needed here to get the server's end and close it.
  const int accepted = accept(listening.fd(), nullptr, nullptr);
  ASSERT_GE(accepted, 0);
  close(accepted);
  ASSERT_TRUE(runUntil([&] { return connMgr().getConnState(id) == openbdh::kConnStateBroken; }));
  EXPECT_EQ(logCount("read tcp error:"), 1u);
  closeAll();
}

// A zero return from sendRequest means that the write was queued. The written flag is set later,
// when the write ends, and also when it ends in an error, so a request is not left waiting as
// unwritten on a broken connection.
TEST_F(TcpConnectionTest, FailedWriteStillReportsTheRequestSent) {
  LoopbackPort listening(true);
  const uint32_t id = openTo(listening.address());
  ASSERT_TRUE(runUntil([&] { return connMgr().getConnState(id) != openbdh::kConnStateConnecting; }));
  const int accepted = accept(listening.fd(), nullptr, nullptr);
  ASSERT_GE(accepted, 0);
  // The server resets the connection.
  linger reset{1, 0};
  // Linger switched on with a time of zero makes close send a reset instead of an orderly end of
  // stream, so the client's write fails rather than being accepted.
  setsockopt(accepted, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  close(accepted);

  // Written before the loop has seen the reset: the write fails later.
  requests().sendEcho(id);
  auto echo = requests().popRequestFor(id, false);
  ASSERT_NE(echo, nullptr);
  EXPECT_EQ(connection(id)->sendRequest(echo.get()), 0);
  openbdh::BdhRequest* shown = requests().markSent(std::move(echo), id);
  EXPECT_FALSE(shown->written);
  ASSERT_TRUE(runUntil([&] { return sink_->CountContaining("write error: ") == 1; }));
  EXPECT_TRUE(shown->written);
  EXPECT_EQ(connMgr().getConnState(id), openbdh::kConnStateBroken);
  closeAll();
}

// This connection is built directly and never dialled, so it has no socket to close. The call
// reports that with its own code and leaves the state at new instead of moving it to a closing or
// broken one.
TEST_F(TcpConnectionTest, DisconnectWithoutSocketKeepsTheConnection) {
  TcpConnection never(&connMgr(), bdh_connection_support::loopback(1), 77);
  EXPECT_EQ(never.disconnect(), openbdh::kConnErrNoSocket);
  EXPECT_EQ(logCount("uv_socket.data is NULL"), 1u);
  EXPECT_EQ(never.getState(), openbdh::kConnStateNew);
}

}  // namespace tcpconn_test
