/*
 * Runs TcpSocket and UdpSocket over real loopback connections, with a SpeedTestSink that counts
 * what it receives and the fixture's app server as peers. Each test hands a recording delegate to
 * a socket, starts an operation and turns the main loop until the record shows the outcome. The
 * delegates also check the thread they are called on: the main one, or the work queue given to a
 * UDP socket. Records written on the main thread need no lock, as the test reads them from that
 * same thread; those filled on a work queue do.
 */
#include <gtest/gtest.h>

#include <uv.h>

#include <atomic>

#include "platform/Clock.h"
#include "platform/WorkQueue.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/UdpSocket.h"
#include "testnet/speedtest/SpeedTestSink.h"
#include "tests/platform/net/NetTestSupport.h"

namespace {

using plat::net::TcpSocket;
using plat::net::UdpSocket;

// Collects events over the whole life of a socket, across reconnects: `connected` is never set
// back to false, `disconnects` adds up, and `error` holds just the latest ending. A test that
// connects twice therefore waits for disconnects to reach 2.
class RecordingTcpDelegate : public plat::net::TcpSocketDelegate {
 public:
  void socketDidConnectToHost(TcpSocket&, const std::string& h, uint16_t p) override {
    EXPECT_TRUE(plat::isMainThread());
    connected = true;
    host = h;
    port = p;
  }
  void socketDidWriteDataWithTag(TcpSocket&, long tag) override {
    EXPECT_TRUE(plat::isMainThread());
    written.push_back(tag);
  }
  void socketDidReadData(TcpSocket&, const std::vector<uint8_t>& data, long tag) override {
    EXPECT_TRUE(plat::isMainThread());
    readTags.push_back(tag);
    received.append(data.begin(), data.end());
  }
  void socketDidDisconnect(TcpSocket&, const std::optional<std::string>& e) override {
    EXPECT_TRUE(plat::isMainThread());
    ++disconnects;
    error = e;
  }
  bool connected = false;
  std::string host;
  uint16_t port = 0;
  std::vector<long> written;
  std::vector<long> readTags;
  std::string received;
  int disconnects = 0;
  std::optional<std::string> error;
};

class SocketTest : public nettest::LoopbackTest {
 protected:
  // The base comes first because it binds the main loop to this thread. Port 0 leaves the choice
  // of a free port to the system, and tests read it back with sink_.port().
  void SetUp() override {
    LoopbackTest::SetUp();
    std::string error;
    ASSERT_TRUE(sink_.start(0, &error)) << error;
  }
  // Stops the sink while the main loop is still usable, then lets the base drain and reset it.
  // Some tests have stopped the sink already, so stop() may run twice.
  void TearDown() override {
    sink_.stop();
    LoopbackTest::TearDown();
  }
  testnet::SpeedTestSink sink_;
};

TEST_F(SocketTest, WritesReachTheSinkInOrderWithTheirTags) {
  auto delegate = std::make_shared<RecordingTcpDelegate>();
  auto socket = TcpSocket::create(delegate);
  std::string error;
  ASSERT_TRUE(socket->connectToHost("127.0.0.1", sink_.port(), &error)) << error;
  // A second connect is refused at once with an error text, and the first attempt carries on
  // undisturbed, as the wait below shows.
  EXPECT_FALSE(socket->connectToHost("127.0.0.1", sink_.port(), &error));  // under way
  EXPECT_FALSE(error.empty());
  ASSERT_TRUE(runUntil([&] { return delegate->connected; }));
  EXPECT_TRUE(socket->isConnected());
  EXPECT_EQ(delegate->host, "127.0.0.1");
  EXPECT_EQ(delegate->port, sink_.port());
  const std::vector<uint8_t> unit(64 * 1024, 0x5A);
  for (long i = 0; i < 10; ++i) socket->writeData(unit, -1, 10089);
  ASSERT_TRUE(runUntil([&] { return delegate->written.size() == 10; }));
  EXPECT_EQ(delegate->written, std::vector<long>(10, 10089));
  // The sink counts on its own side, so its total is awaited separately from the write events: 10
  // writes of 65,536 bytes make 655,360.
  ASSERT_TRUE(runUntil([&] { return sink_.bytesReceived() == 10 * unit.size(); }));
  EXPECT_EQ(sink_.connectionsAccepted(), 1u);

  socket->disconnect();
  // The state changes inside disconnect() itself, whereas the delegate hears of it only once the
  // loop turns.
  EXPECT_TRUE(socket->isDisconnected());
  ASSERT_TRUE(runUntil([&] { return delegate->disconnects == 1 && sink_.connectionsClosed() == 1; }));
  EXPECT_FALSE(delegate->error);  // asked for by this side
}

TEST_F(SocketTest, WritesQueuedBeforeTheConnectionGoOutAfterIt) {
  auto delegate = std::make_shared<RecordingTcpDelegate>();
  auto socket = TcpSocket::create(delegate);
  std::string error;
  // A host name instead of an address, so the queued writes have to wait for the lookup as well as
  // for the connection.
  ASSERT_TRUE(socket->connectToHost("localhost", sink_.port(), &error)) << error;
  socket->writeData(nettest::bytesOf("abc"), -1, 1);
  socket->writeData(nettest::bytesOf("defg"), -1, 2);
  ASSERT_TRUE(runUntil([&] { return delegate->written.size() == 2; }));
  EXPECT_TRUE(delegate->connected);
  EXPECT_EQ(delegate->written, (std::vector<long>{1, 2}));
  // 3 bytes of "abc" and 4 of "defg".
  ASSERT_TRUE(runUntil([&] { return sink_.bytesReceived() == 7; }));
}

// A delegate that answers the connection with writes of its own, after
// one queued before the connection.
class WriteOnConnectDelegate : public RecordingTcpDelegate {
 public:
  // Records the connection first, then writes from inside the callback, at the moment the socket
  // is also sending what was queued earlier.
  void socketDidConnectToHost(TcpSocket& sock, const std::string& h, uint16_t p) override {
    RecordingTcpDelegate::socketDidConnectToHost(sock, h, p);
    for (long tag = 10; tag < 13; ++tag) sock.writeData(nettest::bytesOf("12345"), -1, tag);
  }
};

TEST_F(SocketTest, WritesMadeOnHearingOfTheConnectionGoOutOnceAfterTheQueuedOnes) {
  auto delegate = std::make_shared<WriteOnConnectDelegate>();
  auto socket = TcpSocket::create(delegate);
  std::string error;
  ASSERT_TRUE(socket->connectToHost("127.0.0.1", sink_.port(), &error)) << error;
  socket->writeData(nettest::bytesOf("ab"), -1, 1);
  ASSERT_TRUE(runUntil([&] { return delegate->written.size() == 4; }));
  EXPECT_EQ(delegate->written, (std::vector<long>{1, 10, 11, 12}));
  ASSERT_TRUE(runUntil([&] { return sink_.bytesReceived() >= 17; }));
  // The 2 queued bytes and 3 writes of 5 make 17. The extra 100 ms leave time for a write sent
  // twice to arrive, which would push the total past 17.
  plat::MainLoop::main().runFor(plat::millis(100));
  EXPECT_EQ(sink_.bytesReceived(), 17u);
}

TEST_F(SocketTest, ReadsTakeWhatArrivesWithTheirTags) {
  server_.setAnswer("/ping", testnet::Answer::text(200, "pong"), false);
  auto delegate = std::make_shared<RecordingTcpDelegate>();
  auto socket = TcpSocket::create(delegate);
  std::string error;
  ASSERT_TRUE(socket->connectToHost("127.0.0.1", server_.port(), &error)) << error;
  // The read is queued before the loop has turned, so it is the first to be answered and its tag 7
  // must come back first.
  socket->readDataWithTimeout(-1, 7);
  socket->writeData(nettest::bytesOf("GET /ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"),
                    5, 3);
  ASSERT_TRUE(runUntil([&] { return !delegate->readTags.empty(); }));
  EXPECT_EQ(delegate->readTags.front(), 7);
  // Further reads until the server closes the connection.
  ASSERT_TRUE(runUntil([&] {
    if (delegate->disconnects) return true;
    // This condition also acts: while the last answered tag is still 7, each poll queues another
    // read with tag 0, and once a tag 0 has come back no more are added. The wait above guarantees
    // that readTags is not empty, which back() needs.
    if (delegate->readTags.size() < 50 && delegate->readTags.back() != 0) {
      socket->readDataWithTimeout(-1, 0);
    }
    return false;
  }));
  // rfind with position 0 matches only at the very start, so this is a prefix check.
  EXPECT_EQ(delegate->received.rfind("HTTP/1.1 200 OK", 0), 0u) << delegate->received;
  EXPECT_NE(delegate->received.find("pong"), std::string::npos);
  EXPECT_EQ(delegate->error.value_or(""), "Socket closed by remote peer");
}

TEST_F(SocketTest, ReadTimeOutOnTheClockEndsTheConnection) {
  auto clock = std::make_shared<plat::ManualClock>();
  // The manual clock is in place before the socket exists, so the read's time-out is measured on
  // it and not on real time.
  plat::ScopedClock scoped(clock);
  auto delegate = std::make_shared<RecordingTcpDelegate>();
  auto socket = TcpSocket::create(delegate);
  std::string error;
  ASSERT_TRUE(socket->connectToHost("127.0.0.1", sink_.port(), &error)) << error;
  ASSERT_TRUE(runUntil([&] { return delegate->connected; }));
  socket->readDataWithTimeout(3, 1);  // the sink never answers
  // Just short of the 3 seconds allowed. Running until idle then gives a time-out that fires too
  // early the chance to show.
  clock->advanceSeconds(2.9);
  plat::MainLoop::main().runUntilIdle();
  EXPECT_TRUE(socket->isConnected());
  // 2.9 + 0.2 = 3.1 seconds, past the limit.
  clock->advanceSeconds(0.2);
  ASSERT_TRUE(runUntil([&] { return delegate->disconnects == 1; }));
  EXPECT_EQ(delegate->error.value_or(""), "Read operation timed out");
  EXPECT_TRUE(socket->isDisconnected());
}

TEST_F(SocketTest, FailuresToConnect) {
  auto delegate = std::make_shared<RecordingTcpDelegate>();
  auto socket = TcpSocket::create(delegate);
  std::string error;
  EXPECT_FALSE(socket->connectToHost("", 80, &error));  // cannot even start
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(socket->isDisconnected());

  // Starting a sink and stopping it yields a port that was just free and now has no listener.
  // Connecting to it starts normally, and the failure arrives later as a disconnect without a
  // connection.
  testnet::SpeedTestSink gone;
  ASSERT_TRUE(gone.start(0, &error)) << error;
  const uint16_t port = gone.port();
  gone.stop();
  ASSERT_TRUE(socket->connectToHost("127.0.0.1", port, &error));
  ASSERT_TRUE(runUntil([&] { return delegate->disconnects == 1; }));
  EXPECT_FALSE(delegate->connected);
  EXPECT_TRUE(delegate->error.has_value());

  // The sink going away ends a live connection.
  ASSERT_TRUE(socket->connectToHost("127.0.0.1", sink_.port(), &error)) << error;
  // The client may see the connection before the sink has accepted it; waiting for both makes sure
  // that stop() ends a connection the sink holds.
  ASSERT_TRUE(runUntil([&] { return delegate->connected && sink_.connectionsAccepted() == 1; }));
  // End of stream is noticed by reading, so a read is outstanding when the sink goes away.
  socket->readDataWithTimeout(-1, 0);
  sink_.stop();
  ASSERT_TRUE(runUntil([&] { return delegate->disconnects == 2; }));
  EXPECT_EQ(delegate->error.value_or(""), "Socket closed by remote peer");
}

TEST_F(SocketTest, EventsGoThroughThePosterAndTheEndingErrorIsKept) {
  auto delegate = std::make_shared<RecordingTcpDelegate>();
  std::atomic<int> posted{0};
  // This poster takes the place of the default one: it counts each event and passes it on to the
  // main loop, where the delegate still expects to be called.
  auto socket = TcpSocket::create(delegate, [&posted](std::function<void()> fn) {
    ++posted;
    plat::postToMain(std::move(fn));
  });
  testnet::SpeedTestSink gone;
  std::string error;
  ASSERT_TRUE(gone.start(0, &error)) << error;
  const uint16_t port = gone.port();
  gone.stop();
  ASSERT_TRUE(socket->connectToHost("127.0.0.1", port, &error));
  ASSERT_TRUE(runUntil([&] { return delegate->disconnects == 1; }));
  EXPECT_GT(posted.load(), 0);
  EXPECT_EQ(socket->lastErrorCode(), UV_ECONNREFUSED);
  // The failure came from connecting, not from a write.
  EXPECT_FALSE(socket->lastErrorOnWrite());

  ASSERT_TRUE(socket->connectToHost("127.0.0.1", sink_.port(), &error)) << error;
  // Read before the loop turns again, so the refused attempt's code must already be gone when
  // connectToHost returns.
  EXPECT_EQ(socket->lastErrorCode(), 0) << "a new connection starts clean";
  ASSERT_TRUE(runUntil([&] { return delegate->connected && sink_.connectionsAccepted() == 1; }));
  socket->readDataWithTimeout(-1, 0);
  sink_.stop();
  ASSERT_TRUE(runUntil([&] { return delegate->disconnects == 2; }));
  // The code that goes with an ending by the remote side.
  EXPECT_EQ(socket->lastErrorCode(), UV_EOF);
}

// Serves sockets that report on the main thread (null queue) as well as on a work queue. The mutex
// covers only the datagrams and their origin; `sent`, `notSent` and `error` are unguarded, so a
// test may read them only from a delegate that reports on the main thread.
class RecordingUdpDelegate : public plat::net::UdpSocketDelegate {
 public:
  explicit RecordingUdpDelegate(plat::WorkQueue* queue = nullptr) : queue_(queue) {}
  void udpSocketDidSendDataWithTag(UdpSocket&, long tag) override {
    check();
    sent.push_back(tag);
  }
  void udpSocketDidNotSendDataWithTag(UdpSocket&, long tag, const std::string& e) override {
    check();
    notSent.push_back(tag);
    error = e;
  }
  void udpSocketDidReceiveData(UdpSocket&, const std::vector<uint8_t>& data,
                               const std::string& host, uint16_t port) override {
    check();
    std::lock_guard<std::mutex> lock(mutex);
    datagrams.emplace_back(data.begin(), data.end());
    fromHost = host;
    fromPort = port;
    // Raised last and under the lock, so a test that sees the count reach 2 finds both datagrams
    // stored.
    count.fetch_add(1);
  }
  void udpSocketDidClose(UdpSocket&, const std::optional<std::string>&) override {
    check();
    closed = true;
  }
  void check() {
    if (queue_) {
      EXPECT_TRUE(queue_->isCurrent());
    } else {
      EXPECT_TRUE(plat::isMainThread());
    }
  }
  // Not owned; the queue must outlive the delegate's last event.
  plat::WorkQueue* queue_;
  std::mutex mutex;
  std::vector<long> sent, notSent;
  std::string error;
  std::vector<std::string> datagrams;
  std::string fromHost;
  uint16_t fromPort = 0;
  std::atomic<int> count{0};
  std::atomic<bool> closed{false};
};

TEST_F(SocketTest, UdpDatagramsTravelBothWaysWithTags) {
  // Declared first and so destroyed last, after the sockets and delegates that point to it.
  plat::WorkQueue queue("udp.test");
  auto receiverDelegate = std::make_shared<RecordingUdpDelegate>(&queue);
  auto senderDelegate = std::make_shared<RecordingUdpDelegate>();
  auto receiver = UdpSocket::create(receiverDelegate, &queue);
  auto sender = UdpSocket::create(senderDelegate);
  std::string error;
  ASSERT_TRUE(receiver->bindToPort(0, &error)) << error;
  ASSERT_NE(receiver->localPort(), 0);
  ASSERT_TRUE(receiver->beginReceiving(&error)) << error;
  ASSERT_TRUE(sender->bindToPort(0, &error)) << error;
  // A taken port cannot be bound again.
  auto other = UdpSocket::create(senderDelegate);
  EXPECT_FALSE(other->bindToPort(receiver->localPort(), &error));

  // The length is given because of the zero byte inside: 1 + 5 + 1 + 1 = 8. Without it the string
  // would end after 6 characters.
  const std::string probe("\x02probe\x00\x03", 8);
  sender->sendData(nettest::bytesOf(probe), "127.0.0.1", receiver->localPort(), 1, -1);
  sender->sendData(nettest::bytesOf("second"), "localhost", receiver->localPort(), 1, 5);
  // The two sides report on different threads, so neither event implies the other and both are
  // awaited.
  ASSERT_TRUE(runUntil([&] { return senderDelegate->sent.size() == 2 && receiverDelegate->count == 2; }));
  EXPECT_EQ(senderDelegate->sent, (std::vector<long>{-1, 5}));
  {
    std::lock_guard<std::mutex> lock(receiverDelegate->mutex);
    EXPECT_EQ(receiverDelegate->datagrams[0], probe);
    EXPECT_EQ(receiverDelegate->datagrams[1], "second");
    EXPECT_EQ(receiverDelegate->fromHost, "127.0.0.1");
    EXPECT_EQ(receiverDelegate->fromPort, sender->localPort());
  }

  // The .invalid domain is reserved and never resolves, so the lookup fails and the datagram comes
  // back as not sent, with its tag.
  sender->sendData(nettest::bytesOf("x"), "no-such-host.invalid", 9, 1, 8);
  ASSERT_TRUE(runUntil([&] { return senderDelegate->notSent.size() == 1; }));
  EXPECT_EQ(senderDelegate->notSent.front(), 8);

  receiver->setDelegate({});  // detached: nothing more reaches it
  receiver->close();
  sender->close();
  ASSERT_TRUE(runUntil([&] { return senderDelegate->closed.load(); }));
  // Runs whatever is still waiting on the queue, so a close event sent to the detached delegate
  // would have shown up before the check.
  queue.drain();
  EXPECT_FALSE(receiverDelegate->closed);
  // Sending on a closed socket is still answered: the delegate gets the tag back as not sent.
  sender->sendData(nettest::bytesOf("late"), "127.0.0.1", 9, 1, 9);
  ASSERT_TRUE(runUntil([&] { return senderDelegate->notSent.size() == 2; }));
  EXPECT_EQ(senderDelegate->notSent.back(), 9);
}

}  // namespace
