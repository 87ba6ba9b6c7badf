// Reliable UDP, the OC path, seeded faults and malformed input. The frames
// here are built from the layouts of docs/wire/av-room.md alone.
#include <arpa/inet.h>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDTCodec.h"
#include "tests/testnet/avserver/AvServerTestSupport.h"

namespace {

using avtest::AvServerTest;
using avtest::Client;
using avtest::Member;
using avtest::Reader;
using avtest::Writer;

using avtest::setLength;
using avtest::udtFrameV2;

// A version-1 or version-2 reliable-UDP frame of `m`.
std::string udtFrame(const Member& m, uint16_t sub, uint32_t seq, const std::string& payload, bool v2) {
  Writer w;
  if (v2) {
    // Subtype 1 is fixed and `seq` serves as both head and sender sequence, so one number
    // identifies the packet in either version. udtFrameV2 adds 0x100 to `sub` itself, so callers
    // pass the version-1 value.
    return udtFrameV2(m, sub, seq, 1, seq, payload);
  } else {
    // Version 1 also carries the sequence twice, but has no subtype and only the low 32 bits of
    // the user id. The zero length is a placeholder that setLength fills in once the size is
    // known.
    w.u8(2).u16(0).u32(seq).u16(sub).u32(seq).u32(static_cast<uint32_t>(m.uin)).u32(m.roomId).u32(m.roomWord);
    w.u16(5).u32(6).raw(payload).u8(3);
  }
  return setLength(w.take());
}

class AvServerUdtTest : public AvServerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AvServerUdtTest, DataIsAcknowledgedRelayedAndResentFromTheHistory) {
  const bool v2 = GetParam();
  // Version-2 sub-commands lie 0x100 above their version-1 counterparts, so the acknowledgement is
  // awaited as 0xA2 or 0x1A2. The offset is needed only when receiving, since udtFrame applies it
  // to what it builds.
  const uint16_t off = v2 ? 0x100 : 0;
  auto a = Join(server_, 10001, 42, /*tcp=*/false);
  auto b = Join(server_, 10002, 42, /*tcp=*/false);
  ASSERT_TRUE(a.client->send(udtFrame(a, 0xA1, 555, "audio-1", v2)));

  const auto ack = a.client->recvSub(static_cast<uint16_t>(0xA2 + off));
  ASSERT_TRUE(ack);
  // The kit's acknowledgement codec reads the sequence the server names.
  if (v2) {
    UDTDataOutCodec_V2 codec;
    UDTCodecBaseDecode_V2* record = nullptr;
    ASSERT_TRUE(codec.Decode(reinterpret_cast<const unsigned char*>(ack->data()), static_cast<uint32_t>(ack->size()),
                             &record, nullptr));
    ASSERT_EQ(codec.wCount, 1);
    // The decoded sequences are read as 32-bit integers in host order. The count is asserted
    // first, so that one element is known to be there before the cast pointer is read.
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(codec.bufSeqs.GetNativeBuf()), 555u);
    EXPECT_EQ(record->u64Uin, 10001u);
    record->Release();
  } else {
    UDTDataOutCodec codec;
    UDTCodecBaseDecode* record = nullptr;
    ASSERT_TRUE(codec.Decode(reinterpret_cast<const unsigned char*>(ack->data()), static_cast<uint32_t>(ack->size()),
                             &record, nullptr));
    ASSERT_EQ(codec.wCount, 1);
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(codec.bufSeqs.GetNativeBuf()), 555u);
    record->Release();
  }

  const auto in = b.client->recvSub(static_cast<uint16_t>(0xA4 + off));
  ASSERT_TRUE(in);
  // The relay changes nothing but the sub-command, 0xA1 to 0xA4: the sequence, A's user id and A's
  // room fields must reach B as A sent them.
  std::string expected = udtFrame(a, 0xA4, 555, "audio-1", v2);
  EXPECT_EQ(*in, expected);

  // B misses sequence 555 and asks for it (and for one never sent).
  Writer items;
  if (v2) {
    // A count of 2 precedes the items. Each version-2 item is 14 bytes (user id 8, subtype 1,
    // sequence 4, a zero byte); the version-1 item below drops the subtype and shortens the id,
    // which makes 9.
    items.u16(2).u64(10001).u8(1).u32(555).u8(0).u64(10001).u8(1).u32(556).u8(0);
  } else {
    items.u16(2).u32(10001).u32(555).u8(0).u32(10001).u32(556).u8(0);
  }
  ASSERT_TRUE(b.client->send(udtFrame(b, 0xA5, 9, items.str(), v2)));
  const auto resend = b.client->recvSub(static_cast<uint16_t>(0xA8 + off));
  ASSERT_TRUE(resend);
  // The resend bears A's identity and sequence 555, not B's or the 9 of B's request.
  EXPECT_EQ(*resend, udtFrame(a, 0xA8, 555, "audio-1", v2));
  // Item 556 was in the same request but has no packet in the history, so no second resend may
  // follow.
  EXPECT_FALSE(b.client->recvSub(static_cast<uint16_t>(0xA8 + off), avtest::kAbsentMs));
}

INSTANTIATE_TEST_SUITE_P(Versions, AvServerUdtTest, ::testing::Values(false, true));

// Each subtype numbers its packets on its own, so one sender's audio and
// video share sender sequences: a version-2 request is answered from the
// subtype it names, and a subtype with no such packet gets nothing.
TEST_F(AvServerTest, AVersionTwoRequestIsAnsweredFromTheSubtypeItNames) {
  auto a = Join(server_, 10001, 42, /*tcp=*/false);
  auto b = Join(server_, 10002, 42, /*tcp=*/false);
  // Head sequences 700 and 701 differ while both packets have sender sequence 7, so only the
  // subtype can tell them apart in a request. Waiting for each relay makes sure the server has
  // handled the packet before B asks for it.
  ASSERT_TRUE(a.client->send(udtFrameV2(a, 0xA1, 700, 1, 7, "audio-7")));
  ASSERT_TRUE(b.client->recvSub(0x1A4));
  ASSERT_TRUE(a.client->send(udtFrameV2(a, 0xA1, 701, 2, 7, "video-7")));
  ASSERT_TRUE(b.client->recvSub(0x1A4));
  struct Case {
    uint8_t subtype;
    // Asking for both subtypes exposes a history keyed by sender sequence alone, since it would
    // give the same packet twice.
    const char* answer;  // nullptr: no resend
  } cases[] = {{2, "video-7"}, {1, "audio-7"}, {3, nullptr}};
  uint32_t requestSeq = 20;
  for (const Case& c : cases) {
    Writer items;
    items.u16(1).u64(10001).u8(c.subtype).u32(7).u8(0);
    ASSERT_TRUE(b.client->send(udtFrameV2(b, 0xA5, requestSeq++, 1, 0, items.str())));
    // The full wait is spent only where a resend is due; the case that expects silence looks for
    // just 100 ms.
    const auto resend = b.client->recvSub(0x1A8, c.answer ? avtest::kWaitMs : avtest::kAbsentMs);
    if (!c.answer) {
      EXPECT_FALSE(resend) << int(c.subtype);
      continue;
    }
    ASSERT_TRUE(resend) << int(c.subtype);
    // The head sequence is the one the packet first had, 700 or 701, and not the request's, which
    // counts up from 20.
    EXPECT_EQ(*resend, udtFrameV2(a, 0xA8, c.subtype == 1 ? 700 : 701, c.subtype, 7, c.answer));
    EXPECT_FALSE(b.client->recvSub(0x1A8, avtest::kAbsentMs)) << "one packet per item";
  }
}

TEST_F(AvServerTest, AnOcProbeIsAnsweredWithItsSourceAndOtherDatagramsAreRelayed) {
  auto a = Client::udp(server_.ocPort());
  auto b = Client::udp(server_.ocPort());
  ASSERT_TRUE(a && b);
  // The length field says 16 although the datagram has 18 bytes, which the server accepts. The
  // answer below does measure 16: 1 + 2 + 4 + 2 + 4 + 2 + 1.
  const std::string probe = Writer().u8(2).u16(16).u32(31).u16(0x0101).u32(0).u16(0).u16(0).u8(3).take();
  ASSERT_EQ(probe.size(), 18u);
  ASSERT_TRUE(b->send(probe));
  // B's probe answer must be read here, or the later recv on B would return it in place of the
  // relayed media.
  ASSERT_TRUE(b->recv());
  ASSERT_TRUE(a->send(probe));
  const auto answer = a->recv();
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, Writer().u8(2).u16(16).u32(31).u16(0x0102).u32(0x7F000001).u16(a->localPort()).u8(3).take());
  const std::string media = Writer().u8(2).u16(12).u32(1).u16(0x18).raw("abc").take();
  ASSERT_TRUE(a->send(media));
  EXPECT_EQ(b->recv(), media);
  // A length that runs past the datagram is dropped.
  const auto before = server_.counters().malformed;
  // The datagram has 9 bytes but claims 400. Sending returns before the server has read it, so the
  // counter is awaited rather than checked at once.
  ASSERT_TRUE(a->send(Writer().u8(2).u16(400).u32(1).u16(0x0101).take()));
  EXPECT_TRUE(server_.waitForCounters([&](const testnet::AvCounters& c) { return c.malformed == before + 1; },
                                      std::chrono::milliseconds(avtest::kWaitMs)));
}

// Sends `count` streams from `from` and waits until each passed the
// faults towards `to`; answers how many the server dropped and checks
// that `to` got every other one.
uint64_t relayThroughLoss(testnet::AvServer& server, Member& from, Member& to, int count) {
  // The counter runs for the server's whole life, so only its growth during this call is used.
  const uint64_t droppedBefore = server.counters().dropped;
  int received = 0;
  for (int i = 0; i < count; ++i) {
    from.client->send(avtest::kitStream(static_cast<uint32_t>(i), from.uin, from.roomId, from.roomWord, "m"));
    // Each stream is followed by a hello: its answer shows the stream has
    // been relayed (the server serves one client's frames in order).
    from.client->send(avtest::kitRequest(1000u + i, testnet::kAvHello, from.uin, from.roomId, from.roomWord, from.key,
                                         std::string(83, '\0')));
    EXPECT_TRUE(from.client->recvSub(testnet::kAvHelloReply));
    while (to.client->recv(0)) ++received;
  }
  // Every hello has been answered by now, so the fate of each stream is decided and the count is
  // final. Frames still held back by delay or reordering are collected next, up to the number not
  // dropped.
  const uint64_t dropped = server.counters().dropped - droppedBefore;
  while (received + static_cast<int>(dropped) < count && to.client->recv(avtest::kWaitMs)) ++received;
  EXPECT_EQ(received + static_cast<int>(dropped), count);
  return dropped;
}

struct LossCase {
  double percent;
  bool udp;
};

class AvServerLossTest : public AvServerTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(AvServerLossTest, LossDropsAboutItsShareOfRelayedFrames) {
  const LossCase c = GetParam();
  auto a = Join(server_, 10001, 42);
  // Only the receiver changes transport, as Join's last argument is true for TCP; the sender stays
  // on TCP in all four cases.
  auto b = Join(server_, 10002, 42, !c.udp);
  ASSERT_TRUE(a.client->recvSub(testnet::kAvMemberPush));
  testnet::AvFaults faults;
  // A fixed seed makes the losses repeatable, so the bounds below do not fail by chance from run
  // to run.
  faults.seed = 2024;
  faults.lossPercent = c.percent;
  // The faults touch only what goes to B. A's hello answers, which pace the relay loop, are left
  // alone.
  server_.setFaults(10002, testnet::AvDirection::ToClient, faults);
  const int count = 400;
  const uint64_t dropped = relayThroughLoss(server_, a, b, count);
  const double share = 100.0 * static_cast<double>(dropped) / count;
  // At 5 percent of 400 frames about 20 should be lost, and more than 10 but fewer than 36 pass.
  // At 10 percent the range is more than 20 and fewer than 72.
  EXPECT_GT(share, c.percent / 2) << dropped;
  EXPECT_LT(share, c.percent * 1.8) << dropped;
}

INSTANTIATE_TEST_SUITE_P(Shares, AvServerLossTest,
                         ::testing::Values(LossCase{5, false}, LossCase{10, false}, LossCase{5, true},
                                           LossCase{10, true}));

std::vector<testnet::AvFate> runSeeded(uint64_t seed) {
  // Each run starts a server of its own instead of using the fixture's, so no state or earlier
  // fate carries over between seeds.
  testnet::AvServer server;
  testnet::AvServerOptions o;
  o.secret = "seeded";
  EXPECT_TRUE(server.start(o));
  auto a = AvServerTest::Join(server, 10001, 42, false);
  auto b = AvServerTest::Join(server, 10002, 42, false);
  testnet::AvFaults faults;
  faults.seed = seed;
  faults.lossPercent = 20;
  faults.reorderPercent = 20;
  faults.jitterMs = 5;
  server.setFaults(10002, testnet::AvDirection::ToClient, faults);
  relayThroughLoss(server, a, b, 40);
  auto fates = server.fates();
  server.stop();
  return fates;
}

TEST(AvServerSeedTest, OneSeedDropsReordersAndDelaysTheSameFramesInTwoRuns) {
  const auto first = runSeeded(77);
  const auto second = runSeeded(77);
  const auto other = runSeeded(78);
  // Equal sizes are required before the loop, which indexes `second` by the length of `first`. The
  // run with the other seed may have another length and is guarded inside the loop.
  ASSERT_EQ(first.size(), second.size());
  ASSERT_FALSE(first.empty());
  bool anyDropped = false, anyReordered = false, anyDelayed = false, differs = false;
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].seq, second[i].seq) << i;
    EXPECT_EQ(first[i].dropped, second[i].dropped) << i;
    EXPECT_EQ(first[i].reordered, second[i].reordered) << i;
    EXPECT_EQ(first[i].delayMs, second[i].delayMs) << i;
    anyDropped |= first[i].dropped;
    anyReordered |= first[i].reordered;
    anyDelayed |= first[i].delayMs > 0;
    if (i < other.size()) differs |= other[i].dropped != first[i].dropped || other[i].delayMs != first[i].delayMs;
  }
  // Without at least one fault of each kind, the comparisons above would hold trivially.
  EXPECT_TRUE(anyDropped && anyReordered && anyDelayed);
  EXPECT_TRUE(differs);
}

TEST_F(AvServerTest, ADroppedTcpConnectionClosesAtTheClient) {
  auto a = Join(server_, 10001, 42);
  ASSERT_TRUE(server_.dropTcp(10001));
  // The client notices the close only by reading, so closedWithin keeps calling recv in slices of
  // 50 ms until the socket reports its end.
  EXPECT_TRUE(a.client->closedWithin());
  EXPECT_FALSE(server_.dropTcp(55555));
}

TEST_F(AvServerTest, ARefusedPortRefusesUntilOpenedAgain) {
  const uint16_t port = server_.tcpPort();
  server_.setRefuseTcp(true);
  // A refused connect makes the factory return null, which is what counts as false here.
  EXPECT_FALSE(Client::tcp(port));
  server_.setRefuseTcp(false);
  auto a = Join(server_, 10001, 42);
  // The room id stays 0 unless the whole join succeeded, so this shows the port serves again.
  EXPECT_NE(a.roomId, 0u);
}

TEST_F(AvServerTest, RequestFaultsLeaveFirstTriesUnansweredAndDuplicateOrMisaddressReplies) {
  auto a = Join(server_, 10001, 42);
  testnet::AvFaults in;
  in.unansweredFirst = 2;
  server_.setFaults(10001, testnet::AvDirection::ToServer, in);
  for (int i = 0; i < 2; ++i) {
    a.client->send(avtest::kitRequest(50u + i, testnet::kAvHello, a.uin, a.roomId, a.roomWord, a.key, ""));
  }
  const auto third = Ask(a, testnet::kAvHello, "");
  ASSERT_TRUE(third);
  // Ask matches on the sub-command alone and would accept a late answer to 50 or 51. The sequence,
  // 101 after Ask's increment, shows that the third request was answered.
  EXPECT_EQ(third->seq, a.seq);  // the first two got nothing
  server_.clearFaults();

  testnet::AvFaults out;
  out.duplicateReplies = true;
  out.delayMs = 20;
  server_.setFaults(10001, testnet::AvDirection::ToClient, out);
  ASSERT_TRUE(Ask(a, testnet::kAvMicChange, ""));
  // Ask has already taken the first reply, so this read can only be satisfied by the duplicate,
  // which repeats the same sequence.
  const auto copy = a.client->recvSub(testnet::kAvMicChangeReply);
  ASSERT_TRUE(copy);
  EXPECT_EQ(avtest::kitReply(*copy).seq, a.seq);
  ASSERT_FALSE(server_.fates().empty());
  EXPECT_EQ(server_.fates().back().delayMs, 20u);

  // Resetting the struct removes duplication and delay, leaving the wrong address as the only
  // fault.
  out = {};
  out.misaddressReplies = true;
  server_.setFaults(10001, testnet::AvDirection::ToClient, out);
  const auto wrong = Ask(a, testnet::kAvMicChange, "");
  ASSERT_TRUE(wrong);
  // The reply names 10002, one above the real user. Ask still returns it because it does not
  // compare user ids.
  EXPECT_EQ(wrong->uin, 10002u);
}

TEST_F(AvServerTest, MalformedInputIsDroppedAndCountedAndOthersAreStillServed) {
  // A uses UDP so that each bad input is one datagram of its own and the same socket can go on
  // sending after it.
  auto a = Join(server_, 10001, 42, /*tcp=*/false);
  auto healthy = Join(server_, 10002, 42);
  struct Case {
    const char* name;
    std::string datagram;
  };
  // Each entry is meant to fail for its named reason only. The unknown kind has a correct length,
  // 0x20 = 32 = 3 + 29, and setLength makes the others agree with their size except where the
  // length is the point: 200 is claimed for 22 bytes, and the cut hello keeps the length of the
  // full frame. The key claims 40 bytes where one follows, and no push had sequence 999.
  const std::vector<Case> cases = {
      {"unknown kind byte", std::string("\x07\x00\x20", 3) + std::string(29, '\0')},
      {"short length", setLength(std::string("\x02\x00\x00\x00", 4))},
      {"length past the datagram", Writer().u8(2).u16(200).u32(1).u16(0x15).u64(10001).u32(42).u8(3).take()},
      {"truncated body", avtest::kitRequest(3, testnet::kAvHello, a.uin, a.roomId, a.roomWord, a.key, "").substr(0, 20)},
      {"key past the end", setLength(Writer().u8(2).u16(0).u32(4).u16(0x15).u64(10001).u32(a.roomId).u32(a.roomWord)
                                         .u8(40).raw("k").u8(3).take())},
      {"reply to no push", setLength(Writer().u8(2).u16(0).u32(999).u16(0x1A).u64(10001).u32(a.roomId)
                                         .u32(a.roomWord).u32(1).u32(0).u8(3).take())},
  };
  for (const Case& c : cases) {
    // The count is taken anew for each case, so every input must raise it by exactly one and a
    // failure names its case.
    const uint64_t before = server_.counters().malformed;
    ASSERT_TRUE(a.client->send(c.datagram)) << c.name;
    EXPECT_TRUE(server_.waitForCounters([&](const testnet::AvCounters& n) { return n.malformed == before + 1; },
                                        std::chrono::milliseconds(avtest::kWaitMs)))
        << c.name;
  }
  // A broken TCP frame closes only its own connection.
  auto broken = Client::tcp(server_.tcpPort());
  ASSERT_TRUE(broken);
  ASSERT_TRUE(broken->send(std::string("\x05garbage-bytes", 14)));
  EXPECT_TRUE(broken->closedWithin());
  const auto served = Ask(healthy, testnet::kAvHello, "");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->result, 0u);
  // A sent all the bad datagrams and is still a member: its next hello is answered with result 0.
  const auto stillA = Ask(a, testnet::kAvHello, "");
  ASSERT_TRUE(stillA);
  EXPECT_EQ(stillA->result, 0u);
}

}  // namespace
