// The UDP command channel against a loopback echo peer, on a manual clock:
// sends on the timer's ticks, time-outs, close reasons, rebinding after a
// send that lost its network, and datagrams from strangers.
#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>

#include "BIChannelTestSupport.h"
#include "XPSocks5TestProxy.h"
#include "avkit/XPlatform/xputil/BIUDPChannel.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpnetstack.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace biudpchanneltest {

using xpsockettest::Datagram;
using xpsockettest::UdpPeer;

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// The log writer's lines, kept while a test runs.
std::mutex writerLinesMutex;
std::vector<std::string> writerLines;
int keepWriterLine(const char* line, int) {
  std::lock_guard<std::mutex> lock(writerLinesMutex);
  writerLines.emplace_back(line);
  return 1;
}
bool writerLogged(const std::string& text) {
  std::lock_guard<std::mutex> lock(writerLinesMutex);
  for (const std::string& l : writerLines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// A sendto stand-in: while an error is armed, the next call fails with it
// and sends nothing.
std::atomic<int> armedSendError{0};
ssize_t failingSendTo(int fd, const void* data, size_t len, int flags, const sockaddr* addr,
                      socklen_t addrLen) {
  const int error = armedSendError.exchange(0);
  if (error == 0) return ::sendto(fd, data, len, flags, addr, addrLen);
  errno = error;
  return -1;
}
const XPNetSysCalls kFailingSend = {::connect, failingSendTo, ::recvfrom};

class UDPChannelTest : public bichanneltest::ChannelTest<CBIUDPChannel> {
 protected:
  UDPChannelTest() {
    xpnet_setstacktypefortesting(XPNET_STACK_IPV4);
    {
      std::lock_guard<std::mutex> lock(writerLinesMutex);
      writerLines.clear();
    }
    LogWriter::resetForTesting();
    LogWriter::GetInstance()->SetLogParam(false, false, "", &keepWriterLine);
  }
  ~UDPChannelTest() override {
    xpnet_setsyscallsfortesting(nullptr);
    xpnet_setstacktypefortesting(-1);
    LogWriter::resetForTesting();
  }
  CBIUDPChannel* makeChannel(bool owned = true) {
    return channel(
        [] {
          CBIUDPChannel* c = nullptr;
          EXPECT_TRUE(CreateBIUDPChannel(&c));
          return c;
        },
        owned);
  }
  void connect(CBIUDPChannel* c) {
    onTask([&] { c->Connect(kLoopback, server_.port()); });
    ASSERT_TRUE(events_.waitFor("connect:1"));
  }
  // The server reads one datagram within the bound.
  bool serverGets(const std::string& expected, uint16_t* fromPort = nullptr) {
    Datagram d;
    if (!server_.recv(&d)) return false;
    if (fromPort) *fromPort = d.fromPort;
    return d.bytes == expected;
  }

  UdpPeer server_;
};

TEST_F(UDPChannelTest, ThreeSendsGoOutAtOnceAndOnTheTicksTwoAndFourSecondsLater) {
  CBIUDPChannel* c = makeChannel();
  connect(c);
  EXPECT_TRUE(writerLogged("Enter CBIUDPChannel::OnBind [1]"));
  const uint32_t cookie = send(c, "hello", 3, 2000, true);
  EXPECT_EQ(cookie, 1u);
  ASSERT_TRUE(serverGets("hello"));
  for (int round = 0; round < 2; ++round) {
    tick();
    EXPECT_TRUE(server_.quiet()) << round;
    tick();
    ASSERT_TRUE(serverGets("hello")) << round;
  }
  tick();
  EXPECT_TRUE(server_.quiet());
  EXPECT_EQ(c->QueuedCount(), 1u);
  EXPECT_EQ(events_.count("timeout:1:0"), 0);
  tick();
  ASSERT_TRUE(events_.waitFor("timeout:1:0"));
  EXPECT_EQ(c->QueuedCount(), 0u);
  tick(2);
  EXPECT_TRUE(server_.quiet());
  EXPECT_EQ(events_.count("timeout:1:0"), 1);
}

TEST_F(UDPChannelTest, AnIntervalBelowASecondGoesOutAtEverySending) {
  CBIUDPChannel* c = makeChannel();
  connect(c);
  send(c, "quick", 3, 500, false);
  ASSERT_TRUE(serverGets("quick"));
  onTask([&] { c->SendPending(); });
  ASSERT_TRUE(serverGets("quick"));
  tick();
  ASSERT_TRUE(serverGets("quick"));
  tick();
  EXPECT_TRUE(server_.quiet());
  EXPECT_EQ(c->QueuedCount(), 0u);
}

TEST_F(UDPChannelTest, QueuedWhileClosedAndSentOnceBound) {
  CBIUDPChannel* c = makeChannel();
  send(c, "early", 1, 1000, false);
  passes();
  EXPECT_EQ(c->GetSocket(), -1);
  connect(c);
  ASSERT_TRUE(serverGets("early"));
  EXPECT_GE(c->GetSocket(), 0);
}

TEST_F(UDPChannelTest, EchoesFromTheServerArePassedOnAndOthersDropped) {
  CBIUDPChannel* c = makeChannel();
  connect(c);
  send(c, "ping", 1, 1000, false);
  uint16_t channelPort = 0;
  ASSERT_TRUE(serverGets("ping", &channelPort));
  UdpPeer stranger;
  ASSERT_TRUE(stranger.sendTo(channelPort, "forged"));
  ASSERT_TRUE(server_.sendTo(channelPort, "ping"));
  ASSERT_TRUE(events_.waitFor("recv:ping"));
  EXPECT_EQ(events_.count("recv:forged"), 0);
  uint32_t dropped = 0;
  onTask([&] { dropped = c->DroppedCount(); });
  EXPECT_EQ(dropped, 1u);
}

TEST_F(UDPChannelTest, ConnectWithoutAddressOrPortFailsAndMakesNoSocket) {
  CBIUDPChannel* c = makeChannel();
  struct Case {
    uint32_t ip;
    uint16_t port;
  } cases[] = {{kLoopback, 0}, {0, server_.port()}};
  for (const Case& k : cases) {
    events_.clear();
    onTask([&] { c->Connect(k.ip, k.port); });
    EXPECT_EQ(events_.all(), std::vector<std::string>{"connect:0"});
    EXPECT_EQ(c->GetSocket(), -1);
  }
  // Nothing goes out: the channel stays closed.
  send(c, "never", 1, 1000, false);
  tick();
  EXPECT_TRUE(server_.quiet());
}

TEST_F(UDPChannelTest, CloseFreesTheQueueReportingFlaggedMessagesWithItsReason) {
  CBIUDPChannel* c = makeChannel();
  send(c, "a", 3, 2000, true);
  send(c, "b", 3, 2000, false);
  onTask([&] { c->Close(255); });
  EXPECT_EQ(c->QueuedCount(), 0u);
  EXPECT_TRUE(events_.all().empty());

  connect(c);
  events_.clear();
  const uint32_t flagged = send(c, "c", 3, 2000, true);
  send(c, "d", 3, 2000, false);
  ASSERT_TRUE(serverGets("c"));
  ASSERT_TRUE(serverGets("d"));
  onTask([&] { c->Close(2); });
  EXPECT_EQ(events_.all(),
            std::vector<std::string>{"timeout:" + std::to_string(flagged) + ":2"});
  EXPECT_EQ(c->GetSocket(), -1);
  EXPECT_EQ(c->QueuedCount(), 0u);
  tick(3);
  EXPECT_TRUE(server_.quiet());
}

TEST_F(UDPChannelTest, ASendThatLostItsNetworkRebindsReportsUpAndSendsAgain) {
  CBIUDPChannel* c = makeChannel();
  connect(c);
  int fd = c->GetSocket();
  uint32_t ip = 0;
  uint16_t oldPort = 0;
  onTask([&] { xpsocket_getsockname(fd, &ip, &oldPort); });
  xpnet_setsyscallsfortesting(&kFailingSend);
  armedSendError.store(ENETUNREACH);
  send(c, "retry", 2, 2000, true);
  ASSERT_TRUE(events_.waitFor("connect:1", 2));
  // Sent at once from the new socket, once per send left.
  uint16_t from = 0;
  ASSERT_TRUE(serverGets("retry", &from));
  ASSERT_TRUE(serverGets("retry"));
  uint16_t newPort = 0;
  onTask([&] { xpsocket_getsockname(c->GetSocket(), &ip, &newPort); });
  EXPECT_EQ(from, newPort);
  EXPECT_TRUE(writerLogged("Send Fail " + std::to_string(ENETUNREACH)));
  const std::string head = "[" + std::to_string(kLoopback) + ":" + std::to_string(server_.port()) +
                           "] ";
  EXPECT_TRUE(writerLogged("send " + head + "fail $$$$ ret[-1],to rebind udp port[" +
                           std::to_string(oldPort) + "]"));
  EXPECT_TRUE(writerLogged("resend " + head + "$$$$ ret[-1],rebind udp port[" +
                           std::to_string(newPort) + "] suc"));
  // One send is left and goes out on its tick; then the message times out.
  tick(2);
  ASSERT_TRUE(serverGets("retry"));
  tick(2);
  ASSERT_TRUE(events_.waitFor("timeout:1:0"));
  EXPECT_EQ(events_.count("connect:1"), 2);
}

TEST_F(UDPChannelTest, OtherSendErrorsOnlyLog) {
  CBIUDPChannel* c = makeChannel();
  connect(c);
  const int fd = c->GetSocket();
  xpnet_setsyscallsfortesting(&kFailingSend);
  armedSendError.store(EPERM);
  send(c, "kept", 2, 2000, false);
  EXPECT_TRUE(writerLogged("Send Fail " + std::to_string(EPERM)));
  EXPECT_EQ(c->GetSocket(), fd);
  EXPECT_EQ(events_.count("connect:1"), 1);
  EXPECT_TRUE(server_.quiet());
  // The failed send cost a try: one more goes out on its tick.
  tick(2);
  ASSERT_TRUE(serverGets("kept"));
  tick(2);
  EXPECT_TRUE(server_.quiet());
  EXPECT_EQ(c->QueuedCount(), 0u);
}

TEST_F(UDPChannelTest, TheOwnerMayReleaseTheChannelInsideAReport) {
  CBIUDPChannel* c = makeChannel(false);
  sink_->onRecv = [c] { c->Release(); };
  connect(c);
  send(c, "bye", 1, 1000, false);
  uint16_t channelPort = 0;
  ASSERT_TRUE(serverGets("bye", &channelPort));
  ASSERT_TRUE(server_.sendTo(channelPort, "gone"));
  ASSERT_TRUE(events_.waitFor("recv:gone"));
  passes();
  // Released with the channel: its port takes datagrams no more.
  ASSERT_TRUE(server_.sendTo(channelPort, "after"));
  passes();
  EXPECT_EQ(events_.count("recv:after"), 0);
}

TEST(BIUDPChannelCreateTest, CreationNeedsAnOutPointer) {
  EXPECT_FALSE(CreateBIUDPChannel(nullptr));
  CBIUDPChannel* c = nullptr;
  ASSERT_TRUE(CreateBIUDPChannel(&c));
  EXPECT_EQ(c->GetSocket(), -1);
  uint32_t cookie = 7;
  EXPECT_FALSE(c->Send(nullptr, 3, &cookie, 1, 1000, false));
  EXPECT_EQ(cookie, 7u);
  EXPECT_EQ(c->Release(), 1);
}

}  // namespace biudpchanneltest
