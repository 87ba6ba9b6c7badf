// What the connection layer's tests share: the engine around a connection
// manager (a transfer manager, its transaction worker and request worker,
// on the core's test environment with the manual clock), a connection that
// connects and writes only in the test's books, a detector with a chosen
// answer, listening and refusing loopback sockets, and the engine's loop on
// its own thread against the loopback big-data server.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "imkit/bdh/layerConnection/ConnMgr.h"
#include "imkit/bdh/layerConnection/IpStackDetector.h"
#include "imkit/bdh/layerConnection/TcpConnection.h"
#include "imkit/bdh/layerFileTransaction/TransactionWorker.h"
#include "imkit/bdh/layerRequest/BdhMgr.h"
#include "imkit/bdh/layerRequest/RequestWorker.h"
#include "imkit/bdh/utils/UVLoop.h"
#include "open_bdh.pb.h"
#include "testnet/bdhserver/BdhServer.h"
#include "tests/imkit/imcore/src/TestEnv.h"

namespace bdh_connection_support {

// One frame a test connection was asked to write.
struct WrittenFrame {
  uint32_t connId = 0;
  uint32_t seq = 0;
  std::string command;
  uint32_t retryCount = 0;
};

inline WrittenFrame readFrame(uint32_t connId, uint32_t seq, const std::vector<uint8_t>& frame) {
  WrittenFrame written;
  written.connId = connId;
  written.seq = seq;
  if (frame.size() < 10) return written;
  const uint32_t h = (uint32_t{frame[1]} << 24) | (uint32_t{frame[2]} << 16) |
                     (uint32_t{frame[3]} << 8) | frame[4];
  corvane::im::BdhReqHead head;
  if (head.ParseFromArray(frame.data() + 9, static_cast<int>(h))) {
    written.command = head.comm_head().command();
    written.retryCount = head.comm_head().retry_count();
  }
  return written;
}

// A connection without a socket: doConnect puts it into `connectState`
// (touching it when that is ready), writes are recorded, and its close
// deletes it at once.
class BookConnection final : public openbdh::TcpConnection {
 public:
  BookConnection(openbdh::ConnMgr* manager, const sockaddr_in& server, uint32_t id,
                 std::vector<WrittenFrame>* writes, int32_t connectState)
      : TcpConnection(manager, server, id), writes_(writes), connect_state_(connectState) {}

  int32_t doConnect() override {
    ++connects;
    setState(connect_state_);
    if (connect_state_ == openbdh::kConnStateReady) touch();
    return static_cast<int32_t>(getId());
  }
  int32_t disconnect() override {
    delete this;
    return 0;
  }
  int connects = 0;

 protected:
  int startWrite(uint32_t seq, const std::string&, std::vector<uint8_t> frame) override {
    writes_->push_back(readFrame(getId(), seq, frame));
    return 0;
  }

 private:
  std::vector<WrittenFrame>* writes_;
  int32_t connect_state_;
};

// A detector with a fixed answer.
class FixedIpStack final : public openbdh::IpStackDetector {
 public:
  explicit FixedIpStack(int32_t answer)
      : IpStackDetector(fixed(answer), nullptr) {}

 private:
  static openbdh::IpStackOptions fixed(int32_t answer) {
    openbdh::IpStackOptions options;
    options.fixedAnswer = answer;
    return options;
  }
};

inline sockaddr_in loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A loopback TCP socket bound to an ephemeral port: listening, or only
// bound, so that a connect to it is refused (no one else can take the port
// while it is held).
class LoopbackPort {
 public:
  explicit LoopbackPort(bool listening) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (listening) {
      EXPECT_EQ(listen(fd_, 16), 0);
    }
  }
  ~LoopbackPort() {
    if (fd_ >= 0) close(fd_);
  }
  LoopbackPort(const LoopbackPort&) = delete;
  LoopbackPort& operator=(const LoopbackPort&) = delete;
  uint16_t port() const { return port_; }
  sockaddr_in address() const { return loopback(port_); }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// The engine around a connection manager, on the test's thread.
class EngineTest : public imcore::testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
    mgr_.setClientInfo("12345", 1400000001);
    ASSERT_NE(mgr_.getUVLoop()->loop(), nullptr);
    ASSERT_EQ(mgr_.getUVLoop()->initUVNotify(), 0);
    worker_ = std::make_unique<openbdh::TransactionWorker>(&mgr_);
    openbdh::TcpConnection::resetFailedConnectsForTesting();
  }
  void TearDown() override {
    worker_.reset();
    CoreTest::TearDown();
  }

  openbdh::RequestWorker& requests() { return *worker_->getRequestWorker(); }
  openbdh::ConnMgr& connMgr() { return *requests().connMgr(); }
  // New connections are book connections that connect into `state`.
  void useBookConnections(int32_t state = openbdh::kConnStateReady) {
    connMgr().setConnectionFactoryForTesting(
        [this, state](openbdh::ConnMgr* manager, const sockaddr_in& server, uint32_t id) {
          auto* made = new BookConnection(manager, server, id, &writes_, state);
          made_.push_back(id);
          return made;
        });
  }
  BookConnection* book(uint32_t id) {
    return static_cast<BookConnection*>(connMgr().connection(id));
  }
  // Runs the loop on this thread until `done` (bounded in real time).
  bool runUntil(const std::function<bool()>& done) {
    uv_loop_t* loop = mgr_.getUVLoop()->loop();
    return imcore::testing::PollUntil([&] {
      uv_run(loop, UV_RUN_NOWAIT);
      return done();
    });
  }
  size_t logCount(const std::string& text) {
    EXPECT_TRUE(sink_->Flush());
    return sink_->CountContaining(text);
  }

  openbdh::BdhMgr mgr_;
  std::unique_ptr<openbdh::TransactionWorker> worker_;
  std::vector<WrittenFrame> writes_;
  std::vector<uint32_t> made_;
};

// The engine's loop on a thread of its own, keyed for and pointed at a
// loopback big-data server.
class LoopbackEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::string error;
    ASSERT_TRUE(server_.start(testnet::BdhServerOptions{}, &error)) << error;
    mgr_.setSessionKeys(server_.transferSig(), server_.sessionKey());
    mgr_.setUploadServers({loopback(server_.tcpPort())}, "");
    openbdh::UVLoop* loop = mgr_.getUVLoop();
    ASSERT_EQ(loop->initUVStop(), 0);
    ASSERT_EQ(loop->initUVTimer(), 0);
    ASSERT_EQ(worker_->init(), 0);
    thread_ = std::thread(&openbdh::UVLoop::loop_run, loop);
  }
  void TearDown() override {
    stopLoop();
    server_.stop();
    EngineTest::TearDown();
  }
  // Stops the loop and waits for its thread; nothing runs on it afterwards.
  void stopLoop() {
    if (thread_.joinable()) {
      mgr_.getUVLoop()->stopUVLoop();
      thread_.join();
    }
  }
  // Moves the manual clock and wakes the worker.
  void advance(int64_t ms) {
    clock_->advance(plat::millis(ms));
    mgr_.getUVLoop()->notifyUVChange();
  }
  bool waitLog(const std::string& text, size_t count = 1) {
    return imcore::testing::PollUntil([&] { return sink_->CountContaining(text) >= count; });
  }

  testnet::BdhServer server_;
  std::thread thread_;
};

}  // namespace bdh_connection_support
