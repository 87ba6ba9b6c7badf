// The on-loss policy of the loopback AV room server: which hello reports
// (binary 0x15 and protobuf 0x115) switch whom to reliable UDP, the switch
// that the server's own seeded loss brings, and how a switched sender's
// data reaches a listener on data-in and a plain one. The plain stream
// frame built from reliable-UDP data and the report readers are checked
// against bytes worked out by hand from docs/wire/av-room.md; the kit's
// stream codec reads the frame back.
#include <set>
#include <string>
#include <vector>

#include "testnet/avserver/AvServerImpl.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"
#include "tests/testnet/avserver/AvServerTestSupport.h"

namespace {

using avtest::AvServerTest;
using avtest::Member;
using avtest::Reader;
using avtest::Writer;
using improto_test::bytesFromHex;
using improto_test::varint;

constexpr uint32_t kPolicyRoom = 77;
// Audio media: the sender's u32 counter, media type 1, the sound.
const std::string kSound = std::string("\0\0\0\0\x01", 5) + "voice";

// --- the plain stream frame built from reliable-UDP data ---------------------------

// A payload of the sender's u32 counter (0A 0B 0C 0D), media type 1 and
// "voice".
constexpr const char* kPayloadHex = "0A0B0C0D 01 766F696365";

TEST(StreamFromDataTest, ReliableUdpDataBecomesTheStreamFrameOfItsHead) {
  const struct {
    const char* what;
    const char* data;
    const char* stream;
  } cases[] = {
      // 02, length 42, seq 0x12345, 0xA4, seq again, user 10001, room
      // 70021, tag A1B2C3D4, u16 time 5566, u32 time 11223344, payload, 03.
      {"version 1 data-in",
       "02 002A 00012345 00A4 00012345 00002711 00011185 A1B2C3D4 5566 11223344 0A0B0C0D 01 766F696365 03",
       // 02, length 40, seq, 0x18, u64 user, room, word (the tag), tick
       // (the u32 time), payload, 03.
       "02 0028 00012345 0018 0000000000002711 00011185 A1B2C3D4 11223344 0A0B0C0D 01 766F696365 03"},
      {"version 1 data as the client sends it",
       "02 002A 00012345 00A1 00012345 00002711 00011185 A1B2C3D4 5566 11223344 0A0B0C0D 01 766F696365 03",
       "02 0028 00012345 0018 0000000000002711 00011185 A1B2C3D4 11223344 0A0B0C0D 01 766F696365 03"},
      // 02, length 55, seq, 0x1A4, u64 user 0x100002711, room, tag, u16
      // time, u64 time 0000000A11223344, subtype 1, sender sequence 7,
      // extension "ex", payload, 03: the tick is the u64's low 32 bits.
      {"version 2 data-in with an extension",
       "02 0037 00012346 01A4 0000000100002711 00011185 A1B2C3D4 5566 0000000A11223344 01 00000007 0002 6578"
       " 0A0B0C0D 01 766F696365 03",
       "02 0028 00012346 0018 0000000100002711 00011185 A1B2C3D4 11223344 0A0B0C0D 01 766F696365 03"},
      {"version 2 resend without an extension",
       "02 0035 00012346 01A8 0000000100002711 00011185 A1B2C3D4 5566 0000000A11223344 02 00000008 0000"
       " 0A0B0C0D 01 766F696365 03",
       "02 0028 00012346 0018 0000000100002711 00011185 A1B2C3D4 11223344 0A0B0C0D 01 766F696365 03"},
      {"version 2 data with no payload",
       "02 002B 00000009 01A1 0000000000002711 00011185 A1B2C3D4 5566 0000000011223344 01 00000001 0000 03",
       "02 001E 00000009 0018 0000000000002711 00011185 A1B2C3D4 11223344 03"},
  };
  for (const auto& c : cases) {
    const auto plain = testnet::avframe::streamFromData(bytesFromHex(c.data));
    ASSERT_TRUE(plain) << c.what;
    EXPECT_EQ(improto_test::hexOf(*plain), improto_test::hexNorm(c.stream)) << c.what;
  }

  // The kit reads the frame as the relay of a stream.
  const auto plain = testnet::avframe::streamFromData(bytesFromHex(cases[2].data));
  ASSERT_TRUE(plain);
  CAVGStreamPacketCodec codec;
  tagStreamPacket* packet = nullptr;
  ASSERT_TRUE(codec.Decode(reinterpret_cast<const unsigned char*>(plain->data()), static_cast<uint32_t>(plain->size()),
                           &packet, nullptr));
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(packet->wSubCmd, kStreamSubCmdServer);
  EXPECT_EQ(packet->dwSeq, 0x12346u);
  EXPECT_EQ(packet->u64Uin, 0x100002711ull);
  EXPECT_EQ(packet->dwRoomID, 70021u);
  EXPECT_EQ(packet->dwRoomWord, 0xA1B2C3D4u);
  EXPECT_EQ(packet->dwSendTick, 0x11223344u);
  EXPECT_EQ(avtest::fromField(packet->bufBody), bytesFromHex(kPayloadHex));
  packet->Release();
}

TEST(StreamFromDataTest, FramesThatAreNotReliableUdpDataGiveNone) {
  const struct {
    const char* what;
    const char* frame;
  } cases[] = {
      {"an acknowledgement",
       "02 002A 00012345 00A2 00012345 00002711 00011185 A1B2C3D4 5566 11223344 0A0B0C0D 01 766F696365 03"},
      {"a request",
       "02 002A 00012345 01A5 00012345 00002711 00011185 A1B2C3D4 5566 11223344 0A0B0C0D 01 766F696365 03"},
      {"a stream frame", "02 0023 00000006 0017 0000000000002711 0000002A 01020304 0000004D 6D65646961 03"},
      {"a length that is not the frame's",
       "02 002B 00012345 00A4 00012345 00002711 00011185 A1B2C3D4 5566 11223344 0A0B0C0D 01 766F696365 03"},
      {"no end byte",
       "02 002A 00012345 00A4 00012345 00002711 00011185 A1B2C3D4 5566 11223344 0A0B0C0D 01 766F696365 04"},
      {"a head cut inside its times", "02 0016 00012345 00A4 00012345 00002711 00011185 03"},
      {"an extension past the end",
       "02 0037 00012346 01A4 0000000100002711 00011185 A1B2C3D4 5566 0000000A11223344 01 00000007 00FF 6578"
       " 0A0B0C0D 01 766F696365 03"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(testnet::avframe::streamFromData(bytesFromHex(c.frame))) << c.what;
  }
}

// --- the hello reports -------------------------------------------------------------

// A binary hello body (83 bytes) whose fields 5 and 6 are the report.
std::string helloBody(uint32_t expected, uint32_t received) {
  Writer w;
  for (int i = 0; i < 4; ++i) w.u32(0);
  w.u32(expected).u32(received);
  for (int i = 0; i < 4; ++i) w.u32(0);
  w.u16(0).u8(0).u32(0).u16(0).u16(32).raw(std::string(32, '\0'));
  return w.take();
}

// A protobuf hello body: GroupVideoBodyReq {3: LostDataUploadReq {5:
// received, 6: expected}}.
std::string pbHelloBody(uint32_t expected, uint32_t received) {
  const std::string upload = "\x28" + varint(received) + "\x30" + varint(expected);
  return "\x1A" + varint(upload.size()) + upload;
}

TEST(HelloReportTest, BothFormsGiveExpectedAndReceived) {
  const std::string binary = bytesFromHex(
      "00000000 00000000 00000000 00000000 00000064 00000061 00000000 00000000 00000000 00000000"
      " 0000 00 00000000 0000 0020 " + std::string(64, '0'));
  ASSERT_EQ(binary.size(), 83u);
  ASSERT_EQ(binary, helloBody(100, 97));
  const auto report = testnet::avframe::helloReport(binary);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->expected, 100u);
  EXPECT_EQ(report->received, 97u);
  EXPECT_FALSE(testnet::avframe::helloReport(binary.substr(0, 23))) << "cut inside field 6";

  const struct {
    const char* what;
    const char* upload;
    bool reads;
    uint32_t expected, received;
  } cases[] = {
      {"fields 5 and 6", "28 61 30 64", true, 100, 97},
      {"among others, in another order", "08 01 30 E8 07 12 02 AA BB 28 E1 07", true, 1000, 993},
      {"none of them", "08 01", true, 0, 0},
      {"a varint cut short", "30 E8", false, 0, 0},
  };
  for (const auto& c : cases) {
    const auto pb = testnet::avframe::pbHelloReport(bytesFromHex(c.upload));
    ASSERT_EQ(pb.has_value(), c.reads) << c.what;
    if (!pb) continue;
    EXPECT_EQ(pb->expected, c.expected) << c.what;
    EXPECT_EQ(pb->received, c.received) << c.what;
  }
}

// --- the policy --------------------------------------------------------------------

enum class Form { Binary, Protobuf };

// One report period: the sender B sends `frames` stream frames, leaving
// `skipped` numbers out; the listener A reports `expected` and `received`.
struct Step {
  uint32_t frames;
  uint32_t skipped;
  uint32_t expected;
  uint32_t received;
};

// The protobuf sub-command of a frame of kind 0x28, as the kit reads it; 0
// for any other frame.
uint32_t pbSub(const std::string& frame) {
  if (frame.empty() || static_cast<uint8_t>(frame[0]) != 0x28) return 0;
  CPBCmdPacketCodec codec;
  tagPBCmdPacket* packet = nullptr;
  if (!codec.Decode(reinterpret_cast<const unsigned char*>(frame.data()), static_cast<uint32_t>(frame.size()), &packet,
                    nullptr) ||
      !packet) {
    return 0;
  }
  const uint32_t sub = packet->dwSubCmd;
  packet->Release();
  return sub;
}

// A room of the on-loss server: A listens (its reports are the steps'),
// B sends, C listens and reports all it was sent.
class PolicyRoom {
 public:
  explicit PolicyRoom(Form form, const testnet::AvFaults* faultsOfA = nullptr) : form_(form) {
    testnet::AvServerOptions o;
    o.secret = "room-secret-one";
    o.reliableUdp = testnet::AvReliableUdp::OnLoss;
    std::string why;
    EXPECT_TRUE(server.start(o, &why)) << why;
    a = AvServerTest::Join(server, 10001, kPolicyRoom);
    b = AvServerTest::Join(server, 10002, kPolicyRoom);
    c = AvServerTest::Join(server, 10003, kPolicyRoom);
    if (faultsOfA) server.setFaults(a.uin, testnet::AvDirection::ToClient, *faultsOfA);
  }
  ~PolicyRoom() { server.stop(); }

  // B's next frames: every (frames / skipped)th number is left out.
  void send(uint32_t frames, uint32_t skipped) {
    const uint32_t every = skipped ? frames / skipped : 0;
    for (uint32_t i = 0; i < frames; ++i) {
      if (every && i % every == every / 2) ++senderSeq_;
      b.client->send(avtest::kitStream(++senderSeq_, b.uin, b.roomId, b.roomWord, kSound));
    }
  }
  // `n` of B's stream frames reach `m`; their numbers, in order.
  std::vector<uint32_t> take(Member& m, uint32_t n) {
    std::vector<uint32_t> seqs;
    for (uint32_t i = 0; i < n; ++i) {
      const auto frame = m.client->recvSub(testnet::kAvStreamDown);
      EXPECT_TRUE(frame) << m.uin << " got " << i << " of " << n;
      if (!frame) break;
      Reader r(*frame);
      uint8_t kind = 0;
      uint16_t length = 0;
      uint32_t seq = 0;
      EXPECT_TRUE(r.u8(kind) && r.u16(length) && r.u32(seq));
      seqs.push_back(seq);
    }
    return seqs;
  }
  // `m`'s hello with its report, answered.
  void hello(Member& m, uint32_t expected, uint32_t received) {
    if (form_ == Form::Binary) {
      EXPECT_TRUE(AvServerTest::Ask(m, testnet::kAvHello, helloBody(expected, received))) << m.uin;
      return;
    }
    m.client->send(avtest::pbRequest(++m.seq, testnet::kAvPbHello, m.uin, m.roomId, m.roomWord, m.key,
                                     pbHelloBody(expected, received)));
    EXPECT_TRUE(m.client->recvMatching([](const std::string& f) { return pbSub(f) == testnet::kAvPbHelloReply; }))
        << m.uin;
  }
  // One round trip after a frame's answer: the server has acted on every
  // frame it answered before (its loop takes one frame at a time).
  void settle() { EXPECT_TRUE(AvServerTest::Ask(c, testnet::kAvWorkMode, "")); }

  void step(const Step& s) {
    send(s.frames, s.skipped);
    take(a, s.frames);
    take(c, s.frames);
    hello(a, s.expected, s.received);
    hello(c, s.frames, s.frames);
    hello(b, 0, 0);
    settle();
  }

  bool pushedTo(const Member& m) const { return pushesTo(m) > 0; }
  // The reliable-UDP pushes `m` was sent (each under a sequence of its
  // own, sent again under it until answered).
  size_t pushesTo(const Member& m) const {
    std::set<uint32_t> seqs;
    for (const testnet::AvFrameRecord& f : server.frames()) {
      const bool push = f.direction == testnet::AvDirection::ToClient && f.subCmd == testnet::kAvSelectAbilityPush;
      if (push && f.uin == m.uin) seqs.insert(f.seq);
    }
    return seqs.size();
  }

  testnet::AvServer server;
  Member a, b, c;

 private:
  Form form_;
  uint32_t senderSeq_ = 1000;
};

const Step kClean{100, 0, 100, 100};

TEST(AvServerLossPolicyTest, SustainedLossSwitchesTheLossyListenerAndItsSender) {
  const struct {
    const char* what;
    std::vector<Step> steps;
    bool a, b;  // pushed reliable UDP
  } cases[] = {
      {"clean reports", {kClean, kClean, kClean, kClean}, false, false},
      {"one report at 10 %", {{100, 0, 100, 90}, kClean, kClean, kClean}, false, false},
      {"a burst across two reports", {{100, 0, 100, 95}, {100, 0, 100, 95}, kClean, kClean}, false, false},
      {"two lossy, a clean one, two lossy",
       {{100, 0, 100, 96}, {100, 0, 100, 96}, kClean, {100, 0, 100, 96}, {100, 0, 100, 96}},
       false,
       false},
      {"three reports at 3 %", {{100, 0, 100, 97}, {100, 0, 100, 97}, {100, 0, 100, 97}}, true, true},
      {"four reports at 2 %", {{100, 0, 100, 98}, {100, 0, 100, 98}, {100, 0, 100, 98}, {100, 0, 100, 98}}, false,
       false},
      // The listener saw the gaps of the sender's uplink, not its own.
      {"gaps in the sender's stream", {{100, 5, 105, 100}, {100, 5, 105, 100}, {100, 5, 105, 100}}, false, true},
      // It expected frames the server never sent it (another sender's,
      // camera video it does not view).
      {"more expected than the server sent", {{100, 0, 150, 100}, {100, 0, 150, 100}, {100, 0, 150, 100}}, false,
       false},
      {"too few packets to judge", {{20, 0, 20, 10}, {20, 0, 20, 10}, {20, 0, 20, 10}, {20, 0, 20, 10}}, false, false},
  };
  for (const Form form : {Form::Binary, Form::Protobuf}) {
    const char* formName = form == Form::Binary ? "0x15" : "0x115";
    for (const auto& c : cases) {
      PolicyRoom room(form);
      for (size_t i = 0; i < c.steps.size(); ++i) {
        room.step(c.steps[i]);
        // Never before the third report of a run.
        if (i + 1 < testnet::kAvLossReports) ASSERT_FALSE(room.pushedTo(room.a)) << c.what << " " << formName;
      }
      EXPECT_EQ(room.pushedTo(room.a), c.a) << c.what << " " << formName;
      EXPECT_EQ(room.pushedTo(room.b), c.b) << c.what << " " << formName;
      EXPECT_FALSE(room.pushedTo(room.c)) << c.what << " " << formName << ": C sends nothing and hears all";
    }
  }
}

// The server's own seeded loss on the stream frames toward A: A reports
// what reached it as the kit counts it (from the first number of the
// period, the span to the highest, at least the frames counted), and from
// the third lossy report on A and its sender are switched.
TEST(AvServerLossPolicyTest, SeededLossOnTheStreamFramesTowardAListenerSwitchesIt) {
  testnet::AvFaults faults;
  faults.seed = 219;
  faults.lossPercent = 10;
  faults.subCmds = {testnet::kAvStreamDown};
  PolicyRoom room(Form::Binary, &faults);
  size_t fatesSeen = 0;
  int reports = 0;
  while (!room.pushedTo(room.a) && reports < 12) {
    room.send(100, 0);
    // B's hello is answered after its frames were relayed: their fates
    // are listed.
    room.hello(room.b, 0, 0);
    const std::vector<testnet::AvFate> fates = room.server.fates();
    uint32_t arrive = 0;
    for (size_t i = fatesSeen; i < fates.size(); ++i) {
      EXPECT_EQ(fates[i].subCmd, testnet::kAvStreamDown);
      arrive += fates[i].dropped ? 0 : 1;
    }
    fatesSeen = fates.size();
    const std::vector<uint32_t> seqs = room.take(room.a, arrive);
    room.take(room.c, 100);
    ASSERT_FALSE(seqs.empty());
    uint32_t last = seqs.front();
    for (uint32_t seq : seqs) last = std::max(last, seq);
    const uint32_t expected = std::max<uint32_t>(last - (seqs.front() - 1), static_cast<uint32_t>(seqs.size()));
    room.hello(room.a, expected, static_cast<uint32_t>(seqs.size()));
    room.hello(room.c, 100, 100);
    room.settle();
    ++reports;
    if (reports < static_cast<int>(testnet::kAvLossReports)) {
      ASSERT_FALSE(room.pushedTo(room.a)) << "switched at report " << reports;
    }
  }
  EXPECT_TRUE(room.pushedTo(room.a)) << reports << " reports";
  EXPECT_TRUE(room.pushedTo(room.b));
  EXPECT_FALSE(room.pushedTo(room.c));
  EXPECT_GT(room.server.counters().dropped, 0u);
}

// After the switch B's reliable-UDP data reaches A, whose downlink lost, as
// data-in, and C, whose downlink is clean, as the plain stream frame of its
// head; a copy B sends again (its acknowledgement lost) reaches A again
// but not C.
TEST(AvServerLossPolicyTest, ASwitchedSendersDataIsDataInOnlyForTheLossyListener) {
  PolicyRoom room(Form::Binary);
  for (int i = 0; i < static_cast<int>(testnet::kAvLossReports); ++i) room.step({100, 0, 100, 90});
  ASSERT_TRUE(room.pushedTo(room.a));
  ASSERT_TRUE(room.pushedTo(room.b));

  const std::string data = avtest::udtFrameV2(room.b, testnet::kAvUdtData, 500, 1, 7, kSound);
  std::string dataIn = data;
  dataIn[7] = 0x01;
  dataIn[8] = static_cast<char>(testnet::kAvUdtDataIn);
  // 02, length, seq 500, 0x18, user, room, word, tick (the u64 time 6),
  // the media, 03.
  Writer w;
  w.u8(2).u16(static_cast<uint16_t>(29 + kSound.size() + 1)).u32(500).u16(0x18).u64(room.b.uin).u32(room.b.roomId);
  const std::string plain = w.u32(room.b.roomWord).u32(6).raw(kSound).u8(3).take();
  const uint16_t dataInSub = testnet::kAvUdtDataIn + testnet::kAvUdtV2;

  room.b.client->send(data);
  EXPECT_EQ(room.a.client->recvSub(dataInSub), std::optional<std::string>(dataIn));
  EXPECT_EQ(room.c.client->recvSub(testnet::kAvStreamDown), std::optional<std::string>(plain));
  room.b.client->send(data);
  EXPECT_EQ(room.a.client->recvSub(dataInSub), std::optional<std::string>(dataIn)) << "the copy";
  const std::string next = avtest::udtFrameV2(room.b, testnet::kAvUdtData, 501, 1, 8, kSound);
  room.b.client->send(next);
  EXPECT_TRUE(room.a.client->recvSub(dataInSub));
  const auto plainNext = room.c.client->recvSub(testnet::kAvStreamDown);
  ASSERT_TRUE(plainNext);
  EXPECT_EQ(plainNext->substr(3, 4), std::string("\0\0\x01\xF5", 4)) << "the next packet, not the copy";
  // Three data-in frames went out, all of them A's: none reached C.
  size_t dataInFrames = 0;
  for (const testnet::AvFrameRecord& f : room.server.frames()) {
    dataInFrames += f.direction == testnet::AvDirection::ToClient && f.subCmd == dataInSub ? 1 : 0;
  }
  EXPECT_EQ(dataInFrames, 3u);
}

// A member's second room request, with no quit before it, is a new entry
// for the policy too: what it kept of the first entry (the push, the
// lossy periods) is forgotten, the member is not pushed at the new entry's
// first hellos, and a lossy uplink in the new entry pushes it again once it
// is lossy three periods in a row.
TEST(AvServerLossPolicyTest, AMemberThatEntersAgainWithoutQuittingIsPushedAgainOnItsNextLossyUplink) {
  // B's stream leaves 5 of 105 numbers out; A and C lose nothing of it.
  constexpr Step kLossyUplink{100, 5, 105, 100};
  for (const Form form : {Form::Binary, Form::Protobuf}) {
    const char* formName = form == Form::Binary ? "0x15" : "0x115";
    PolicyRoom room(form);
    for (uint32_t i = 0; i < testnet::kAvLossReports; ++i) room.step(kLossyUplink);
    ASSERT_EQ(room.pushesTo(room.b), 1u) << formName << ": pushed in its first entry";
    // The room request again, on the same connection.
    room.b.client->send(avtest::kitRequest(++room.b.seq, testnet::kAvRoomRequest, room.b.uin, 0, 0, room.b.key,
                                           Writer().u32(0).take()));
    const auto entered = room.b.client->recvSub(testnet::kAvRoomReply);
    ASSERT_TRUE(entered) << formName;
    ASSERT_EQ(avtest::kitReply(*entered).result, 0u) << formName;
    for (uint32_t i = 0; i < testnet::kAvLossReports; ++i) {
      room.step(kLossyUplink);
      if (i + 1 < testnet::kAvLossReports) {
        ASSERT_EQ(room.pushesTo(room.b), 1u) << formName << ": pushed again at lossy period " << i + 1;
      }
    }
    EXPECT_EQ(room.pushesTo(room.b), 2u) << formName << ": pushed again in its second entry";
    EXPECT_FALSE(room.pushedTo(room.a)) << formName;
    EXPECT_FALSE(room.pushedTo(room.c)) << formName;
  }
}

// A version-2 sender numbers each subtype's packets from 1 again on every
// entry. When it quits and enters again (or enters again without
// quitting), its new packets are no copies of its old ones: a plain
// listener hears every one, and they count in its uplink figure.
TEST(AvServerLossPolicyTest, ASenderThatEntersAgainIsHeardAgainAndCountedAgain) {
  const struct {
    const char* what;
    bool quits;
  } cases[] = {{"quits and enters again", true}, {"enters again without quitting", false}};
  for (const auto& c : cases) {
    PolicyRoom room(Form::Binary);
    // Packets 1 to 22 of subtype 1 (head and sender sequence alike),
    // `skipped` left out; C takes each one as a plain stream frame.
    const auto sendAndHear = [&](Member& sender, const std::set<uint32_t>& skipped) {
      std::vector<uint32_t> sent;
      for (uint32_t seq = 1; seq <= 22; ++seq) {
        if (skipped.count(seq)) continue;
        sender.client->send(avtest::udtFrameV2(sender, testnet::kAvUdtData, seq, 1, seq, kSound));
        sent.push_back(seq);
      }
      EXPECT_EQ(room.take(room.c, static_cast<uint32_t>(sent.size())), sent) << c.what;
    };
    sendAndHear(room.b, {});
    room.hello(room.b, 0, 0);
    if (c.quits) ASSERT_TRUE(AvServerTest::Ask(room.b, testnet::kAvQuit, Writer().u32(0).u32(0).take())) << c.what;
    Member back = AvServerTest::Join(room.server, room.b.uin, kPolicyRoom);
    sendAndHear(back, {5, 17});
    // Its hello: 2 of 22 numbers skipped, 909 in 0.01 % units.
    const auto hello = AvServerTest::Ask(back, testnet::kAvHello, helloBody(0, 0));
    ASSERT_TRUE(hello) << c.what;
    EXPECT_EQ(improto_test::hexOf(hello->body), improto_test::hexNorm("038D 0000 0000 0000")) << c.what;
  }
}

}  // namespace
