// The descriptor socket, the TCP stream socket and the direct connect
// socket against loopback peers, on a manual clock.
#include <gtest/gtest.h>

#include "XPLogCapture.h"
#include "XPSocketTestSupport.h"
#include "avkit/XPlatform/xputil/xpcnnsocket.h"
#include "avkit/XPlatform/xputil/xpfesocket.h"
#include "avkit/XPlatform/xputil/xpfevent.h"
#include "avkit/XPlatform/xputil/xpproxy.h"
#include "avkit/XPlatform/xputil/xptcpsocket.h"

namespace xptcpsockettest {

using xpsockettest::Events;
using xpsockettest::RecordingCnnSink;

class RecordingTCPSink : public CXPITCPSocketSink {
 public:
  explicit RecordingTCPSink(Events* events) : events_(events) {}
  void OnRecv(CXPITCPSocket* s) override {
    events_->add("recv");
    if (destroyOnRecv) {
      delete s;
      return;
    }
    if (drain) {
      char buf[4096];
      while (s->Recv(buf, sizeof buf) > 0) {
      }
    }
  }
  void OnSend(CXPITCPSocket*) override { events_->add("send"); }
  void OnClose(CXPITCPSocket*) override { events_->add("close"); }
  bool destroyOnRecv = false;
  bool drain = true;

 private:
  Events* events_;
};

class TCPSocketTest : public xpsockettest::SocketTaskTest {
 protected:
  // A TCP socket attached to our end of a loopback pair, past its first
  // writable report.
  CXPITCPSocket* attached() {
    pair_ = xpsockettest::connectedPair(listener_);
    CXPITCPSocket* s = make<CXPITCPSocket>([] { return XPCreateTCPSocket(); });
    bool watched = false;
    onTask([&] {
      s->SetSink(&sink_);
      watched = s->Attach(pair_.ours);
    });
    EXPECT_TRUE(watched);
    EXPECT_TRUE(events_.waitFor("send"));
    events_.clear();
    return s;
  }
  ~TCPSocketTest() override {
    if (pair_.peer >= 0) ::close(pair_.peer);
  }

  Events events_;
  RecordingTCPSink sink_{&events_};
  xpsockettest::Listener listener_;
  xpsockettest::ConnectedPair pair_;
};

TEST_F(TCPSocketTest, APeerCloseSeenWithWritableClosesOnceAndReportsNoSend) {
  CXPITCPSocket* s = attached();
  onTask([&] {
    // Both the end of stream and a writable watch reach the next pass.
    ::close(pair_.peer);
    pair_.peer = -1;
    ASSERT_TRUE(xpsockettest::waitReadable(s->GetSocket()));
    ASSERT_TRUE(s->Select(XPSOCK_WRITE, false));
  });
  ASSERT_TRUE(events_.waitFor("close"));
  passes();
  EXPECT_EQ(events_.all(), std::vector<std::string>{"close"});
  int fd = 0;
  onTask([&] { fd = s->GetSocket(); });
  EXPECT_EQ(fd, -1);
}

TEST_F(TCPSocketTest, ASinkThatDestroysTheSocketInOnRecvHearsNothingMore) {
  sink_.destroyOnRecv = true;
  CXPITCPSocket* s = attached();
  forgetLast();
  onTask([&] {
    ASSERT_TRUE(xpsockettest::sendAll(pair_.peer, "ping"));
    ASSERT_TRUE(xpsockettest::waitReadable(s->GetSocket()));
    ASSERT_TRUE(s->Select(XPSOCK_WRITE, false));
  });
  ASSERT_TRUE(events_.waitFor("recv"));
  passes();
  EXPECT_EQ(events_.all(), std::vector<std::string>{"recv"});
  // The socket is gone and so is its descriptor: the peer sees the end.
  EXPECT_TRUE(xpsockettest::endsWithin(pair_.peer));
}

TEST_F(TCPSocketTest, SelectOfWritableGivesExactlyOneSendPerCall) {
  CXPITCPSocket* s = attached();
  onTask([&] { ASSERT_TRUE(s->Select(XPSOCK_WRITE, false)); });
  ASSERT_TRUE(events_.waitFor("send"));
  passes(5);
  EXPECT_EQ(events_.count("send"), 1);
  onTask([&] { ASSERT_TRUE(s->Select(XPSOCK_WRITE, false)); });
  ASSERT_TRUE(events_.waitFor("send", 2));
  passes(5);
  EXPECT_EQ(events_.count("send"), 2);
}

TEST_F(TCPSocketTest, SendAndRecvRefuseEmptyArgumentsAndSendWhatTheyAreGiven) {
  CXPITCPSocket* s = attached();
  struct Case {
    const char* data;
    int length;
  } cases[] = {{"abc", 0}, {nullptr, 3}, {"abc", -1}};
  for (const Case& c : cases) {
    int result = 0;
    onTask([&] { result = s->Send(c.data, c.length); });
    EXPECT_EQ(result, -1) << c.length;
  }
  int result = 0;
  char buf[4];
  onTask([&] { result = s->Recv(buf, 0); });
  EXPECT_EQ(result, -1);
  onTask([&] { result = s->Recv(nullptr, 4); });
  EXPECT_EQ(result, -1);
  onTask([&] { result = s->Send("hello", 5); });
  EXPECT_EQ(result, 5);
  std::string got;
  // Only the real send reached the peer.
  ASSERT_TRUE(xpsockettest::readExact(pair_.peer, 5, &got));
  EXPECT_EQ(got, "hello");
  EXPECT_FALSE(xpsockettest::waitReadable(pair_.peer, 0));
}

TEST_F(TCPSocketTest, DetachHandsOutTheDescriptorOpenAndUnwatched) {
  CXPITCPSocket* s = attached();
  int fd = -1;
  bool watched = true;
  bool closed = true;
  onTask([&] {
    fd = s->Detach();
    watched = xpfe_exists(task_->IOContext(), fd) != 0;
    closed = s->Close();
  });
  ASSERT_EQ(fd, pair_.ours);
  EXPECT_FALSE(watched);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(xpsockettest::isOpen(fd));
  // Still a working connection, and nothing is reported for it any more.
  ASSERT_TRUE(xpsockettest::sendAll(pair_.peer, "x"));
  passes();
  EXPECT_TRUE(events_.all().empty());
  ::close(fd);
}

TEST_F(TCPSocketTest, AddressesAndBufferSizesNeedADescriptor) {
  CXPITCPSocket* s = attached();
  uint32_t ip = 0;
  uint16_t port = 0;
  bool local = false;
  bool peer = false;
  bool after = true;
  onTask([&] {
    local = s->GetLocalAddr(&ip, &port);
    uint32_t pip = 0;
    uint16_t pport = 0;
    peer = s->GetPeerAddr(&pip, &pport) && pport == listener_.port() &&
           pip == htonl(INADDR_LOOPBACK);
    s->Close();
    int size = 0;
    after = s->GetSendBufSize(&size) || s->SetNoDelay(true) || s->GetLocalAddr(&ip, &port) ||
            s->GetRecvableLen() != 0;
  });
  EXPECT_TRUE(local);
  EXPECT_EQ(ip, htonl(INADDR_LOOPBACK));
  EXPECT_NE(port, 0);
  EXPECT_TRUE(peer);
  EXPECT_FALSE(after);
}

class RecordingFESink : public CXPFESocketSink {
 public:
  explicit RecordingFESink(Events* events) : events_(events) {}
  void OnFERead() override { events_->add("read"); }
  void OnFEWrite() override { events_->add("write"); }
  void OnFEClose() override { events_->add("close"); }
  void OnFETimeout() override { events_->add("timeout"); }

 private:
  Events* events_;
};

TEST_F(TCPSocketTest, AOneShotWatchOfAnIdleDescriptorTimesOutOnceAtItsDeadline) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  RecordingFESink sink(&events_);
  CXPFESocket* s = make<CXPFESocket>([] { return new CXPFESocket(); });
  bool armed = false;
  onTask([&] {
    s->SetSink(&sink);
    // The read end of a pipe is never writable and nothing is written.
    s->Attach(fds[0]);
    armed = s->SelectOnce(XPSOCK_READ | XPSOCK_WRITE, 5000);
  });
  ASSERT_TRUE(armed);
  advanceMs(4999);
  passes();
  EXPECT_TRUE(events_.all().empty());
  advanceMs(1);
  ASSERT_TRUE(events_.waitFor("timeout"));
  advanceMs(10000);
  passes();
  EXPECT_EQ(events_.all(), std::vector<std::string>{"timeout"});
  bool watched = true;
  onTask([&] { watched = xpfe_exists(task_->IOContext(), fds[0]) != 0; });
  EXPECT_FALSE(watched);
  ::close(fds[1]);
}

TEST_F(TCPSocketTest, TheLoopHoldsOnlyTheProxySoADestroyedSocketGetsNoCall) {
  pair_ = xpsockettest::connectedPair(listener_);
  RecordingFESink sink(&events_);
  onTask([&] {
    auto* s = new CXPFESocket();
    s->SetSink(&sink);
    s->Attach(pair_.ours);
    ASSERT_TRUE(s->Select(XPSOCK_READ, false));
    delete s;
  });
  ASSERT_TRUE(xpsockettest::sendAll(pair_.peer, "late"));
  passes();
  EXPECT_TRUE(events_.all().empty());
  // Destruction closed the descriptor.
  EXPECT_TRUE(xpsockettest::endsWithin(pair_.peer));
}

class ConnectSocketTest : public xpsockettest::SocketTaskTest {
 protected:
  CXPITCPCnnSocket* direct() {
    CXPITCPCnnSocket* c = make<CXPITCPCnnSocket>([] { return XPCreateDirectTCPCnnSocket(); });
    onTask([&] { c->SetSink(&sink_); });
    return c;
  }
  bool connect(CXPITCPCnnSocket* c, uint16_t port, uint32_t timeoutMs = 5000) {
    bool started = false;
    onTask([&] { started = c->Connect("127.0.0.1", port, timeoutMs); });
    return started;
  }
  Events events_;
  RecordingCnnSink sink_{&events_};
};

TEST_F(ConnectSocketTest, APortWhereNothingListensReportsAClosedFailureOnce) {
  CXPITCPCnnSocket* c = direct();
  ASSERT_TRUE(connect(c, xpsockettest::closedPort()));
  ASSERT_TRUE(events_.waitFor("down/closed"));
  advanceMs(6000);
  passes();
  EXPECT_EQ(events_.all(), std::vector<std::string>{"down/closed"});
  EXPECT_EQ(sink_.last, c);
}

TEST_F(ConnectSocketTest, AConnectThatNeverCompletesFailsAtItsTimeOut) {
  // A backlog of 0 takes one connection; while it waits unaccepted, the
  // listener drops further handshakes.
  xpsockettest::Listener full(0);
  std::vector<int> fillers;
  for (int i = 0; i < 2; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(full.port());
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(fd);
  }
  CXPITCPCnnSocket* c = direct();
  ASSERT_TRUE(connect(c, full.port(), 3000));
  advanceMs(2999);
  passes();
  EXPECT_TRUE(events_.all().empty());
  advanceMs(1);
  ASSERT_TRUE(events_.waitFor("down/open"));
  passes();
  EXPECT_EQ(events_.all(), std::vector<std::string>{"down/open"});
  for (int fd : fillers) ::close(fd);
}

TEST_F(ConnectSocketTest, AFailedBindIsLoggedAndTheConnectGoesOn) {
  xptest::LogCapture log;
  xpsockettest::Listener listener;
  CXPITCPCnnSocket* c = direct();
  // An address of no interface here.
  onTask([&] { c->SetBindAddr("203.0.113.7", 0); });
  ASSERT_TRUE(connect(c, listener.port()));
  ASSERT_TRUE(events_.waitFor("up/open"));
  const auto lines = log.withMessage("CXPTCPCnnSocket::Connect xpsocket_bind failed.");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, XPLOG_ERROR);
  EXPECT_EQ(lines[0].module, "unnamed");
  int fd = -1;
  onTask([&] { fd = c->Detach(); });
  const int accepted = listener.accept();
  ASSERT_GE(accepted, 0);
  ASSERT_TRUE(xpsockettest::sendAll(fd, "hi"));
  std::string got;
  ASSERT_TRUE(xpsockettest::readExact(accepted, 2, &got));
  EXPECT_EQ(got, "hi");
  ::close(accepted);
  ::close(fd);
}

TEST_F(ConnectSocketTest, TheFactoryFollowsTheTypeAndTheUnwrittenSettingsAreNone) {
  int type = -1;
  XPGetProxyInfo(&type, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(type, XPPROXY_NONE);
  onTask([&] {
    CXPITCPCnnSocket* d = XPCreateTCPCnnSocket();
    EXPECT_NE(dynamic_cast<CXPTCPCnnSocket*>(d), nullptr);
    delete d;
    EXPECT_EQ(XPCreateTCPCnnSocketEx(3, "127.0.0.1", 1080, nullptr, nullptr), nullptr);
    EXPECT_EQ(XPCreateTCPCnnSocketEx(XPPROXY_SOCKS5, nullptr, 1080, nullptr, nullptr), nullptr);
    EXPECT_EQ(XPCreateTCPCnnSocketEx(XPPROXY_HTTP, "127.0.0.1", 0, nullptr, nullptr), nullptr);
  });
}

}  // namespace xptcpsockettest
