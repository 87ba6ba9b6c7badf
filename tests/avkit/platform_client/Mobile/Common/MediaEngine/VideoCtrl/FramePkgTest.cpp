/*
 * Feeds hand-built video packets to CFramePkg and checks how it turns them back into one frame. A
 * test builds the packets, constructs a package with the same frame index, GOP and packet length,
 * and writes packets until the returned state moves from kFilling to kComplete or kFailed. On
 * completion WriteData fills the tagRecvVideoFrame it was given; a package split into parts is
 * read through GetPartData instead. The cases cover arrival order, parity rebuilding, rejected
 * packets, and the extension and trailer bytes around the frame data.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/FramePkg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/RecvPacketTestSupport.h"

namespace framepkg_test {

using recvpacket_test::Bytes;
using recvpacket_test::frameBytes;
using recvpacket_test::group;
using recvpacket_test::Header;
using recvpacket_test::packet;
using recvpacket_test::spans;
using videopacket_test::LogCapture;

// Construct this before the writes whose messages a test looks for, since contains() is checked
// against text captured at the level set here.
struct Logged : LogCapture {
  Logged() { LogWriter::GetInstance()->SetLogLevel(5); }
};

// The record may be null when a test needs only the returned state.
int write(CFramePkg& pkg, const Bytes& p, tagRecvVideoFrame* record) {
  return pkg.WriteData(p.data(), static_cast<int32_t>(p.size()), record);
}

// Only the first nLength bytes of the buffer belong to the frame. A negative length is clamped to
// 0, so the range cannot run backwards.
Bytes frameOf(const tagRecvVideoFrame& r) {
  return Bytes(r.frame.begin(), r.frame.begin() + std::max(r.nLength, 0));
}

TEST(FramePkgTest, AOnePacketFrameWithoutParityIsCompleteOnItsFirstPacket) {
  // Header: time 0x11223344 (little-endian), stream 2, type 0, packet 0 of
  // N = 1, M = 0, block code 0, frame 0, GOP 7; payload: reference index 9,
  // rotation 1, wire codec id 2, then the frame "ABC".
  const Bytes p = {0x44, 0x33, 0x22, 0x11, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07,
                   0x09, 0x01, 0x02, 'A', 'B', 'C'};
  // The packet length counts the header: 12 header bytes and 6 payload bytes make 18. Three of the
  // payload bytes are the extension, which leaves "ABC".
  CFramePkg pkg(0, 7, static_cast<int32_t>(p.size()), 1, 0, 0, true, false);
  tagRecvVideoFrame r;
  EXPECT_EQ(write(pkg, p, &r), CFramePkg::kComplete);
  EXPECT_EQ(frameOf(r), (Bytes{'A', 'B', 'C'}));
  EXPECT_EQ(r.nRefFrameIndex, 9);
  EXPECT_EQ(r.nRotation, 1);
  EXPECT_EQ(r.nCodecType, 4);
  EXPECT_EQ(r.nGopIndex, 7);
  EXPECT_EQ(r.nFrameType, 0);
  EXPECT_EQ(r.nFrameIndex, 0);
  EXPECT_EQ(r.uCaptureTime, 0x11223344u);
  EXPECT_EQ(r.nOptionLen, 0);
  EXPECT_EQ(r.nQuality, 0);
}

// Ids 1 to 5 have their own entries. The values tried outside that range (0, 6 and 255) read as
// type 2, the same type that wire id 4 gives.
TEST(FramePkgTest, WireCodecIdsMapToCodecTypes) {
  const std::pair<uint8_t, int32_t> cases[] = {{1, 3}, {2, 4}, {3, 5}, {4, 2}, {5, 6}, {0, 2},
                                               {6, 2}, {255, 2}};
  for (const auto& [wire, type] : cases) EXPECT_EQ(CodecTypeOfWireId(wire), type) << int(wire);
}

// A frame of three data packets and `m` parity packets (span 20), with
// the package of that frame (index 4, GOP 2, type 1, 32-byte packets).
struct Group3 {
  explicit Group3(int m) {
    // The 50 frame bytes and the 3 extension bytes make 53, which spans() pads to 60 for three
    // spans of 20. With the 12-byte header each packet is 32 bytes long.
    frame = frameBytes(50, 3);
    data = spans({0, 0, 1}, frame, 3, 20);
    Header h;
    h.frame = 4;
    h.gop = 2;
    h.type = 1;
    packets = group(h, data, m);
  }
  // Padding stays in the result: the packets do not say where the frame ends, so the expected
  // frame is 60 - 3 = 57 bytes, the last 7 of them zero.
  Bytes expected() const {
    Bytes all;
    for (const Bytes& d : data) all.insert(all.end(), d.begin(), d.end());
    return Bytes(all.begin() + 3, all.end());
  }
  // Writes packet k of the group into the package.
  int put(int k) { return write(pkg, packets[static_cast<size_t>(k)], &r); }
  Bytes frame;
  std::vector<Bytes> data;
  std::vector<Bytes> packets;
  // Frame index and packet length must match the headers built above: a foreign index fails the
  // package, and a packet of another length is dropped or restarts it.
  CFramePkg pkg{4, 2, 32, 1, 0, 1, true, false};
  tagRecvVideoFrame r;
};

TEST(FramePkgTest, PacketsInAnyOrderCompleteTheFrameOnceNAreStored) {
  // The fourth entry of each order is not written, because the third packet already completes the
  // frame. The first order needs no parity; the others leave out data packet 0, 1 and 0, which
  // parity packet 3 has to restore.
  const int orders[][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 3, 0, 1}, {1, 3, 2, 0}};
  for (const auto& order : orders) {
    Group3 g(1);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(g.put(order[i]), CFramePkg::kFilling);
    EXPECT_EQ(g.put(order[2]), CFramePkg::kComplete);
    EXPECT_EQ(frameOf(g.r), g.expected()) << order[0] << order[1] << order[2];
    EXPECT_EQ(g.r.nFrameIndex, 4);
    EXPECT_EQ(g.r.nGopIndex, 2);
    EXPECT_EQ(g.r.nFrameType, 1);
  }
}

TEST(FramePkgTest, OneParityPacketRebuildsOneLostDataPacketAndWaitsWithTwoLost) {
  Logged log;
  {
    Group3 g(1);
    g.put(0);
    g.put(3);
    EXPECT_EQ(g.put(2), CFramePkg::kComplete);
    EXPECT_TRUE(log.contains(" recovery 1 pkg data"));
    EXPECT_EQ(frameOf(g.r), g.expected());
    // Three spans of 20 bytes: the rebuilt packet 1 is part of the stored data.
    EXPECT_EQ(g.pkg.StoredBytes(), 60);
  }
  {
    // Two data packets missing when N packets are stored (packet 0, the
    // parity packet and a stray packet of parity slot 1).
    Group3 g(1);
    Header h;
    h.frame = 4;
    h.gop = 2;
    h.n = 3;
    h.m = 1;
    // With N = 3, index 4 is parity slot 1, although M = 1 announces slot 0 only. The packet
    // counts toward N but gives the rebuild nothing to work with. Its 20 payload bytes keep the
    // packet at the expected 32.
    h.index = 4;
    g.put(0);
    g.put(3);
    EXPECT_EQ(write(g.pkg, packet(h, Bytes(20, 0x5A)), &g.r), CFramePkg::kFilling);
    EXPECT_TRUE(log.contains("pkgnum:3, lostcount:2 feccount"));
    EXPECT_FALSE(g.r.HasFrame());
    // Packet 1 then leaves one loss, which the parity rebuilds.
    EXPECT_EQ(g.put(1), CFramePkg::kComplete);
    EXPECT_EQ(frameOf(g.r), g.expected());
  }
}

TEST(FramePkgTest, ReedSolomonParityRebuildsUpToMLostDataPackets) {
  const Bytes frame = frameBytes(130, 9);
  // The stream is 3 + 130 = 133 bytes, padded to 6 x 24 = 144, so the expected frame is 141 bytes
  // long with its padding.
  const std::vector<Bytes> data = spans({5, 0, 1}, frame, 6, 24);
  Header h;
  h.frame = 3;
  h.gop = 5;
  h.type = 3;
  const std::vector<Bytes> packets = group(h, data, 3);
  Bytes expected;
  for (const Bytes& d : data) expected.insert(expected.end(), d.begin(), d.end());
  expected.erase(expected.begin(), expected.begin() + 3);
  // No entry loses more than M = 3 packets. Entries with packet 0 also lose the extension, so the
  // reference index 5 checked below must come out of the rebuilt bytes.
  const std::vector<std::vector<int>> losses = {{0}, {5}, {1, 4}, {0, 2, 3}, {3, 4, 5}, {0, 1, 2}};
  for (const auto& lost : losses) {
    CFramePkg pkg(3, 5, 36, 1, 0, 3, true, false);
    tagRecvVideoFrame r;
    int state = CFramePkg::kFilling;
    // Writing from the last index down puts the three parity packets first, so each case completes
    // with three parity and three data packets and rebuilds three. For {0} the packets written are
    // 8, 7, 6, 5, 4, 3, and packets 0, 1 and 2 are restored.
    for (int k = static_cast<int>(packets.size()) - 1; k >= 0; --k) {
      if (std::find(lost.begin(), lost.end(), k) != lost.end()) continue;
      state = write(pkg, packets[k], &r);
      if (state == CFramePkg::kComplete) break;
    }
    EXPECT_EQ(state, CFramePkg::kComplete) << lost.size();
    EXPECT_EQ(frameOf(r), expected) << lost.size() << " lost, first " << lost[0];
    EXPECT_EQ(r.nRefFrameIndex, 5);
  }
}

// Packet 0 and parity slot 0 make N = 2 stored packets, so the package tries to rebuild packet 1.
// The rebuild is refused at M = 128, and the package stays in kFilling rather than failing.
TEST(FramePkgTest, ParityCountsOf128AndMoreFail) {
  Logged log;
  Header h;
  h.n = 2;
  h.m = 128;
  CFramePkg pkg(0, 1, 32, 1, 0, 0, true, false);
  tagRecvVideoFrame r;
  h.index = 0;
  write(pkg, packet(h, Bytes(20, 1)), &r);
  h.index = 2;
  EXPECT_EQ(write(pkg, packet(h, Bytes(20, 2)), &r), CFramePkg::kFilling);
  EXPECT_TRUE(log.contains("RSFEC ERROR: m_nFecCount:128 >= _countof(puPackOutID):128"));
  EXPECT_FALSE(r.HasFrame());
}

TEST(FramePkgTest, AForeignFrameIndexOrAParityIndexBeyondItsSlotsFailsThePackage) {
  Logged log;
  {
    Header h;
    h.n = 2;
    // The package is for frame 5, so a packet of frame 6 is an error for the whole package and is
    // not just skipped.
    h.frame = 6;
    CFramePkg pkg(5, 1, 20, 1, 0, 0, true, false);
    EXPECT_EQ(write(pkg, packet(h, Bytes(8, 1)), nullptr), CFramePkg::kFailed);
    EXPECT_TRUE(log.contains("error frameIndex [6]"));
    EXPECT_TRUE(log.contains("error CurframeIndex[6]  LastFrameIndex[5]"));
    // A failed package takes nothing more.
    h.frame = 5;
    EXPECT_EQ(write(pkg, packet(h, Bytes(8, 1)), nullptr), CFramePkg::kFailed);
    EXPECT_EQ(pkg.ReceivedPackets(), 0);
  }
  {
    Header h;
    h.n = 3;
    h.m = 1;
    // A parity slot is the index less N. Slot 127 is accepted even though M is 1, and slot 128 is
    // the first to fail the package.
    h.index = 3 + 127;
    CFramePkg pkg(0, 1, 20, 1, 0, 0, true, false);
    EXPECT_EQ(write(pkg, packet(h, Bytes(8, 1)), nullptr), CFramePkg::kFilling);
    h.index = 3 + 128;
    EXPECT_EQ(write(pkg, packet(h, Bytes(8, 1)), nullptr), CFramePkg::kFailed);
  }
}

// A duplicate must not count toward N. If it did, packet 1 written three times would look like a
// full group of three.
TEST(FramePkgTest, ADuplicateIsLoggedAndChangesNothing) {
  Logged log;
  Group3 g(1);
  g.put(1);
  EXPECT_EQ(g.put(1), CFramePkg::kFilling);
  EXPECT_TRUE(log.contains("WriteData ADD same paccket"));
  EXPECT_EQ(g.pkg.ReceivedPackets(), 1);
  EXPECT_EQ(g.pkg.StoredBytes(), 20);
}

TEST(FramePkgTest, APacketOfAnotherLengthIsDroppedUnlessPacketZeroRestartsTheFrame) {
  Logged log;
  Header h;
  h.n = 2;
  h.m = 1;
  {
    // Data packet 1 is stored: packet 0 of another length is dropped.
    CFramePkg pkg(0, 1, 30, 1, 0, 0, true, false);
    h.index = 1;
    write(pkg, packet(h, Bytes(18, 1)), nullptr);
    h.index = 0;
    EXPECT_EQ(write(pkg, packet(h, Bytes(28, 1)), nullptr), CFramePkg::kFilling);
    EXPECT_TRUE(log.contains("Data Len 40  error SigPkglen:30"));
    EXPECT_TRUE(log.contains("error pkgLen[40]  SigPkglen[30]  nGopIndex1,nFrameIndex0,nPkgIndex0"));
    EXPECT_EQ(pkg.ReceivedPackets(), 1);
    EXPECT_EQ(pkg.PkgLen(), 30);
  }
  {
    // Only parity so far: packet 0 restarts the package with its length.
    CFramePkg pkg(0, 1, 30, 1, 0, 0, true, false);
    // With N = 2 this is parity slot 0, so no data packet fixes the length yet.
    h.index = 2;
    write(pkg, packet(h, Bytes(18, 1)), nullptr);
    h.index = 0;
    write(pkg, packet(h, Bytes(28, 1)), nullptr);
    EXPECT_EQ(pkg.PkgLen(), 40);
    EXPECT_EQ(pkg.ReceivedPackets(), 1);
    // The parity of the old length is discarded, and the one received packet is packet 0 itself.
    // Packet 1 is then enough to reach N = 2.
    EXPECT_EQ(pkg.ParityStored(), 0);
    h.index = 1;
    tagRecvVideoFrame r;
    EXPECT_EQ(write(pkg, packet(h, Bytes(28, 7)), &r), CFramePkg::kComplete);
    // Two spans of 28 bytes less the 3-byte extension.
    EXPECT_EQ(r.nLength, 56 - 3);
  }
}

// Reaching N with nothing to rebuild from ends the package: it goes on to assembly, finds no
// packet 0 to read the extension from, and fails without filling the record.
TEST(FramePkgTest, ALostPacketZeroThatCannotBeRebuiltFailsAtAssembly) {
  // N = 2 without parity: packet 1 and a stray parity-slot packet make N
  // stored packets, and there is nothing to rebuild packet 0 from.
  Header h;
  h.n = 2;
  CFramePkg pkg(0, 1, 20, 1, 0, 0, true, false);
  tagRecvVideoFrame r;
  h.index = 1;
  write(pkg, packet(h, Bytes(8, 1)), &r);
  h.index = 2;
  EXPECT_EQ(write(pkg, packet(h, Bytes(8, 1)), &r), CFramePkg::kFailed);
  EXPECT_FALSE(r.HasFrame());
}

TEST(FramePkgTest, ATrailerShortensTheFrameByTenAndFillsTheRecord) {
  // Option block of 12 bytes (the extension is 16): quality item 2 = 33,
  // then a filler item of 7 bytes.
  const Bytes extension = {1, 0, 1, 12, 2, 1, 33, 9, 7, 0, 0, 0, 0, 0, 0, 0};
  Bytes frame = frameBytes(30, 1);
  // Two mark bytes at each end enclose six data bytes. All ten are taken off the frame, 40 - 10 =
  // 30, and the six reach the record's trailer.
  const Bytes trailer = {0x22, 0x22, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0x44, 0x44};
  frame.insert(frame.end(), trailer.begin(), trailer.end());
  Bytes payload = extension;
  payload.insert(payload.end(), frame.begin(), frame.end());
  Header h;
  const Bytes p = packet(h, payload);
  // The last constructor argument selects the longer extension with an option length and options;
  // with false, packet 0 carries three extension bytes.
  CFramePkg pkg(0, 1, static_cast<int32_t>(p.size()), 1, 0, 0, true, true);
  tagRecvVideoFrame r;
  ASSERT_EQ(write(pkg, p, &r), CFramePkg::kComplete);
  EXPECT_EQ(r.nLength, 30);
  EXPECT_EQ(frameOf(r), frameBytes(30, 1));
  EXPECT_EQ(Bytes(r.trailer, r.trailer + 6), (Bytes{0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6}));
  EXPECT_EQ(r.nQuality, 33);
  EXPECT_EQ(r.nOptionLen, 12);
  EXPECT_EQ(Bytes(r.option, r.option + 12), Bytes(extension.begin() + 4, extension.end()));

  // The same bytes without the end mark stay whole.
  payload[payload.size() - 1] = 0x45;
  const Bytes q = packet(h, payload);
  CFramePkg other(0, 1, static_cast<int32_t>(q.size()), 1, 0, 0, true, true);
  tagRecvVideoFrame s;
  ASSERT_EQ(write(other, q, &s), CFramePkg::kComplete);
  EXPECT_EQ(s.nLength, 40);
  EXPECT_EQ(Bytes(s.trailer, s.trailer + 6), Bytes(6, 0));
}

TEST(FramePkgTest, OptionLengthsAbove20ReadAsNoOptions) {
  // The length byte 21 is over the limit, so no option bytes are skipped and the frame starts
  // right behind the four fixed bytes.
  const Bytes payload = {0, 0, 1, 21, 'x', 'y', 'z'};
  const Bytes p = packet(Header{}, payload);
  CFramePkg pkg(0, 1, static_cast<int32_t>(p.size()), 1, 0, 0, true, true);
  tagRecvVideoFrame r;
  ASSERT_EQ(write(pkg, p, &r), CFramePkg::kComplete);
  EXPECT_EQ(r.nOptionLen, 0);
  EXPECT_EQ(frameOf(r), (Bytes{'x', 'y', 'z'}));
}

TEST(FramePkgTest, APacketZeroShorterThanItsExtensionFailsThePackage) {
  // Option block announced with 10 bytes, but only 2 follow.
  const Bytes p = packet(Header{}, {0, 0, 1, 10, 2, 1});
  CFramePkg pkg(0, 1, static_cast<int32_t>(p.size()), 1, 0, 0, true, true);
  tagRecvVideoFrame r;
  EXPECT_EQ(write(pkg, p, &r), CFramePkg::kFailed);
  EXPECT_FALSE(r.HasFrame());
  // Two bytes cannot hold the three of the plain extension either.
  const Bytes q = packet(Header{}, {0, 0});
  CFramePkg plain(0, 1, static_cast<int32_t>(q.size()), 1, 0, 0, true, false);
  EXPECT_EQ(write(plain, q, &r), CFramePkg::kFailed);
}

TEST(FramePkgTest, APartLosesItsTailAndATailThatEatsThePartFailsIt) {
  // One part of two data packets (span 12), option block with a tail item
  // of 5 bytes: the part's data is its payload stream less the 10-byte
  // extension and the 5 tail bytes.
  const Bytes extension = {0, 0, 1, 6, 3, 4, 0, 0, 0, 5};
  const Bytes frame = frameBytes(14, 2);
  std::vector<Bytes> data = spans(extension, frame, 2, 12);
  Header h;
  h.frame = 1;
  std::vector<Bytes> packets = group(h, data, 0);
  // With 2 as the fourth argument the package is one part of a larger frame. Completion then needs
  // no record, and the data is fetched with GetPartData.
  CFramePkg pkg(1, 1, 24, 2, 0, 0, true, true);
  for (const Bytes& p : packets) write(pkg, p, nullptr);
  ASSERT_EQ(pkg.state(), CFramePkg::kComplete);
  // StoredBytes gives 24 here, the full payload stream, so the buffer has room for the part before
  // its extension and tail are removed.
  std::vector<uint8_t> dest(static_cast<size_t>(pkg.StoredBytes()), 0xEE);
  int32_t length = 0;
  tagRecvVideoFrame r;
  pkg.GetPartData(dest.data(), &length, &r);
  EXPECT_EQ(length, 24 - 10 - 5);
  EXPECT_EQ(Bytes(dest.begin(), dest.begin() + length), Bytes(frame.begin(), frame.begin() + 9));
  EXPECT_EQ(r.nFrameIndex, 1);
  EXPECT_EQ(r.uCaptureTime, 0x11223344u);

  // A tail as long as the last packet's bytes would copy backwards.
  data = spans({0, 0, 1, 6, 3, 4, 0, 0, 0, 12}, frame, 2, 12);
  packets = group(h, data, 0);
  CFramePkg bad(1, 1, 24, 2, 0, 0, true, true);
  for (const Bytes& p : packets) write(bad, p, nullptr);
  ASSERT_EQ(bad.state(), CFramePkg::kComplete);
  bad.GetPartData(dest.data(), &length, &r);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(bad.state(), CFramePkg::kFailed);
}

}  // namespace framepkg_test
