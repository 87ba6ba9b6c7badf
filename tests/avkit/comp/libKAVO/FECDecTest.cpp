// The redundancy decoder node: rebuilding lost packets of a group from
// parity packets made here byte by byte, piggy-backed parity, routing of
// report, control and end-of-stream packets, and malformed parity input.
#include "avkit/comp/libKAVO/CFECDecParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "avkit/comp/libKAVO/CFECEncParser.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/FecTestSupport.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"

namespace fec_dec_test {

using fec_test::Bytes;
using fec_test::Cat;
using fec_test::Out;

// Sends hand-made packets through a CFECDecParser and compares what comes out byte for byte. A
// test builds a group of media packets, holds some back, and feeds the rest together with parity
// worked out by the helpers' own field arithmetic. Feed puts one packet in and pulls whatever that
// packet released, so an empty result means nothing was handed on; store counts, the state word
// and captured log lines tell the cases apart. Stores and state carry over from one Feed to the
// next, so cases that must not affect each other use their own Decoder.
class Decoder {
 public:
  Decoder() {
    // The graph and the statistics owner are set before Start, so the node has both from its first
    // packet on.
    node.SetNotify(&graph);
    node.SetStatOwner(&stats, &fec_test::StatRecorder::Callback);
    node.Start();
  }
  ~Decoder() { node.Stop(); }

  // Hands in exactly these bytes (a read past them is a read past the
  // block) and pulls what the node hands on.
  std::vector<Out> Feed(const Bytes& packet, uint32_t flags = 0x8) {
    CDatBuf* in = codec_test::MakeBlock(packet, flags);
    last = node.ProcessInput(0, in);
    // The test's reference goes before the output is pulled, so a node that queues or stores the
    // block has to hold a reference of its own.
    in->Release();
    return fec_test::PullAll(node);
  }

  // The graph and the recorder stand before the node because members are destroyed in reverse
  // order: the node, which was given pointers to both, goes first.
  fec_test::GraphStandIn graph;
  fec_test::StatRecorder stats;
  CFECDecParser node;
  int32_t last = 0;
};

// The group's source packets with the given frame lengths, from `first` on.
std::vector<Bytes> Group(uint16_t first, std::initializer_list<size_t> lengths) {
  std::vector<Bytes> out;
  uint16_t s = first;
  for (size_t length : lengths) {
    // The sequence also seeds the frame, so neighbours differ in content while a repeated call
    // gives the same bytes again.
    out.push_back(fec_test::MediaPacket(s, 160u * s, fec_test::Frame(length, s)));
    ++s;
  }
  return out;
}

Bytes Padded(Bytes packet, size_t length) {
  // resize would also cut, so `length` must not be below the packet's size; the callers pass the
  // longest size of the packet's own group.
  packet.resize(length, 0);
  return packet;
}

size_t Longest(const std::vector<Bytes>& packets) {
  size_t longest = 0;
  for (const Bytes& p : packets) longest = std::max(longest, p.size());
  return longest;
}

// The fields around a frame take 17 bytes, so frames of 12, 40 and 20 give packets of 29, 57 and
// 37 bytes. The lost one is the longest, so the padding adds nothing here and the rebuild must
// match it exactly.
TEST(FECDecTest, RebuildsLostMiddlePacketAfterParity) {
  Decoder dec;
  const std::vector<Bytes> group = Group(200, {12, 40, 20});
  std::vector<Out> out = dec.Feed(group[0]);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].bytes, group[0]);
  out = dec.Feed(group[2]);
  ASSERT_EQ(out.size(), 1u);
  out = dec.Feed(fec_test::GroupParity(3, 1, 0, 200, group));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].bytes, Padded(group[1], Longest(group)));
  EXPECT_EQ(out[0].groupM, 1);
  EXPECT_EQ(out[0].groupShape, 3);
  // The group's packets left the stores.
  EXPECT_EQ(dec.node.Decoder().MediaStore().Count(), 0);
  EXPECT_EQ(dec.node.Decoder().ParityStore().Count(), 0);
  EXPECT_EQ(dec.node.StateWord(), 0u);
}

// With 11 and 12 missing, one source and one parity packet give two rows where N = 3 needs three.
// The group can only wait in the stores.
TEST(FECDecTest, TwoLostOfThreeWaitUntilPushedOut) {
  Decoder dec;
  const std::vector<Bytes> group = Group(10, {30, 30, 30});
  dec.Feed(group[0]);
  EXPECT_TRUE(dec.Feed(fec_test::GroupParity(3, 1, 0, 10, group)).empty());
  EXPECT_NE(dec.node.Decoder().MediaStore().Find(10), nullptr);
  EXPECT_EQ(dec.node.Decoder().ParityStore().Count(), 1);
  // Packet 10 is already stored, so kStoreCapacity more make one too many and the oldest has to
  // leave. Starting at 13 keeps 11 and 12 missing, so the waiting parity never becomes usable.
  for (uint16_t s = 13; s < 13 + CFECDecoder::kStoreCapacity; ++s) {
    ASSERT_EQ(dec.Feed(fec_test::MediaPacket(s, 160u * s, fec_test::Frame(20, s))).size(), 1u);
  }
  EXPECT_EQ(dec.node.Decoder().MediaStore().Find(10), nullptr);
  EXPECT_EQ(dec.node.Decoder().MediaStore().Count(), CFECDecoder::kStoreCapacity);
}

TEST(FECDecTest, ParityWithWrongMarkerOrLengthIsIgnored) {
  const std::vector<Bytes> group = Group(50, {16, 16, 16});
  Bytes wrongMarker = fec_test::GroupParity(3, 1, 0, 50, group);
  // The wire header before the payload takes 3 + 2 + 4 + 2 = 11 bytes.
  wrongMarker[11] = 0;  // payload byte 0
  // L = 2037 with that many bytes present.
  const Bytes tooLong = fec_test::ParityPacket(
      1, 0x0A0B0C0D, fec_test::ParityPayload(3, 1, 0, 50, Bytes(2037, 0x5A)));
  for (const Bytes& parity : {wrongMarker, tooLong}) {
    Decoder dec;
    // Both other sources are in the store, so an accepted parity packet would have a full set of
    // rows; the empty result therefore shows that it was turned away.
    dec.Feed(group[0]);
    dec.Feed(group[2]);
    EXPECT_TRUE(dec.Feed(parity).empty());
    EXPECT_EQ(dec.node.Decoder().ParityStore().Count(), 0);
  }
}

TEST(FECDecTest, PiggybackedPacketGivesPacketThenRecovery) {
  Decoder dec;
  const std::vector<Bytes> group = Group(7, {25, 31, 9});
  dec.Feed(group[0]);
  dec.Feed(group[2]);
  const Bytes carrier = fec_test::MediaPacket(10, 1600, fec_test::Frame(14, 10));
  Bytes piggy = carrier;
  // A high nibble of 5 marks a packet that may carry parity behind it. The decoder must put the
  // byte back to 0x00, since the output is compared with the unmarked carrier.
  piggy[0] = 0x50;
  // A complete wire parity packet, header and trailer included, follows the carrier's last byte.
  piggy = Cat({piggy, fec_test::GroupParity(3, 1, 0, 7, group)});
  const std::vector<Out> out = dec.Feed(piggy);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].bytes, carrier);
  EXPECT_EQ(out[1].bytes, Padded(group[1], Longest(group)));
  // After a piggy-backed packet the shape handed on is N + M.
  EXPECT_EQ(out[1].groupShape, 4);
  EXPECT_EQ(dec.node.StateWord(), 0u);
  // The N + M shape must not stick: the next plain packet reports N = 3 again.
  const std::vector<Out> plain = dec.Feed(fec_test::MediaPacket(11, 1760, fec_test::Frame(14, 11)));
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].groupShape, 3);
}

// Random groups: any M of the N + M packets lost (at least one source kept),
// the survivors shuffled with the parity packets last; every lost source
// comes back exactly, zero-padded to the group's longest packet.
TEST(FECDecTest, RandomGroupsRebuildEveryLostSource) {
  std::mt19937 random(134);
  // Only 536 numbers are left before the 16-bit sequence wraps, and 300 rounds use at least 300
  // and on average about 1650, so groups across the wrap are to be expected.
  uint16_t next = 65000;
  Decoder dec;
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + static_cast<int>(random() % 10);
    // M is between 1 and N.
    const int m = 1 + static_cast<int>(random() % n);
    std::vector<Bytes> sources;
    const uint16_t first = next;
    for (int k = 0; k < n; ++k) {
      const auto s = static_cast<uint16_t>(first + k);
      sources.push_back(fec_test::MediaPacket(s, 160u * s, fec_test::Frame(1 + random() % 200, random())));
    }
    next = static_cast<uint16_t>(next + n);
    std::vector<int> places(n + m);
    for (int i = 0; i < n + m; ++i) places[i] = i;
    std::vector<int> lost;
    // Draws again only when every source would be lost, which can happen only for M = N. For N = M
    // = 1 the parity packet is then the one lost, and nothing is expected back.
    do {
      std::shuffle(places.begin(), places.end(), random);
      lost.assign(places.begin(), places.begin() + m);
    } while (std::count_if(lost.begin(), lost.end(), [&](int p) { return p < n; }) == n);
    std::vector<Bytes> survivors;
    std::vector<Bytes> parities;
    std::vector<Bytes> expected;
    for (int p = 0; p < n + m; ++p) {
      const bool gone = std::find(lost.begin(), lost.end(), p) != lost.end();
      if (p < n) {
        if (gone) expected.push_back(Padded(sources[p], Longest(sources)));
        else survivors.push_back(sources[p]);
      } else if (!gone) {
        // The row number is the place minus N. Places are kept even when other rows are lost, so a
        // surviving row 2 is still built as row 2.
        parities.push_back(fec_test::GroupParity(n, m, p - n, first, sources, static_cast<uint16_t>(round + 1)));
      }
    }
    std::shuffle(survivors.begin(), survivors.end(), random);
    std::shuffle(parities.begin(), parities.end(), random);
    std::vector<Bytes> handed;
    for (const Bytes& s : survivors) {
      const std::vector<Out> out = dec.Feed(s);
      ASSERT_EQ(out.size(), 1u);
      ASSERT_EQ(out[0].bytes, s);
    }
    // As many parity packets survive as sources were lost. With N = 4, M = 2 and one of each lost,
    // three sources and one parity packet make the four rows needed. Output is therefore collected
    // over all parity packets, as only the last one completes the group.
    for (const Bytes& p : parities) {
      for (const Out& o : dec.Feed(p)) handed.push_back(o.bytes);
    }
    // Rebuilt in ascending order of their places in the group.
    ASSERT_EQ(handed, expected) << "round " << round << " n " << n << " m " << m;
  }
  EXPECT_EQ(dec.node.StateWord(), 0u);
}

TEST(FECDecTest, EncoderOutputRoundTrip) {
  fec_test::GraphStandIn graph;
  CFECEncParser enc;
  enc.SetNotify(&graph);
  enc.SetRsParams(4, 2);
  Decoder dec;
  std::vector<Bytes> sent;
  std::vector<Bytes> lost;
  // 300 is a multiple of four, so the groups are 300..303, 304..307 and 308..311, and s % 4 is the
  // place inside a group.
  for (uint16_t s = 300; s < 312; ++s) {
    const Bytes p = fec_test::MediaPacket(s, 160u * s, fec_test::Frame(10 + (s % 5) * 7, s));
    CDatBuf* in = fec_test::RoomyBlock(p, CFECEncParser::kBlockBytes, 0x4);
    in->sequence = s;
    enc.ProcessInput(0, in);
    in->Release();
    for (const Out& o : fec_test::PullAll(enc)) {
      // The second and third source of every group of four are lost.
      const bool drop = o.bytes[0] == 0x00 && (s % 4 == 1 || s % 4 == 2);
      // Parity packets start with 0x20, so the test on 0x00 keeps them all: two rows for the two
      // sources missing in each group.
      if (drop) lost.push_back(o.bytes);
      else sent.push_back(o.bytes);
    }
  }
  std::vector<Bytes> rebuilt;
  for (const Bytes& p : sent) {
    for (const Out& o : dec.Feed(p)) {
      // The decoder also hands on the packets that did arrive; what is not among those sent must
      // be a rebuild.
      if (std::find(sent.begin(), sent.end(), o.bytes) == sent.end()) rebuilt.push_back(o.bytes);
    }
  }
  ASSERT_EQ(rebuilt.size(), lost.size());
  for (size_t i = 0; i < lost.size(); ++i) {
    // A rebuild carries zero padding up to its group's longest packet, so only the lost packet's
    // own length is compared.
    EXPECT_EQ(Bytes(rebuilt[i].begin(), rebuilt[i].begin() + static_cast<long>(lost[i].size())), lost[i]);
  }
}

TEST(FECDecTest, RoutesReportControlAndEndOfStream) {
  Decoder dec;
  // Version 3: handed to the statistics as a packet report.
  const Bytes report = {0x30, 0x03, 0x08, 0x00, 0x02, 0xAA, 0xBB, 0x00, 0x00};
  EXPECT_TRUE(dec.Feed(report).empty());
  ASSERT_EQ(dec.stats.events.size(), 1u);
  EXPECT_EQ(dec.stats.events[0].code, 3001);
  EXPECT_EQ(dec.stats.events[0].kind, 1);
  EXPECT_NE(dec.stats.events[0].block, nullptr);

  // Version 4: control value 3 and 2 mark the block, then event 3003.
  const struct {
    uint8_t value;
    uint32_t flag;
  } controls[] = {{3, 0x800}, {2, 0x1000}, {1, 0}};
  for (const auto& c : controls) {
    // The report above and each earlier control packet left an event behind; clearing makes the
    // count of one belong to this packet.
    dec.stats.events.clear();
    const Bytes control = {0x40, 0x03, 0x08, 0x00, 0x07, 0x10, 0x01, 0x00, 0x01, 0x00, 0x02, c.value, 0x00, 0x00};
    EXPECT_TRUE(dec.Feed(control).empty());
    ASSERT_EQ(dec.stats.events.size(), 1u);
    EXPECT_EQ(dec.stats.events[0].code, 3003);
    // The mask covers both bits, so value 3 must set 0x800 without 0x1000, value 2 the reverse,
    // and value 1 neither.
    EXPECT_EQ(dec.stats.events[0].blockFlags & 0x1800u, c.flag) << int(c.value);
  }

  // A version 1 end of stream empties the stores and goes on marked.
  const std::vector<Bytes> group = Group(90, {10, 10});
  dec.Feed(group[0]);
  // One source and one parity packet out of N = 3 solve nothing, which leaves something in both
  // stores for the end of stream to clear.
  dec.Feed(fec_test::GroupParity(3, 2, 0, 90, Group(90, {10, 10, 10})));
  EXPECT_EQ(dec.node.Decoder().MediaStore().Count(), 1);
  EXPECT_EQ(dec.node.Decoder().ParityStore().Count(), 1);
  const Bytes end = {0x10, 0x03, 0x41, 0x0A, 0x0B, 0x0C, 0x0D, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00};
  plat::ConsoleLog::Capture log;
  const std::vector<Out> out = dec.Feed(end);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].flags & KAVO_BUF_END_OF_STREAM, KAVO_BUF_END_OF_STREAM);
  EXPECT_EQ(dec.node.Decoder().MediaStore().Count(), 0);
  EXPECT_EQ(dec.node.Decoder().ParityStore().Count(), 0);
  EXPECT_TRUE(kavo_log_test::KavoLogged(log, "[INFO] CFECDec:  EOS pkt."));
}

// A parity payload of group 200..202 (N 3, M 1) with one field changed.
struct Malformed {
  const char* name;
  Bytes payload;
  // The whole state word expected afterwards; 0 means the packet is dropped without an error bit.
  uint32_t errors;
  // Null where no log line is checked.
  const char* line;
};

TEST(FECDecTest, MalformedParityIsIgnoredOrFlagged) {
  const std::vector<Bytes> group = Group(200, {12, 40, 20});
  const Bytes good = fec_test::ParityPayload(3, 1, 0, 200, fec_test::ParityRow(0, 1, group));
  // Each call changes a fresh copy, so the cases do not build on each other. Offsets: 3 and 4 hold
  // L, 5 the index, 6 N, 7 M, 8 and 9 the sequence, and the row starts at 10.
  auto with = [&](size_t at, uint8_t value) {
    Bytes p = good;
    p[at] = value;
    return p;
  };
  // The good payload has L = 57 and 69 bytes in all. Setting byte 4 to 0x50 claims 80 row bytes,
  // more than are there. With N = 3 and M = 1 the only valid index is 3, so 2 and 4 miss it on
  // either side.
  const Malformed cases[] = {
      {"eleven bytes", Bytes(good.begin(), good.begin() + 11), CFECDecParser::kErrorUnparsable,
       "[ERROR][CFECDec]: Decode RS packet Fmt error."},
      {"L beyond the frame", with(4, 0x50), CFECDecParser::kErrorUnparsable, nullptr},
      {"N of 0", with(6, 0), 0, nullptr},
      {"M of 0", with(7, 0), 0, nullptr},
      {"index below N", with(5, 2), 0, nullptr},
      {"index past N + M - 1", with(5, 4), 0, nullptr},
  };
  for (const Malformed& c : cases) {
    Decoder dec;
    dec.Feed(group[0]);
    dec.Feed(group[2]);
    plat::ConsoleLog::Capture log;
    EXPECT_TRUE(dec.Feed(fec_test::ParityPacket(1, 0x0A0B0C0D, c.payload)).empty()) << c.name;
    EXPECT_EQ(dec.node.StateWord(), c.errors) << c.name;
    EXPECT_EQ(dec.node.Decoder().ParityStore().Count(), 0) << c.name;
    if (c.line != nullptr) {
      EXPECT_TRUE(kavo_log_test::KavoLogged(log, c.line)) << c.name;
    }
  }
}

TEST(FECDecTest, ConflictingRowsKeepTheStores) {
  Decoder dec;
  const std::vector<Bytes> group = Group(400, {20, 20, 20});
  dec.Feed(group[0]);
  // Row 1 of the group wrongly names itself row 0 (index 3).
  Bytes second = fec_test::ParityPayload(3, 2, 1, 401, fec_test::ParityRow(1, 2, group));
  // The sequence field still says 401, as fits row 1, while the index now says row 0.
  second[5] = 3;
  EXPECT_TRUE(dec.Feed(fec_test::ParityPacket(2, 0x0A0B0C0D, second)).empty());
  plat::ConsoleLog::Capture log;
  // This packet brings the third row for N = 3, so the clash comes up now and not at the first
  // parity packet.
  EXPECT_TRUE(dec.Feed(fec_test::GroupParity(3, 2, 0, 400, group)).empty());
  EXPECT_TRUE(kavo_log_test::KavoLogged(log, "[ERROR] RSCDec: The RS packet is conflicted."));
  EXPECT_EQ(dec.node.Decoder().MediaStore().Count(), 1);
  EXPECT_EQ(dec.node.Decoder().ParityStore().Count(), 2);
}

TEST(FECDecTest, ShortPiggybackedPartsAreIgnored) {
  // Covers a marked packet with nothing behind it and tails of one to three bytes. The carrier
  // must come out unmarked each time, with no error from the tail.
  for (size_t extra = 0; extra <= 3; ++extra) {
    Decoder dec;
    const Bytes carrier = fec_test::MediaPacket(5, 800, fec_test::Frame(21, 5));
    Bytes piggy = carrier;
    piggy[0] = 0x50;
    for (size_t i = 0; i < extra; ++i) piggy.push_back(static_cast<uint8_t>(0x20 + i));
    const std::vector<Out> out = dec.Feed(piggy);
    ASSERT_EQ(out.size(), 1u) << extra;
    EXPECT_EQ(out[0].bytes, carrier) << extra;
    EXPECT_EQ(dec.node.Decoder().ParityStore().Count(), 0);
  }
}

TEST(FECDecTest, RecoveredPacketOutsideItsGroupIsNotHandedOn) {
  // The lost source claims sequence 500 in a group starting at 100.
  std::vector<Bytes> group = Group(100, {15, 15, 15});
  // The parity is computed over this packet too, so the rebuild is arithmetically right and
  // parses; only its sequence gives it away.
  group[1] = fec_test::MediaPacket(500, 1, fec_test::Frame(15, 1));
  {
    Decoder dec;
    dec.Feed(group[0]);
    dec.Feed(group[2]);
    plat::ConsoleLog::Capture log;
    EXPECT_TRUE(dec.Feed(fec_test::GroupParity(3, 1, 0, 100, group)).empty());
    EXPECT_EQ(dec.node.StateWord(), CFECDecParser::kErrorRecovered);
    EXPECT_TRUE(kavo_log_test::KavoLogged(log, "[ERROR] CFECDec: Recovery Redundant Packet Formate error [SN = 500]"));
    // The range logged is the group start plus and minus N: 100 - 3 and 100 + 3.
    EXPECT_TRUE(kavo_log_test::KavoLogged(log, "[ERROR] CFECDec: Recovery Redundant Packet Should be: [SN = 97, 103)]"));
  }
  {
    // A lost source whose bytes do not parse.
    group[1] = {0x00, 0x07, 0x01, 0x02, 0x03};
    Decoder dec;
    dec.Feed(group[0]);
    dec.Feed(group[2]);
    EXPECT_TRUE(dec.Feed(fec_test::GroupParity(3, 1, 0, 100, group)).empty());
    EXPECT_EQ(dec.node.StateWord(), CFECDecParser::kErrorRecovered);
    EXPECT_EQ(dec.node.Decoder().MediaStore().Count(), 0) << "an unreadable rebuild gives up the stores";
  }
}

TEST(FECDecTest, GroupShapeAboveTenIsClampedAndUsed) {
  std::vector<Bytes> group;
  for (uint16_t s = 0; s < 10; ++s) group.push_back(fec_test::MediaPacket(1000 + s, s, fec_test::Frame(9 + s, s)));
  // N 12, then M 12 on the wire: clamped to the 10 the row was made with.
  const struct {
    int m;
    size_t field;
  } cases[] = {{1, 6}, {10, 7}};
  for (const auto& c : cases) {
    Bytes payload = fec_test::ParityPayload(10, c.m, 0, 1000, fec_test::ParityRow(0, c.m, group));
    payload[c.field] = 12;
    Decoder dec;
    for (size_t k = 0; k < group.size(); ++k) {
      // Nine sources and one parity packet make exactly the ten rows a clamped N needs.
      if (k != 4) dec.Feed(group[k]);
    }
    const std::vector<Out> out = dec.Feed(fec_test::ParityPacket(1, 0x0A0B0C0D, payload));
    ASSERT_EQ(out.size(), 1u) << c.field;
    EXPECT_EQ(out[0].bytes, Padded(group[4], Longest(group)));
    EXPECT_EQ(dec.node.GroupN(), 10);
    EXPECT_EQ(dec.node.GroupM(), c.m);
  }
}

TEST(FECDecTest, GroupFiguresOfSolvedGroups) {
  Decoder dec;
  dec.node.SetStreamStatFlag(1);
  for (int g = 0; g < 10; ++g) {
    // Groups follow each other without a gap, 600..602, then 603..605, so the only sequences
    // missing are the middle ones.
    const auto first = static_cast<uint16_t>(600 + 3 * g);
    const std::vector<Bytes> group = Group(first, {18, 18, 18});
    dec.Feed(group[0]);
    dec.Feed(group[2]);
    ASSERT_EQ(dec.Feed(fec_test::GroupParity(3, 1, 0, first, group)).size(), 1u);
  }
  // Ten groups of 3 + 1, one source lost each: all solvable, every parity
  // needed; a quarter of each group's packets lost, 25 x 4 / 3.
  EXPECT_EQ(dec.node.Statistics().R1(), 10000);
  EXPECT_EQ(dec.node.Statistics().R2(), 10000);
  EXPECT_EQ(dec.node.Statistics().R3(), 3333);
  EXPECT_EQ(dec.node.Statistics().EvaluatedTotal(), 10);
  EXPECT_EQ(dec.node.Statistics().HeavyTotal(), 0);
}

}  // namespace fec_dec_test
