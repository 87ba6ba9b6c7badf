// The framed TCP socket against a loopback peer: whole packets both ways,
// the largest packet, the held send buffer, growth of the receive buffer
// and a bad head.
#include <gtest/gtest.h>

#include <thread>

#include "XPLogCapture.h"
#include "XPSocketTestSupport.h"
#include "avkit/XPlatform/xputil/xpcombinesocket.h"

namespace xpcombinetest {

using xpsockettest::Events;

// Packets of the test: a 4-byte big-endian total length, then the body. A
// head starting with 0xEE is one the length function rejects.
constexpr uint32_t kHead = 4;

// Answers 0 to reject a head and leaves the total unset then. Otherwise it answers 1 with the
// total, head included: the bytes 0, 0, 16, 1 give 4097. A total smaller than the head is passed
// on as it is, so the socket has to judge that itself.
int packetLen(const uint8_t* data, uint32_t length, uint32_t* outTotal) {
  if (length < kHead || data[0] == 0xEE) return 0;
  *outTotal = (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) | (uint32_t{data[2]} << 8) |
              data[3];
  return 1;
}

// The total counts the head, so it must be at least kHead: the four length bytes are written
// unconditionally. The body repeats every 23 letters, which does not divide the usual power-of-two
// buffer sizes, so a block that is lost or put in the wrong place shows up in a comparison.
std::string packet(uint32_t total, char fill = 'p') {
  std::string p(total, fill);
  for (uint32_t i = kHead; i < total; ++i) p[i] = static_cast<char>('a' + i % 23);
  p[0] = static_cast<char>(total >> 24);
  p[1] = static_cast<char>(total >> 16);
  p[2] = static_cast<char>(total >> 8);
  p[3] = static_cast<char>(total);
  return p;
}

// Keeps a copy of each packet along with the bytes still unread at that moment. The callbacks and
// the test may run on different threads, hence the mutex and the getters that answer copies.
class RecordingCombineSink : public CXPICombineTCPSocketSink {
 public:
  explicit RecordingCombineSink(Events* events) : events_(events) {}
  void OnRecvPacket(const uint8_t* data, uint32_t length, CXPICombineTCPSocket* s) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      packets_.emplace_back(reinterpret_cast<const char*>(data), length);
      waitingAfter_.push_back(s->GetRecvableLen());
    }
    // Noted only after the packet is stored, so a test woken by this event finds the packet in the
    // list.
    events_->add("packet");
  }
  void OnSendable(CXPICombineTCPSocket*) override { events_->add("sendable"); }
  void OnClose(CXPICombineTCPSocket*) override { events_->add("close"); }
  std::vector<std::string> packets() {
    std::lock_guard<std::mutex> lock(mutex_);
    return packets_;
  }
  std::vector<int> waitingAfter() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waitingAfter_;
  }

 private:
  Events* events_;
  std::mutex mutex_;
  std::vector<std::string> packets_;
  std::vector<int> waitingAfter_;
};

class CombineSocketTest : public xpsockettest::SocketTaskTest {
 protected:
  // Connects a new pair and hands our end to a new socket. Sink and packet info are set before
  // Attach, so they are in place for the first event. The first "sendable" is waited for and then
  // cleared, so a test counts only what it causes itself.
  CXPCombineTCPSocket* attached(uint32_t maxPacket = 4096) {
    pair_ = xpsockettest::connectedPair(listener_);
    auto* s = make<CXPCombineTCPSocket>(
        [] { return static_cast<CXPCombineTCPSocket*>(XPCreateCombineTCPSocket()); });
    onTask([&] {
      s->SetSink(&sink_);
      ASSERT_TRUE(s->SetPacketInfo(kHead, &packetLen, maxPacket));
      ASSERT_TRUE(s->Attach(pair_.ours));
    });
    EXPECT_TRUE(events_.waitFor("sendable"));
    events_.clear();
    return s;
  }
  // Sends on the task's thread and answers what Send took: the whole length, or 0 when the packet
  // was refused. The result is captured by reference, so onTask must not return before the lambda
  // has run.
  uint32_t send(CXPCombineTCPSocket* s, const std::string& p) {
    uint32_t taken = 0;
    onTask([&] {
      taken = s->Send(reinterpret_cast<const uint8_t*>(p.data()), static_cast<uint32_t>(p.size()));
    });
    return taken;
  }
  ~CombineSocketTest() override {
    // Only the peer's end is closed here. A test that closes it earlier sets it to -1, so the same
    // descriptor number is not closed twice.
    if (pair_.peer >= 0) ::close(pair_.peer);
  }

  Events events_;
  RecordingCombineSink sink_{&events_};
  xpsockettest::Listener listener_;
  xpsockettest::ConnectedPair pair_;
};

// The head may be as long as the maximum packet but not longer: 4096 of 4096 passes and 4097 does
// not. A head length of 0 and a null function are refused as well.
TEST_F(CombineSocketTest, SetPacketInfoRefusesAMissingFunctionAndBadHeadLengths) {
  struct Case {
    uint32_t head;
    XPGetPacketLenFunc fn;
    uint32_t max;
    bool ok;
  } cases[] = {
      {0, &packetLen, 4096, false},
      {8, nullptr, 4096, false},
      {4097, &packetLen, 4096, false},
      {4096, &packetLen, 4096, true},
      {4, &packetLen, 4096, true},
  };
  for (const Case& c : cases) {
    CXPCombineTCPSocket s;
    EXPECT_EQ(s.SetPacketInfo(c.head, c.fn, c.max), c.ok) << c.head << " " << c.max;
  }
}

TEST_F(CombineSocketTest, TheLargestPacketPassesBothWays) {
  CXPCombineTCPSocket* s = attached();
  const std::string out = packet(0xFFFFF);
  std::string got;
  // The peer must read while the packet is being sent, because a megabyte does not fit the usual
  // system buffers. `got` belongs to the reader until the join.
  std::thread reader([&] { xpsockettest::readExact(pair_.peer, out.size(), &got); });
  EXPECT_EQ(send(s, out), 0xFFFFFu);
  reader.join();
  EXPECT_TRUE(got == out);

  const std::string in = packet(0xFFFFF, 'q');
  std::thread writer([&] { xpsockettest::sendAll(pair_.peer, in); });
  ASSERT_TRUE(events_.waitFor("packet"));
  writer.join();
  const auto packets = sink_.packets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_TRUE(packets[0] == in);
  uint32_t grown = 0;
  onTask([&] { grown = s->MaxRecvPacketSize(); });
  // The buffer began at 4096 and grew to the packet's total plus 128 bytes, here 1048703.
  EXPECT_EQ(grown, 0xFFFFFu + 128);
}

TEST_F(CombineSocketTest, APacketOfAMebibyteIsRefusedBothWays) {
  xptest::LogCapture log;
  CXPCombineTCPSocket* s = attached();
  // The limit itself is already too long: 1048576 is refused, while the 1048575 bytes of the test
  // above pass.
  EXPECT_EQ(send(s, packet(0x100000)), 0u);
  EXPECT_TRUE(log.has("Send ulen[1048576] > MAX_PACKET_LEN[1048576]"));
  // A packet whose length disagrees with its head is not taken either.
  EXPECT_EQ(send(s, packet(16).substr(0, 12)), 0u);
  EXPECT_TRUE(log.has("Send ulen[12] ,but len is error,why ???????????"));
  // Neither refused packet put a byte on the wire.
  EXPECT_FALSE(xpsockettest::waitReadable(pair_.peer, 0));

  // Sixty-four bytes are enough, since the head alone announces the length. The stream is closed
  // without waiting for the body.
  ASSERT_TRUE(xpsockettest::sendAll(pair_.peer, packet(0x100000).substr(0, 64)));
  ASSERT_TRUE(events_.waitFor("close"));
  EXPECT_TRUE(log.has("m_pgetpklenfun m_uRecvPacketTotalLen[1048576] > MAX_PACKET_LEN[1048576]"));
  EXPECT_TRUE(sink_.packets().empty());
  EXPECT_TRUE(xpsockettest::endsWithin(pair_.peer));
}

TEST_F(CombineSocketTest, ASecondPacketWaitsUntilTheHeldOneHasGone) {
  // Has to come before attached(), which makes the connection. With small buffers at both ends,
  // most of the first packet stays held in the socket.
  listener_.setRecvBuf(4096);
  // A packet within the maximum leaves the system send buffer as small as
  // it is set here.
  CXPCombineTCPSocket* s = attached(1000000);
  onTask([&] { s->SetSendBufSize(4096); });
  // Far more than the system takes while the peer does not read.
  const std::string first = packet(500000);
  const std::string second = packet(64, 's');
  // Send takes the whole packet even though the system cannot, and the socket keeps the rest.
  // Until that rest has gone, further packets are answered with 0 and have to be offered again
  // after "sendable".
  EXPECT_EQ(send(s, first), first.size());
  EXPECT_EQ(send(s, second), 0u);
  passes();
  EXPECT_EQ(events_.count("sendable"), 0);
  EXPECT_EQ(send(s, second), 0u);

  std::string got;
  ASSERT_TRUE(xpsockettest::readExact(pair_.peer, first.size(), &got));
  EXPECT_TRUE(got == first);
  ASSERT_TRUE(events_.waitFor("sendable"));
  EXPECT_EQ(send(s, second), second.size());
  ASSERT_TRUE(xpsockettest::readExact(pair_.peer, second.size(), &got));
  EXPECT_EQ(got, second);
}

// The maximum given to SetPacketInfo is the buffer's starting size, not a limit on what may
// arrive. A total of 4097 makes the buffer 4097 + 128 = 4225 bytes.
TEST_F(CombineSocketTest, AHeadOneByteOverTheMaximumGrowsTheBufferAndArrives) {
  xptest::LogCapture log;
  CXPCombineTCPSocket* s = attached(4096);
  const std::string in = packet(4097);
  ASSERT_TRUE(xpsockettest::sendAll(pair_.peer, in));
  ASSERT_TRUE(events_.waitFor("packet"));
  const auto packets = sink_.packets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_TRUE(packets[0] == in);
  uint32_t grown = 0;
  onTask([&] { grown = s->MaxRecvPacketSize(); });
  EXPECT_EQ(grown, 4097u + 128);
  EXPECT_TRUE(log.has("Reset m_uMaxRecvPacketSize[4096->4225]"));
}

TEST_F(CombineSocketTest, APacketSplitOverManyReadsArrivesOnceAndWhole) {
  attached();
  const std::string in = packet(40);
  // Offsets at which the packet is cut. The first three fall inside the head, 4 is exactly its
  // end, and 39 leaves one byte missing. The pass after each piece gives the task a chance to read
  // it before the next is sent.
  const size_t cuts[] = {1, 2, 3, 4, 9, 17, 39};
  size_t from = 0;
  for (size_t cut : cuts) {
    ASSERT_TRUE(xpsockettest::sendAll(pair_.peer, in.substr(from, cut - from)));
    from = cut;
    passes(1);
  }
  passes();
  EXPECT_TRUE(sink_.packets().empty());
  ASSERT_TRUE(xpsockettest::sendAll(pair_.peer, in.substr(from)));
  ASSERT_TRUE(events_.waitFor("packet"));
  // Further passes, so that a second delivery of the same packet would be seen.
  passes();
  const auto packets = sink_.packets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0], in);
}

TEST_F(CombineSocketTest, TwoPacketsInOneBurstArriveOnePerReadableEvent) {
  attached();
  const std::string a = packet(30, 'a');
  // A packet that is nothing but its head is valid and arrives like the others.
  const std::string b = packet(kHead, 'b');
  const std::string c = packet(50, 'c');
  ASSERT_TRUE(xpsockettest::sendAll(pair_.peer, a + b + c));
  ASSERT_TRUE(events_.waitFor("packet", 3));
  EXPECT_EQ(sink_.packets(), (std::vector<std::string>{a, b, c}));
  // Each was handed over while the rest of the burst still waited.
  const auto waiting = sink_.waitingAfter();
  ASSERT_EQ(waiting.size(), 3u);
  // The socket reads no further than the packet it delivers. Of the 84 bytes, 54 are left after
  // the first packet, 50 after the second and none after the third.
  EXPECT_EQ(waiting[0], static_cast<int>(b.size() + c.size()));
  EXPECT_EQ(waiting[1], static_cast<int>(c.size()));
  EXPECT_EQ(waiting[2], 0);
}

TEST_F(CombineSocketTest, AHeadTheLengthFunctionRejectsClosesTheStream) {
  // The first head is turned down by packetLen itself. The second gets through it with a total of
  // 3, which the socket must refuse because the head alone has 4 bytes.
  struct Case {
    std::string head;
    const char* why;
  } cases[] = {
      {xpsockettest::bytes({0xEE, 0, 0, 8}), "rejected"},
      {xpsockettest::bytes({0, 0, 0, 3}), "shorter than its head"},
  };
  for (const Case& c : cases) {
    xptest::LogCapture log;
    attached();
    ASSERT_TRUE(xpsockettest::sendAll(pair_.peer, c.head + "tail"));
    ASSERT_TRUE(events_.waitFor("close")) << c.why;
    EXPECT_TRUE(sink_.packets().empty()) << c.why;
    EXPECT_TRUE(xpsockettest::endsWithin(pair_.peer)) << c.why;
    EXPECT_EQ(log.all().empty(), false);
    ::close(pair_.peer);
    pair_.peer = -1;
    // Each round attaches a new pair, and a "close" left over from the last round would end the
    // next wait too early.
    events_.clear();
  }
}

TEST_F(CombineSocketTest, APeerCloseIsReportedAsClose) {
  attached();
  ::close(pair_.peer);
  pair_.peer = -1;
  ASSERT_TRUE(events_.waitFor("close"));
  // Gives a repeated report the chance to appear before the count is checked.
  passes();
  EXPECT_EQ(events_.count("close"), 1);
}

}  // namespace xpcombinetest
