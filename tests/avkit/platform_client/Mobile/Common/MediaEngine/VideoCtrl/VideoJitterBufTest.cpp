/*
 * Feeds hand-built packets to a CVideoJitterBuf and checks which frames come out, in what order,
 * and what stays pending. A packet goes through InputPacket, may wait in a package or capture-time
 * group, and leaves as a queued record through QueryFrameForDec. The expected 1 marks a packet
 * that completes a frame and 0 one that does not. Most tests therefore begin with a key frame,
 * because other packets are refused until one has been taken. Time comes from a manual clock, so
 * the stream takeover limits are exact.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoJitterBuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/RecvPacketTestSupport.h"

namespace videojitterbuf_test {

using recvpacket_test::Bytes;
using recvpacket_test::frameBytes;
using recvpacket_test::group;
using recvpacket_test::Header;
using recvpacket_test::packet;
using recvpacket_test::spans;
using videopacket_test::LogCapture;

class VideoJitterBufTest : public ::testing::Test {
 protected:
  // The size is narrowed to int32_t, which the small vectors built here fit easily. The result is
  // handed back unchanged so that tests can tell a completing packet (1) from a waiting or refused
  // one (0).
  int input(Bytes p) { return buf_.InputPacket(p.data(), static_cast<int32_t>(p.size())); }
  // A one-packet frame whose payload is the plain extension and `frame`.
  static Bytes single(Header h, const Bytes& frame) {
    // The three extension bytes 0, 0, 1 come before the frame bytes. N, M and index are forced
    // below to 1, 0 and 0, so the packet completes its frame alone whatever the caller's header
    // held.
    Bytes payload = {0, 0, 1};
    payload.insert(payload.end(), frame.begin(), frame.end());
    h.n = 1;
    h.m = 0;
    h.index = 0;
    return packet(h, payload);
  }
  // Stream, time, block code and packet counts keep Header's defaults. Tests that need other
  // values change the returned copy.
  static Header header(uint8_t type, uint8_t frame, uint8_t gop) {
    Header h;
    h.type = type;
    h.frame = frame;
    h.gop = gop;
    return h;
  }
  // The frame bytes of a queued record.
  static Bytes bytesOf(const tagRecvVideoFrame& r) {
    // Just the first nLength bytes are the frame, so the record must hold at least that many.
    return Bytes(r.frame.begin(), r.frame.begin() + r.nLength);
  }

  // Declaration order matters: scoped_ is built from clock_, and buf_ comes last. The buffer is
  // thus constructed and destroyed while the manual clock is in place.
  std::shared_ptr<plat::ManualClock> clock_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped_{clock_};
  CVideoJitterBuf buf_{true};
};

// The refused predicted frame leaves no package and is not remembered as handed on: the same frame
// index and GOP are accepted once the key frame has come.
TEST_F(VideoJitterBufTest, NothingPassesUntilAKeyFramePacket) {
  EXPECT_EQ(input(single(header(1, 1, 1), {1, 2})), 0);
  EXPECT_EQ(buf_.PackageCount(), 0);
  EXPECT_EQ(buf_.QueryFrameForDec(), nullptr);
  EXPECT_EQ(input(single(header(0, 0, 1), {3, 4})), 1);
  EXPECT_EQ(input(single(header(1, 1, 1), {5, 6})), 1);
  auto a = buf_.QueryFrameForDec();
  auto b = buf_.QueryFrameForDec();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(bytesOf(*a), (Bytes{3, 4}));
  EXPECT_EQ(bytesOf(*b), (Bytes{5, 6}));
  EXPECT_EQ(buf_.QueryFrameForDec(), nullptr);
  EXPECT_EQ(buf_.FrameCount(), 0);
}

// The refused key frame at 499 ms must not restart the wait, or the next one at exactly 500 ms
// would fail too. The final count of 2 is one key frame from each stream.
TEST_F(VideoJitterBufTest, AnotherStreamTakesOverOnlyWithAKeyFrame500MsAfterTheLastOne) {
  Header main = header(0, 0, 1);
  EXPECT_EQ(input(single(main, {1})), 1);
  Header sub = header(1, 1, 1);
  sub.stream = 7;
  EXPECT_EQ(input(single(sub, {2})), 0);
  sub.type = 0;
  sub.frame = 0;
  sub.gop = 9;
  clock_->advance(plat::millis(499));
  EXPECT_EQ(input(single(sub, {3})), 0);
  clock_->advance(plat::millis(1));
  EXPECT_EQ(input(single(sub, {4})), 1);
  // The main stream is shut out now.
  main.type = 1;
  main.frame = 1;
  EXPECT_EQ(input(single(main, {5})), 0);
  EXPECT_EQ(buf_.FrameCount(), 2);
}

// The other stream tries 800 ms after the first key frame but 400 ms after the second. It would
// get in if the wait still ran from the first.
TEST_F(VideoJitterBufTest, AKeyFramePacketOfTheCurrentStreamKeepsItsGateOpen) {
  Header main = header(0, 0, 1);
  EXPECT_EQ(input(single(main, {1})), 1);
  clock_->advance(plat::millis(400));
  main.gop = 2;
  EXPECT_EQ(input(single(main, {2})), 1);
  clock_->advance(plat::millis(400));
  Header sub = header(0, 0, 5);
  sub.stream = 7;
  // 400 ms since the main stream's latest key-frame packet.
  EXPECT_EQ(input(single(sub, {3})), 0);
}

TEST_F(VideoJitterBufTest, PacketsOfOneFrameInAnyOrderGiveOneFrameAndLaterOnesAreDropped) {
  input(single(header(0, 0, 1), {9}));
  buf_.QueryFrameForDec();
  // Three spans of 16 bytes make 48: 3 extension bytes, 40 frame bytes and 5 zeros of padding. The
  // frame length is not carried, so the frame comes out as 45 bytes, as expected below.
  const std::vector<Bytes> data = spans({0, 0, 1}, frameBytes(40, 1), 3, 16);
  const std::vector<Bytes> packets = group(header(1, 1, 1), data, 1);
  // Data packet 2, the parity packet and data packet 0 are three packets for N = 3, enough to
  // rebuild data packet 1 before it arrives.
  EXPECT_EQ(input(packets[2]), 0);
  EXPECT_EQ(input(packets[3]), 0);
  EXPECT_EQ(input(packets[0]), 1);
  EXPECT_EQ(buf_.PackageCount(), 0);
  // The late data packet is of a frame already handed on.
  EXPECT_EQ(input(packets[1]), 0);
  EXPECT_EQ(buf_.PackageCount(), 0);
  EXPECT_EQ(buf_.FrameCount(), 1);
  auto f = buf_.QueryFrameForDec();
  ASSERT_TRUE(f);
  Bytes expected = frameBytes(40, 1);
  expected.resize(45, 0);
  EXPECT_EQ(bytesOf(*f), expected);
}

// Frame 1 starts first but frame 2 gets its second packet first, so frame 2 leaves the queue
// first. The buffer does not sort by frame index.
TEST_F(VideoJitterBufTest, FramesCompletingOutOfOrderAreQueuedInCompletionOrder) {
  input(single(header(0, 0, 1), {9}));
  buf_.QueryFrameForDec();
  const auto f1 = group(header(1, 1, 1), spans({0, 0, 1}, frameBytes(20, 1), 2, 12), 0);
  const auto f2 = group(header(1, 2, 1), spans({1, 0, 1}, frameBytes(20, 2), 2, 12), 0);
  input(f1[0]);
  input(f2[0]);
  input(f2[1]);
  input(f1[1]);
  auto a = buf_.QueryFrameForDec();
  auto b = buf_.QueryFrameForDec();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->nFrameIndex, 2);
  EXPECT_EQ(b->nFrameIndex, 1);
}

// Frame 1 of GOP 8 arrives before that GOP's frame 0 and must survive the clearing. The count goes
// from 3 to 2: both packages of GOP 7 go, one of GOP 8 stays and the new frame 0 adds one.
TEST_F(VideoJitterBufTest, AFrameIndexZeroPacketOfANewGopDeletesOlderGopPackages) {
  LogCapture log;
  LogWriter::GetInstance()->SetLogLevel(5);
  input(single(header(0, 0, 7), {1}));
  // Two frames of GOP 7 and one of GOP 8 pending.
  const auto g7a = group(header(1, 1, 7), spans({0, 0, 1}, frameBytes(20, 1), 2, 12), 0);
  const auto g7b = group(header(1, 2, 7), spans({1, 0, 1}, frameBytes(20, 2), 2, 12), 0);
  const auto g8 = group(header(1, 1, 8), spans({0, 0, 1}, frameBytes(20, 3), 2, 12), 0);
  input(g7a[0]);
  input(g7b[0]);
  input(g8[0]);
  EXPECT_EQ(buf_.PackageCount(), 3);
  // Frame 0 of GOP 8, in two packets: its first packet clears GOP 7.
  const auto key8 = group(header(0, 0, 8), spans({0, 0, 1}, frameBytes(20, 4), 2, 12), 0);
  input(key8[0]);
  EXPECT_EQ(buf_.PackageCount(), 2);
  EXPECT_TRUE(log.contains("clear [gop][count][frameindex][7][3][1] totalpkg:2 realrecv:1 feccount:0 GOP:[7][8]"));
  EXPECT_TRUE(log.contains("debug clear [gop][count][frameindex][8]"));
  // The packages kept complete as their packets come.
  EXPECT_EQ(input(g8[1]), 1);
  EXPECT_EQ(input(key8[1]), 1);
  EXPECT_EQ(buf_.PackageCount(), 0);
}

// The parts arrive as 2, 0, 1 and are joined in that order, not by part index. Each part is a
// whole one-packet group, yet its package waits until three parts exist.
TEST_F(VideoJitterBufTest, AFrameInThreePartsIsQueuedOnceJoinedInCreationOrder) {
  input(single(header(0, 0, 1), {9}));
  buf_.QueryFrameForDec();
  // Block code 11: one extension block [4][1][parts][index] per packet.
  auto part = [](uint8_t index, const Bytes& frame) {
    // The three parts share one frame and GOP index, so the part index inside the block is what
    // tells them apart.
    Header h = header(1, 1, 1);
    h.code = 11;
    Bytes payload = {4, 1, 3, index, 0, 0, 1};
    payload.insert(payload.end(), frame.begin(), frame.end());
    return packet(h, payload);
  };
  EXPECT_EQ(input(part(2, {0x20, 0x21})), 0);
  EXPECT_EQ(input(part(0, {0x00, 0x01})), 0);
  EXPECT_EQ(buf_.PackageCount(), 2);
  EXPECT_EQ(input(part(1, {0x10, 0x11})), 1);
  auto f = buf_.QueryFrameForDec();
  ASSERT_TRUE(f);
  EXPECT_EQ(bytesOf(*f), (Bytes{0x20, 0x21, 0x00, 0x01, 0x10, 0x11}));
  EXPECT_EQ(f->nFrameIndex, 1);
  EXPECT_EQ(buf_.QueryFrameForDec(), nullptr);
  // The frame was handed on: a repeated part is dropped.
  EXPECT_EQ(input(part(1, {0x10, 0x11})), 0);
}

// Nothing is dropped while packets come in: the count reaches 100 and the overflow is handled by
// the query. Key frames are 0, 10 and so on up to 90, so frame 90 is returned and the nine frames
// after it go as well.
TEST_F(VideoJitterBufTest, AnOverflowingQueueKeepsOnlyTheNewestKeyFrame) {
  LogCapture log;
  for (int i = 0; i < 100; ++i) {
    const uint8_t type = i % 10 == 0 ? 0 : 1;
    // Ten frames to a GOP: i = 90 gives GOP 10 and frame index 0, and i = 99 gives GOP 10 and
    // frame index 9.
    const uint8_t gop = static_cast<uint8_t>(1 + i / 10);
    input(single(header(type, static_cast<uint8_t>(i % 10), gop), {static_cast<uint8_t>(i)}));
  }
  EXPECT_EQ(buf_.FrameCount(), 100);
  auto f = buf_.QueryFrameForDec();
  ASSERT_TRUE(f);
  EXPECT_EQ(bytesOf(*f), (Bytes{90}));
  EXPECT_TRUE(log.contains("ERROR!!! recv frame buf overflow. m_nlstFrameCount = 100"));
  EXPECT_EQ(buf_.FrameCount(), 0);
  EXPECT_EQ(buf_.QueryFrameForDec(), nullptr);
}

TEST_F(VideoJitterBufTest, AnOverflowWithoutKeyFramesReturnsNothing) {
  // This key frame opens the gate and is taken out again, so the 100 frames queued next contain no
  // key frame to fall back on.
  input(single(header(0, 0, 1), {0}));
  buf_.QueryFrameForDec();
  for (int i = 1; i <= 100; ++i) {
    input(single(header(1, static_cast<uint8_t>(i), 1), {static_cast<uint8_t>(i)}));
  }
  EXPECT_EQ(buf_.QueryFrameForDec(), nullptr);
  EXPECT_EQ(buf_.FrameCount(), 0);
}

// Packets grouped by capture time: block code 11, block [4][2][0][0].
Bytes byTime(uint32_t time, uint8_t frame, const Bytes& bytes) {
  Header h;
  h.time = time;
  h.type = frame == 0 ? 0 : 1;
  h.frame = frame;
  h.code = 11;
  Bytes payload = {4, 2, 0, 0, 0, 0, 1};
  payload.insert(payload.end(), bytes.begin(), bytes.end());
  return packet(h, payload);
}

// Completing the frame returns 1 although it is held and the queue is still empty. A caller cannot
// take the 1 as proof that a query will give a frame.
TEST_F(VideoJitterBufTest, ACaptureTimeFrameIsHeldUntilAnotherFrameOfItsGopArrives) {
  EXPECT_EQ(input(byTime(1000, 0, {1, 2})), 1);
  EXPECT_TRUE(buf_.HasHeldFrame());
  EXPECT_EQ(buf_.FrameCount(), 0);
  // The same capture time again: already handed on, nothing new.
  EXPECT_EQ(input(byTime(1000, 0, {1, 2})), 0);
  EXPECT_EQ(buf_.TimeGroupCount(), 0u);
  // A packet of frame 1 of the same GOP releases the held frame to the
  // queue ahead of its own frame.
  EXPECT_EQ(input(single(header(1, 1, 1), {3})), 1);
  EXPECT_FALSE(buf_.HasHeldFrame());
  EXPECT_EQ(buf_.FrameCount(), 2);
  auto f = buf_.QueryFrameForDec();
  ASSERT_TRUE(f);
  EXPECT_EQ(bytesOf(*f), (Bytes{1, 2}));
  EXPECT_EQ(f->bMerged, 1);
  auto g = buf_.QueryFrameForDec();
  ASSERT_TRUE(g);
  EXPECT_EQ(bytesOf(*g), (Bytes{3}));
  EXPECT_EQ(g->bMerged, 0);
}

TEST_F(VideoJitterBufTest, APacketOfAnotherCaptureTimeDiscardsTheGroup) {
  // Opens the gate, since the capture-time packets below are of a predicted frame.
  input(single(header(0, 0, 1), {9}));
  Header h;
  h.time = 5000;
  h.type = 1;
  h.frame = 1;
  h.code = 11;
  h.n = 2;
  Bytes payload = {4, 2, 0, 0, 0, 0, 1, 7};
  EXPECT_EQ(input(packet(h, payload)), 0);
  EXPECT_EQ(buf_.TimeGroupCount(), 1u);
  // Packet 1 of the same frame, at another capture time: had the group
  // of time 5000 stayed, this would complete its package.
  h.time = 5040;
  h.index = 1;
  EXPECT_EQ(input(packet(h, payload)), 0);
  EXPECT_EQ(buf_.TimeGroupCount(), 1u);
  EXPECT_FALSE(buf_.HasHeldFrame());
  // The new group completes with its own packet 0.
  h.index = 0;
  EXPECT_EQ(input(packet(h, payload)), 1);
  EXPECT_TRUE(buf_.HasHeldFrame());
  EXPECT_EQ(buf_.TimeGroupCount(), 0u);
}

// Malformed packets: none may read or write outside its bytes, and the
// buffer still takes the next good frame. Each packet is copied into a
// buffer of exactly its length, so that the sanitizers see any overrun.
struct Malformed {
  const char* name;
  Bytes bytes;
};

std::vector<Malformed> malformedCases() {
  std::vector<Malformed> cases;
  // Lengths 0 to 11 all end before the 12-byte header is complete.
  for (int n = 0; n < 12; ++n) {
    Bytes b(static_cast<size_t>(n), 0);
    cases.push_back({"short", b});
  }
  Header h;
  for (int code = 11; code <= 20; ++code) {
    h.code = static_cast<uint8_t>(code);
    // The block really holds 4 bytes, so 0 and 3 announce too few, 4 is right and 200 runs past
    // the packet's end.
    for (uint8_t len : {0, 3, 4, 200}) {
      cases.push_back({"block length", packet(h, {len, 1, 2, 0, 0, 0, 1, 5})});
      cases.push_back({"time block length", packet(h, {len, 2, 2, 0, 0, 0, 1, 5})});
    }
    // Blocks announced beyond the bytes that follow.
    cases.push_back({"blocks missing", packet(h, {4, 1, 1, 0})});
    cases.push_back({"time block only", packet(h, {4, 2, 0, 0})});
  }
  h.code = 0;
  // With the option block on, the fourth payload byte is the block's length, here far more than
  // the one byte that follows. With it off, the same byte is plain frame data.
  for (uint8_t x : {21, 40, 255}) cases.push_back({"option length", packet(h, {0, 0, 1, x, 2})});
  cases.push_back({"short packet 0", packet(h, {0, 0})});
  cases.push_back({"no payload", packet(h, {})});
  h.n = 0;
  cases.push_back({"N of 0", packet(h, {0, 0, 1, 1})});
  // N = 255 puts data at indexes 0 to 254, so 254 is the last data packet and 255 would be the
  // first parity packet.
  h.n = 255;
  h.m = 255;
  h.index = 254;
  cases.push_back({"N and M of 255", packet(h, {0, 0, 1, 1})});
  h.index = 255;
  cases.push_back({"index 255", packet(h, {0, 0, 1, 1})});
  h.n = 2;
  h.m = 0;
  h.index = 1;
  cases.push_back({"tail item", packet(h, {0, 0, 1, 6, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF})});
  return cases;
}

TEST_F(VideoJitterBufTest, MalformedPacketsAreDroppedAndTheNextGoodFrameIsTaken) {
  // Not reset between the two passes: 121 cases in each bring it to 243, so every good frame has a
  // GOP index of its own.
  uint8_t gop = 1;
  for (bool options : {false, true}) {
    CVideoJitterBuf buf(true);
    if (options) buf.SetOptionBlock();
    for (const Malformed& c : malformedCases()) {
      auto bytes = std::make_unique<uint8_t[]>(std::max<size_t>(c.bytes.size(), 1));
      std::copy(c.bytes.begin(), c.bytes.end(), bytes.get());
      buf.InputPacket(c.bytes.empty() ? nullptr : bytes.get(), static_cast<int32_t>(c.bytes.size()));
      // Each case then a good key frame of a new GOP.
      Bytes good = single(header(0, 0, ++gop), {0xC0, 0xC1});
      // Offset 15 is the 12-byte header plus the 3-byte extension. The zero is an empty option
      // block; without it the frame's first byte, 0xC0, would stand where the block length is
      // expected.
      if (options) good.insert(good.begin() + 15, 0);
      const int32_t size = static_cast<int32_t>(good.size());
      EXPECT_EQ(buf.InputPacket(good.data(), size), 1) << c.name;
      // A malformed case may itself yield a frame, so the queue is drained and the last frame out,
      // which was put in last, is compared.
      std::unique_ptr<tagRecvVideoFrame> last;
      while (auto f = buf.QueryFrameForDec()) last = std::move(f);
      ASSERT_TRUE(last) << c.name;
      EXPECT_EQ(bytesOf(*last), (Bytes{0xC0, 0xC1})) << c.name;
      if (gop == 255) gop = 1;
    }
  }
}

}  // namespace videojitterbuf_test
