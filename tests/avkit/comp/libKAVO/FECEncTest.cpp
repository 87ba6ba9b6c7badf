// The redundancy encoder node: groups, parity packets byte by byte,
// pass-through settings, end of stream and piggy-backing.
#include "avkit/comp/libKAVO/CFECEncParser.h"

#include <gtest/gtest.h>

#include "tests/avkit/comp/libKAVO/FecTestSupport.h"

namespace fec_enc_test {

using fec_test::Bytes;
using fec_test::Cat;
using fec_test::Out;

// Feeds packets one at a time to a CFECEncParser and checks that each comes out followed by parity
// once its group is full. Expected parity comes from the helpers' separate arithmetic and layout,
// with this identity set as the output's owner and found again in every parity packet. The group
// position, the parity numbering and any waiting parity live in the node between calls to Feed, so
// the order of the calls decides which group a packet falls into.
constexpr uint32_t kIdentity = 0x11223344;

// A packet of exactly `length` bytes that parses (layout 3, version 0, the
// sequence in its header, the rest one frame).
Bytes Packet(uint16_t sequence, size_t length) {
  Bytes p = Cat({{0x00, 0x03, 0x04}, fec_test::Be16(sequence)});
  // The header takes 5 bytes, so `length` must be at least 5 or the unsigned subtraction wraps.
  // Packet(100, 10) gets a 5-byte frame.
  const Bytes frame = fec_test::Frame(length - p.size(), sequence);
  p.insert(p.end(), frame.begin(), frame.end());
  return p;
}

// Holds one node, its graph and the result of the last ProcessInput. The graph is declared first
// so that it outlives the node pointing to it.
class Encoder {
 public:
  Encoder() {
    node.SetNotify(&graph);
    const tagStreamOwner owner{static_cast<int32_t>(kIdentity), 7, 0};
    node.SetOutputOwner(0, &owner);
  }
  ~Encoder() { node.Stop(); }

  // Hands in one packet block (flags 4, its sequence in the block) and pulls
  // what the node hands on.
  std::vector<Out> Feed(const Bytes& packet, uint16_t sequence, int32_t attribute = 0, uint32_t flags = 0x4) {
    CDatBuf* in = fec_test::RoomyBlock(packet, CFECEncParser::kBlockBytes, flags);
    // For media packets the tests pass the same number here as in the packet's own header.
    in->sequence = sequence;
    in->packetWord = attribute;
    last = node.ProcessInput(0, in);
    in->Release();
    return fec_test::PullAll(node);
  }

  fec_test::GraphStandIn graph;
  CFECEncParser node;
  int32_t last = 0;
};

TEST(FECEncTest, ParityPacketOfThreePacketsLaidOutByHand) {
  Encoder enc;
  enc.node.SetRsParams(3, 1);
  const std::vector<Bytes> sources = {Packet(100, 10), Packet(101, 30), Packet(102, 20)};
  std::vector<Out> out;
  for (int i = 0; i < 2; ++i) {
    out = enc.Feed(sources[i], static_cast<uint16_t>(100 + i), 77);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, sources[i]);
    EXPECT_EQ(enc.last, KAVO_OUTPUT_READY);
  }
  out = enc.Feed(sources[2], 102, 77);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].bytes, sources[2]);

  // L = 30; the one parity row of M = 1 is 1/1 D0 + 1/2 D1 + 1/3 D2.
  const Bytes row = fec_test::ParityRow(0, 1, sources);
  ASSERT_EQ(row.size(), 30u);
  // L is 0x1E = 30, the index is N + 0 = 3, and 0x64 is the first sequence, 100.
  const Bytes payload = Cat({{0x01, 0x52, 0x53, 0x00, 0x1E, 0x03, 0x03, 0x01, 0x00, 0x64}, row, {0x43, 0x44}});
  // The payload is 10 + 30 + 2 = 42 bytes, hence the length 0x2A. With 11 bytes before it and 2
  // after, a parity packet is 25 bytes longer than the group's longest source.
  const Bytes wire = Cat({{0x20, 0x03, 0x0D, 0x00, 0x01, 0x11, 0x22, 0x33, 0x44, 0x00, 0x2A}, payload, {0x00, 0x00}});
  EXPECT_EQ(wire.size(), 30u + 25u);
  EXPECT_EQ(out[1].bytes, wire);
  EXPECT_EQ(out[1].flags, 4u);
  EXPECT_EQ(out[1].sequence, 1);
  EXPECT_EQ(out[1].attribute, 77);

  // The next group numbers its parity 2 and names its own first packet.
  const std::vector<Bytes> next = {Packet(103, 12), Packet(104, 12), Packet(105, 12)};
  enc.Feed(next[0], 103);
  enc.Feed(next[1], 104);
  out = enc.Feed(next[2], 105);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].bytes, fec_test::GroupParity(3, 1, 0, 103, next, 2, kIdentity));
  EXPECT_EQ(out[1].sequence, 2);
}

TEST(FECEncTest, TenByFiveGroupMakesFiveRows) {
  Encoder enc;
  // N is asked for as 20 and limited to 10, while M = 5 stays as given.
  enc.node.SetRsParams(20, 5);
  EXPECT_EQ(enc.node.DataPackets(), 10);
  EXPECT_EQ(enc.node.ParityPackets(), 5);
  EXPECT_TRUE(enc.node.IsActive());
  std::vector<Bytes> sources;
  std::vector<Out> out;
  for (uint16_t i = 0; i < 10; ++i) {
    // The sequences run 65530 to 65535 and then 0 to 3, so the group lies across the wrap.
    sources.push_back(Packet(static_cast<uint16_t>(65530 + i), 8 + i * 3));
    out = enc.Feed(sources.back(), static_cast<uint16_t>(65530 + i));
  }
  // The tenth source itself and five parity rows come out of one call.
  ASSERT_EQ(out.size(), 6u);
  for (int j = 0; j < 5; ++j) {
    // The sequence field of row j is source j's, wrapping past 65535.
    EXPECT_EQ(out[1 + j].bytes,
              fec_test::GroupParity(10, 5, j, 65530, sources, static_cast<uint16_t>(1 + j), kIdentity))
        << "row " << j;
  }
}

TEST(FECEncTest, SettingsWithoutCodePassPacketsThrough) {
  const struct {
    int32_t n, m;
  } cases[] = {{2, 3}, {0, 1}, {1, 0}, {0, 0}, {-1, -1}};
  for (const auto& c : cases) {
    Encoder enc;
    enc.node.SetRsParams(c.n, c.m);
    EXPECT_FALSE(enc.node.IsActive()) << c.n << "," << c.m;
    for (uint16_t s = 0; s < 7; ++s) {
      const Bytes p = Packet(s, 9 + s);
      const std::vector<Out> out = enc.Feed(p, s);
      ASSERT_EQ(out.size(), 1u) << c.n << "," << c.m;
      EXPECT_EQ(out[0].bytes, p);
    }
    EXPECT_EQ(enc.node.ParitySequence(), 0);
  }
}

// The final comparison is the telling one: parity number 1 naming packet 10 shows that the end
// used up no number and that packets 1 and 2 are not in the new group.
TEST(FECEncTest, EndOfStreamInsideGroupDiscardsIt) {
  Encoder enc;
  enc.node.SetRsParams(3, 1);
  enc.Feed(Packet(1, 15), 1);
  enc.Feed(Packet(2, 15), 2);
  const Bytes end = {0x10, 0x03, 0x41, 0x11, 0x22, 0x33, 0x44, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00};
  std::vector<Out> out = enc.Feed(end, 3, 0, 0x4 | KAVO_BUF_END_OF_STREAM);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].bytes, end);
  const std::vector<Bytes> fresh = {Packet(10, 11), Packet(11, 22), Packet(12, 33)};
  enc.Feed(fresh[0], 10);
  out = enc.Feed(fresh[1], 11);
  ASSERT_EQ(out.size(), 1u) << "the stream's first two packets and its end made no group";
  out = enc.Feed(fresh[2], 12);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].bytes, fec_test::GroupParity(3, 1, 0, 10, fresh, 1, kIdentity));
}

TEST(FECEncTest, PiggybackRidesOnNextGroupsFirstPacket) {
  Encoder enc;
  enc.node.SetRsParams(2, 1);
  enc.node.SetPiggyback(true);
  const std::vector<Bytes> group = {Packet(40, 20), Packet(41, 26)};
  std::vector<Out> out = enc.Feed(group[0], 40);
  ASSERT_EQ(out.size(), 1u);
  // The group's first packet is marked even when no parity is waiting; the decoder must therefore
  // accept a marked packet with nothing behind it.
  EXPECT_EQ(out[0].bytes[0], 0x50);
  EXPECT_EQ(Bytes(out[0].bytes.begin() + 1, out[0].bytes.end()), Bytes(group[0].begin() + 1, group[0].end()));
  out = enc.Feed(group[1], 41);
  ASSERT_EQ(out.size(), 1u) << "the parity waits for a packet to ride on";
  EXPECT_EQ(enc.node.PendingParity(), 1);

  const Bytes carrier = Packet(42, 18);
  out = enc.Feed(carrier, 42);
  ASSERT_EQ(out.size(), 1u);
  Bytes expected = carrier;
  expected[0] = 0x50;
  // The parity is computed over the packets as fed in, first byte 0x00, not over the marked form
  // that was sent. A decoder has to undo the mark before it uses such a packet as a source.
  expected = Cat({expected, fec_test::GroupParity(2, 1, 0, 40, group, 1, kIdentity)});
  EXPECT_EQ(out[0].bytes, expected);
  EXPECT_EQ(enc.node.PendingParity(), 0);
}

TEST(FECEncTest, PiggybackTooBigSendsParityAlone) {
  Encoder enc;
  enc.node.SetRsParams(1, 1);
  enc.node.SetPiggyback(true);
  const Bytes big = Packet(5, 1500);
  // With N = 1 each packet fills a group, so its parity waits at once.
  enc.Feed(big, 5);
  ASSERT_EQ(enc.node.PendingParity(), 1);
  // 1200 + 1525 bytes exceed the 2560-byte block.
  const Bytes next = Packet(6, 1200);
  const std::vector<Out> out = enc.Feed(next, 6);
  ASSERT_EQ(out.size(), 2u);
  // The parity that found no room goes out ahead of the packet it should have ridden on, which is
  // still marked.
  EXPECT_EQ(out[0].bytes, fec_test::GroupParity(1, 1, 0, 5, {big}, 1, kIdentity));
  EXPECT_EQ(out[0].sequence, 1);
  Bytes marked = next;
  marked[0] = 0x50;
  EXPECT_EQ(out[1].bytes, marked);
  EXPECT_EQ(enc.node.PendingParity(), 1) << "the new group's parity waits";
}

TEST(FECEncTest, PacketsThatCannotBeProtected) {
  {
    // Unparsable with the code on: flagged and dropped.
    Encoder enc;
    enc.node.SetRsParams(3, 1);
    const std::vector<Out> out = enc.Feed({0x00, 0x07, 0x00, 0x01}, 1);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(enc.node.StateWord() & CFECEncParser::kErrorUnparsable, CFECEncParser::kErrorUnparsable);
  }
  {
    // A group whose longest packet is above 2036 bytes gets no parity.
    Encoder enc;
    enc.node.SetRsParams(2, 1);
    // One byte over the limit. The parity number expected below is 1, so the skipped group does
    // not use one up.
    enc.Feed(Packet(1, 2037), 1);
    std::vector<Out> out = enc.Feed(Packet(2, 10), 2);
    EXPECT_EQ(out.size(), 1u);
    const std::vector<Bytes> next = {Packet(3, 10), Packet(4, 12)};
    enc.Feed(next[0], 3);
    out = enc.Feed(next[1], 4);
    ASSERT_EQ(out.size(), 2u) << "the next group is whole again";
    EXPECT_EQ(out[1].bytes, fec_test::GroupParity(2, 1, 0, 3, next, 1, kIdentity));
  }
  {
    // No free block for the parity packet: the group's packets still go on.
    Encoder enc;
    enc.node.SetRsParams(1, 1);
    // Only the graph's pool runs dry; the input block and the blocks used for pulling are made by
    // the test helpers.
    enc.graph.emptyPool = true;
    const std::vector<Out> out = enc.Feed(Packet(9, 30), 9);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(enc.node.ParitySequence(), 0);
  }
}

}  // namespace fec_enc_test
