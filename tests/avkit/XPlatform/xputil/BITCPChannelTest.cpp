// The TCP command channel against a loopback framed peer, on a manual
// clock: retries at whole-second intervals, cancelling, time-outs, close
// reasons, framing and an owner that lets go inside a report.
#include <gtest/gtest.h>

#include "BIChannelTestSupport.h"
#include "XPLogCapture.h"
#include "avkit/XPlatform/xputil/BITCPChannel.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/XPlatform/xputil/xpnetstack.h"

namespace bitcpchanneltest {

using xpsockettest::bytes;

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);
// 00 05 starts a 5-byte packet in the default framing.
const std::string kPacket = bytes({0, 5, 'a', 'b', 'c'});

class TCPChannelTest : public bichanneltest::ChannelTest<CBITCPChannel> {
 protected:
  TCPChannelTest() { xpnet_setstacktypefortesting(XPNET_STACK_IPV4); }
  ~TCPChannelTest() override {
    if (peer_ >= 0) ::close(peer_);
    xpnet_setstacktypefortesting(-1);
  }
  CBITCPChannel* makeChannel(bool owned = true) {
    return channel(
        [] {
          CBITCPChannel* c = nullptr;
          EXPECT_TRUE(BICreateTCPChannel(&c));
          return c;
        },
        owned);
  }
  // Connects to the listener and takes the peer's end.
  void connect(CBITCPChannel* c) {
    onTask([&] { c->Connect(kLoopback, listener_.port()); });
    peer_ = listener_.accept();
    ASSERT_GE(peer_, 0);
    ASSERT_TRUE(events_.waitFor("connect:1"));
  }
  // The peer reads one packet within the bound.
  bool peerGets(const std::string& expected) {
    std::string got;
    return xpsockettest::readExact(peer_, expected.size(), &got) && got == expected;
  }
  bool peerQuiet() { return !xpsockettest::waitReadable(peer_, 0); }

  xpsockettest::Listener listener_;
  int peer_ = -1;
};

TEST_F(TCPChannelTest, ThreeTriesGoOutTwoSecondsApartThenTheFlaggedPacketTimesOut) {
  xptest::LogCapture log;
  CBITCPChannel* c = makeChannel();
  connect(c);
  const uint32_t cookie = send(c, kPacket, 3, 2000, true);
  EXPECT_EQ(cookie, 1u);
  ASSERT_TRUE(peerGets(kPacket));
  for (int round = 0; round < 2; ++round) {
    tick();
    EXPECT_TRUE(peerQuiet()) << round;
    tick();
    ASSERT_TRUE(peerGets(kPacket)) << round;
  }
  tick();
  EXPECT_TRUE(peerQuiet());
  EXPECT_EQ(events_.count("timeout:1:0"), 0);
  EXPECT_EQ(c->QueuedCount(), 1u);
  tick();
  ASSERT_TRUE(events_.waitFor("timeout:1:0"));
  EXPECT_EQ(c->QueuedCount(), 0u);
  EXPECT_TRUE(peerQuiet());
  const auto logged = log.all();
  bool timeOutLogged = false;
  for (const xptest::LoggedLine& l : logged)
    if (l.module == "tcpchannel" && l.message().rfind("TimeOut,TryCount[0] Next Time[", 0) == 0)
      timeOutLogged = true;
  EXPECT_TRUE(timeOutLogged);
  // The channel stays quiet afterwards.
  tick(2);
  EXPECT_TRUE(peerQuiet());
  EXPECT_EQ(events_.count("timeout:1:0"), 1);
}

TEST_F(TCPChannelTest, AnUnflaggedPacketRunsOutSilently) {
  CBITCPChannel* c = makeChannel();
  connect(c);
  send(c, kPacket, 1, 1000, false);
  ASSERT_TRUE(peerGets(kPacket));
  tick(3);
  EXPECT_EQ(c->QueuedCount(), 0u);
  EXPECT_EQ(events_.all(), std::vector<std::string>{"connect:1"});
}

TEST_F(TCPChannelTest, CancelSendRemovesThePacketOnce) {
  CBITCPChannel* c = makeChannel();
  connect(c);
  const uint32_t cookie = send(c, kPacket, 3, 2000, true);
  ASSERT_TRUE(peerGets(kPacket));
  bool first = false;
  bool second = true;
  onTask([&] {
    first = c->CancelSend(cookie);
    second = c->CancelSend(cookie);
  });
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  tick(6);
  EXPECT_TRUE(peerQuiet());
  EXPECT_EQ(events_.count("timeout:1:0"), 0);
}

TEST_F(TCPChannelTest, AnIntervalBelowASecondIsResentAtEachWritableEventUntilItsTriesAreUsed) {
  CBITCPChannel* c = makeChannel();
  connect(c);
  send(c, kPacket, 3, 500, true);
  // No clock move: every try is due at once.
  ASSERT_TRUE(peerGets(kPacket + kPacket + kPacket));
  ASSERT_TRUE(events_.waitFor("timeout:1:0"));
  passes();
  EXPECT_TRUE(peerQuiet());
  EXPECT_EQ(c->QueuedCount(), 0u);
}

TEST_F(TCPChannelTest, PacketsQueuedBeforeTheConnectGoOutOnceItIsUp) {
  CBITCPChannel* c = makeChannel();
  const std::string second = bytes({0, 3, 'z'});
  send(c, kPacket, 2, 2000, false);
  send(c, second, 2, 2000, false);
  EXPECT_EQ(c->GetSocket(), -1);
  connect(c);
  ASSERT_TRUE(peerGets(kPacket + second));
  EXPECT_GE(c->GetSocket(), 0);
}

TEST_F(TCPChannelTest, CloseEmptiesTheQueueReportingFlaggedPacketsWithItsReason) {
  CBITCPChannel* c = makeChannel();
  // Queued without a connection, so nothing is sent meanwhile.
  send(c, kPacket, 3, 2000, true);
  send(c, kPacket, 3, 2000, false);
  onTask([&] { c->Close(255); });
  EXPECT_EQ(c->QueuedCount(), 0u);
  EXPECT_TRUE(events_.all().empty());

  const uint32_t flaggedA = send(c, kPacket, 3, 2000, true);
  send(c, kPacket, 3, 2000, false);
  const uint32_t flaggedB = send(c, kPacket, 3, 2000, true);
  onTask([&] { c->Close(1); });
  EXPECT_EQ(events_.all(), (std::vector<std::string>{
                               "timeout:" + std::to_string(flaggedA) + ":1",
                               "timeout:" + std::to_string(flaggedB) + ":1"}));
  EXPECT_EQ(c->QueuedCount(), 0u);
}

TEST_F(TCPChannelTest, CloseDropsTheConnectionWithoutReportingOnClose) {
  CBITCPChannel* c = makeChannel();
  connect(c);
  onTask([&] { c->Close(1); });
  EXPECT_EQ(c->GetSocket(), -1);
  EXPECT_TRUE(xpsockettest::endsWithin(peer_));
  passes();
  EXPECT_EQ(events_.count("close"), 0);
}

TEST_F(TCPChannelTest, ConnectWithoutAddressOrPortFailsAtOnce) {
  CBITCPChannel* c = makeChannel();
  struct Case {
    uint32_t ip;
    uint16_t port;
  } cases[] = {{kLoopback, 0}, {0, listener_.port()}};
  for (const Case& k : cases) {
    events_.clear();
    onTask([&] { c->Connect(k.ip, k.port); });
    // Reported inside the call.
    EXPECT_EQ(events_.all(), std::vector<std::string>{"connect:0"});
  }
  EXPECT_EQ(c->GetSocket(), -1);
}

TEST_F(TCPChannelTest, AFailedConnectIsReportedFalse) {
  CBITCPChannel* c = makeChannel();
  onTask([&] { c->Connect(kLoopback, xpsockettest::closedPort()); });
  ASSERT_TRUE(events_.waitFor("connect:0"));
  EXPECT_EQ(c->GetSocket(), -1);
}

TEST_F(TCPChannelTest, PacketsArriveWholeAndAPeerCloseIsReported) {
  CBITCPChannel* c = makeChannel();
  connect(c);
  ASSERT_TRUE(xpsockettest::sendAll(peer_, kPacket + bytes({0, 3, 'z'})));
  ASSERT_TRUE(events_.waitFor("recv:" + kPacket));
  ASSERT_TRUE(events_.waitFor("recv:" + bytes({0, 3, 'z'})));
  ::close(peer_);
  peer_ = -1;
  ASSERT_TRUE(events_.waitFor("close"));
}

// A rule of three head bytes whose third is the total; 0 means unknown.
uint32_t thirdByteIsTotal(const uint8_t* data, uint32_t length) {
  return length >= 3 ? data[2] : 0;
}

TEST_F(TCPChannelTest, ALengthFunctionAnsweringATotalFramesTheStream) {
  CBITCPChannel* c = makeChannel();
  onTask([&] {
    c->SetLengthFunction(&thirdByteIsTotal);
    c->SetHeadLength(3);
  });
  connect(c);
  const std::string a = bytes({'h', 'd', 4, 'x'});
  const std::string b = bytes({'h', 'd', 3});
  ASSERT_TRUE(xpsockettest::sendAll(peer_, a + b));
  ASSERT_TRUE(events_.waitFor("recv:" + a));
  ASSERT_TRUE(events_.waitFor("recv:" + b));
  // The rule frames what goes out too.
  send(c, a, 1, 1000, false);
  ASSERT_TRUE(peerGets(a));
  // A head whose total cannot be told ends the connection.
  ASSERT_TRUE(xpsockettest::sendAll(peer_, bytes({'h', 'd', 0})));
  ASSERT_TRUE(events_.waitFor("close"));
}

TEST(BIDefaultPacketLenTest, TheTotalIsTheBigEndianWordInFront) {
  struct Case {
    std::string data;
    int valid;
    uint32_t total;
  } cases[] = {
      {"", 0, 0},
      {bytes({0}), 0, 0},
      {bytes({0, 5}), 1, 5},
      {bytes({0x12, 0x34, 0xFF}), 1, 0x1234},
      {bytes({0xFF, 0xFF}), 1, 0xFFFF},
  };
  for (const Case& c : cases) {
    uint32_t total = 0;
    EXPECT_EQ(BIDefaultGetPacketLen(reinterpret_cast<const uint8_t*>(c.data.data()),
                                    static_cast<uint32_t>(c.data.size()), &total),
              c.valid)
        << c.data.size();
    EXPECT_EQ(total, c.total) << c.data.size();
  }
}

TEST_F(TCPChannelTest, TheOwnerMayReleaseTheChannelInsideAReport) {
  CBITCPChannel* c = makeChannel(false);
  sink_->onRecv = [c] { c->Release(); };
  connect(c);
  ASSERT_TRUE(xpsockettest::sendAll(peer_, kPacket));
  ASSERT_TRUE(events_.waitFor("recv:" + kPacket));
  // Its destruction closed the connection.
  EXPECT_TRUE(xpsockettest::endsWithin(peer_));
  passes();
}

TEST_F(TCPChannelTest, TheOwnerMayReleaseTheChannelInsideATimeOut) {
  CBITCPChannel* c = makeChannel(false);
  sink_->onTimeOut = [c] { c->Release(); };
  connect(c);
  send(c, kPacket, 1, 1000, true);
  ASSERT_TRUE(peerGets(kPacket));
  tick();
  ASSERT_TRUE(events_.waitFor("timeout:1:0"));
  EXPECT_TRUE(xpsockettest::endsWithin(peer_));
  passes();
}

TEST(BITCPChannelCreateTest, CreationNeedsAnOutPointerAndFillsBoth) {
  EXPECT_FALSE(BICreateTCPChannel(nullptr));
  CBITCPChannel* c = nullptr;
  CBIIChannel* also = nullptr;
  ASSERT_TRUE(BICreateTCPChannel(&c, &also));
  EXPECT_EQ(static_cast<CBIIChannel*>(c), also);
  EXPECT_EQ(c->GetSocket(), -1);
  EXPECT_EQ(c->Release(), 1);
}

}  // namespace bitcpchanneltest
