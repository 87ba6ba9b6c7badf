// The OC path against a loopback OC peer on a manual clock: the probe's
// bytes, the answer that confirms the path, time-outs that give it up, a
// repeated start and datagrams passed on whole.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGOCConn.h"
#include "tests/avkit/XPlatform/xputil/XPSocks5TestProxy.h"

namespace avgocconntest {

using roomtest::hex;

struct StateChange {
  int result;
  uint32_t ocIp;
  uint16_t ocPort;
  uint32_t selfIp;
  uint16_t selfPort;
};

class RecordingOCCallBack : public IGVOCConnCallBack {
 public:
  void OnOCRecv(uint32_t length, const uint8_t* data) override {
    std::lock_guard<std::mutex> lock(mutex);
    received.emplace_back(reinterpret_cast<const char*>(data), length);
  }
  void OnOCStateChange(int result, uint32_t ocIp, uint16_t ocPort, uint32_t selfIp, uint16_t selfPort) override {
    std::lock_guard<std::mutex> lock(mutex);
    changes.push_back({result, ocIp, ocPort, selfIp, selfPort});
  }
  std::mutex mutex;
  std::vector<std::string> received;
  std::vector<StateChange> changes;
};

std::string str(const roomtest::Bytes& b) { return std::string(b.begin(), b.end()); }

// An answer to probe `seq` naming 10.1.2.3:8080, `declared` in its length
// field, padded to 18 bytes.
std::string answer(uint32_t seq, uint16_t declared = 16) {
  char text[80];
  std::snprintf(text, sizeof text, "02 %04x %08x 0102 0A010203 1F90 00000000 03", declared, seq);
  return str(hex(text));
}

class OCConnTest : public xpsockettest::SocketTaskTest {
 protected:
  OCConnTest() {
    conn_ = make<CAVGOCConn>([this] {
      auto* c = new CAVGOCConn();
      c->SetCallBack(&callback_);
      return c;
    });
    // The connection is counted: it goes with its last reference, after
    // its channel let go of it.
    forgetLast();
    cleanups_.push_back([this] {
      conn_->StopOCRecv();
      conn_->Release();
    });
  }
  void start() {
    onTask([this] { conn_->StartOCRecv(INADDR_LOOPBACK, peer_.port()); });
  }
  // The next probe the peer gets; its sequence number.
  uint32_t nextProbe() {
    xpsockettest::Datagram d;
    EXPECT_TRUE(peer_.recv(&d));
    EXPECT_EQ(18u, d.bytes.size());
    if (d.bytes.size() != 18) return 0;
    probePort_ = d.fromPort;
    const auto* b = reinterpret_cast<const uint8_t*>(d.bytes.data());
    return (uint32_t{b[3]} << 24) | (uint32_t{b[4]} << 16) | (uint32_t{b[5]} << 8) | b[6];
  }
  void reply(const std::string& bytes) {
    ASSERT_TRUE(peer_.sendTo(probePort_, bytes));
  }
  uint32_t timeOuts() {
    uint32_t n = 0;
    onTask([&] { n = conn_->TimeOutCount(); });
    return n;
  }
  uint32_t state() {
    uint32_t s = 0;
    onTask([&] { s = conn_->GetState(); });
    return s;
  }
  // Moves the clock a second at a time until `done` holds (bounded).
  template <class F>
  bool tickUntil(F done, int limitSeconds = 30) {
    for (int i = 0; i < limitSeconds; ++i) {
      if (done()) return true;
      advanceMs(1000);
      if (!xptasktest::settle(task_)) return false;
      passes();
    }
    return done();
  }
  template <class F>
  bool waitFor(F done) {
    for (int i = 0; i < 500; ++i) {
      if (done()) return true;
      passes(1);
    }
    return done();
  }
  size_t receivedCount() {
    std::lock_guard<std::mutex> lock(callback_.mutex);
    return callback_.received.size();
  }
  size_t changeCount() {
    std::lock_guard<std::mutex> lock(callback_.mutex);
    return callback_.changes.size();
  }

  roomtest::WriterLines lines_;
  xpsockettest::UdpPeer peer_;
  RecordingOCCallBack callback_;
  CAVGOCConn* conn_ = nullptr;
  uint16_t probePort_ = 0;
};

TEST_F(OCConnTest, ProbeIsEighteenBytesWithItsSequence) {
  start();
  xpsockettest::Datagram d;
  ASSERT_TRUE(peer_.recv(&d));
  uint32_t seq = 0;
  onTask([&] { seq = conn_->ProbeSeq(); });
  char text[80];
  std::snprintf(text, sizeof text, "02 0010 %08x 0101 00000000 0000 0000 03", seq);
  EXPECT_EQ(str(hex(text)), d.bytes);
  uint8_t built[18];
  CAVGOCConn::BuildProbe(0x01020304, built);
  EXPECT_EQ(str(hex("02 0010 01020304 0101 0000000000000000 03")), std::string(reinterpret_cast<char*>(built), 18));
  EXPECT_EQ(1, lines_.count("AVGOCConn OnConnect bSuccess[1]"));
}

TEST_F(OCConnTest, FirstAnswerConfirmsAndReportsTheSecondOnlyResets) {
  start();
  const uint32_t seq = nextProbe();
  reply(answer(seq));
  ASSERT_TRUE(waitFor([&] { return changeCount() == 1; }));
  {
    std::lock_guard<std::mutex> lock(callback_.mutex);
    const StateChange& c = callback_.changes[0];
    EXPECT_EQ(1, c.result);
    EXPECT_EQ(uint32_t{INADDR_LOOPBACK}, c.ocIp);
    EXPECT_EQ(peer_.port(), c.ocPort);
    EXPECT_EQ(0x0A010203u, c.selfIp);
    EXPECT_EQ(8080, c.selfPort);
  }
  EXPECT_EQ(2u, state());
  EXPECT_EQ(1, lines_.count("Report OC Success OC[127.0.0.1:" + std::to_string(peer_.port()) +
                            "] Self[10.1.2.3:8080]"));
  // Unanswered probes count up; a second answer resets the count and
  // reports nothing.
  ASSERT_TRUE(tickUntil([&] { return timeOuts() == 1; }));
  const uint32_t later = nextProbe();
  reply(answer(later));
  ASSERT_TRUE(waitFor([&] { return timeOuts() == 0; }));
  EXPECT_EQ(2u, state());
  EXPECT_EQ(1u, changeCount());
}

TEST_F(OCConnTest, AnswerLongerThanItsDatagramIsIgnored) {
  start();
  const uint32_t seq = nextProbe();
  ASSERT_TRUE(tickUntil([&] { return timeOuts() == 1; }));
  reply(answer(seq, 0x0100));
  // A well-formed datagram after it shows the first was read and dropped.
  reply(str(hex("02 0007 00000001 0A0B")));
  ASSERT_TRUE(waitFor([&] { return receivedCount() > 0; }));
  EXPECT_EQ(1u, timeOuts());
  EXPECT_EQ(1u, state());
  EXPECT_EQ(0u, changeCount());
}

TEST_F(OCConnTest, ThreeTimeOutsAfterAnAnswerGiveThePathUp) {
  start();
  nextProbe();
  ASSERT_TRUE(tickUntil([&] { return timeOuts() == 2; }));
  uint32_t seq = nextProbe();
  while (!peer_.quiet()) seq = nextProbe();
  reply(answer(seq));
  ASSERT_TRUE(waitFor([&] { return changeCount() == 1; }));
  EXPECT_EQ(0u, timeOuts());
  ASSERT_TRUE(tickUntil([&] { return timeOuts() == 2; }));
  EXPECT_EQ(1u, changeCount());  // not yet given up
  EXPECT_EQ(2u, state());
  ASSERT_TRUE(tickUntil([&] { return changeCount() == 2; }));
  {
    std::lock_guard<std::mutex> lock(callback_.mutex);
    const StateChange& c = callback_.changes[1];
    EXPECT_EQ(0, c.result);
    EXPECT_EQ(uint32_t{INADDR_LOOPBACK}, c.ocIp);
    EXPECT_EQ(peer_.port(), c.ocPort);
    EXPECT_EQ(0u, c.selfIp);
    EXPECT_EQ(0, c.selfPort);
  }
  EXPECT_EQ(0u, state());
  EXPECT_EQ(1, lines_.count("OCTimeOut Limit[3]"));
  EXPECT_EQ(1, lines_.count("StopOCRecv"));
}

TEST_F(OCConnTest, RepeatedStartWhileProbingConnectsNothingNew) {
  start();
  nextProbe();
  start();
  EXPECT_EQ(1, lines_.count("StartOCRecv IP[127.0.0.1:" + std::to_string(peer_.port()) + "]"));
  EXPECT_EQ(1u, state());
  // The path still answers on the same socket.
  const uint16_t port = probePort_;
  ASSERT_TRUE(tickUntil([&] { return !peer_.quiet(); }));
  nextProbe();
  EXPECT_EQ(port, probePort_);
}

TEST_F(OCConnTest, OtherDatagramsReachTheOwnerWholeAndForeignOnesAreDropped) {
  start();
  nextProbe();
  const std::string stream = str(hex("02 0009 00000007 0A0B FFEE 03"));
  reply(str(hex("01 0009 00000007 0A0B FFEE 03")));  // not a 0x02 start
  reply(stream);
  ASSERT_TRUE(waitFor([&] { return receivedCount() > 0; }));
  std::lock_guard<std::mutex> lock(callback_.mutex);
  ASSERT_EQ(1u, callback_.received.size());
  EXPECT_EQ(stream, callback_.received[0]);
}

}  // namespace avgocconntest
