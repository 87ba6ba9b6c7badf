/*
 * Checks how a room logic treats what the server pushes to it, over a connection to a loopback
 * test server. A test normally enters the room, sends a push, waits until the room has dealt with
 * it, then compares three records: events at the room sink, frames the server received, and log
 * lines. The room state is the gate they share: a push is handled in the room and dropped outside
 * it. Where a push is answered, the reply has the push's sub-command plus one, as 0x19 and 0x1A.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AVGRoomLogicTestSupport.h"
#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessorImpl.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDT/AVGUdtSend.h"

namespace roomlogicpush_test {

using roomlogictest::loopbackServer;
using roomlogictest::RoomLogicServerTest;
using roomtest::rawHex;
using testnet::AvDirection;

// A member push body without changes: count 0, the update sequence, a
// trailing word.
std::string memberPush(uint32_t seq) {
  std::string body = rawHex("0000");
  // Highest byte first: sequence 100 goes out as 00 00 00 64, which makes the whole body ten
  // bytes.
  for (int shift = 24; shift >= 0; shift -= 8) body.push_back(static_cast<char>((seq >> shift) & 0xFF));
  return body + rawHex("00000000");
}

// The QoS parameter push: an ability option holding only its UDT block
// (tag 18), then the trailing word.
std::string qosPush(const std::string& udtBlockHex) {
  // The block is built first because its length goes out ahead of it, high byte first: a block of
  // 19 bytes puts 00 13 after the tag.
  const std::string block = rawHex(udtBlockHex);
  std::string body = rawHex("0001 0012");
  body.push_back(static_cast<char>(block.size() >> 8));
  body.push_back(static_cast<char>(block.size() & 0xFF));
  return body + block + rawHex("00000000");
}

class RoomPushTest : public RoomLogicServerTest {
 protected:
  // Counts from the start of the test, so callers compare with a running total or with a count
  // taken beforehand.
  size_t toServer(uint16_t sub) { return framesOf(sub, AvDirection::ToServer).size(); }
  // A push goes out and the room has taken it: a member push sent right
  // after it is answered (frames of one connection keep their order).
  void pushAndSettle(uint16_t sub, const std::string& body, bool pb = false) {
    // A failed ASSERT leaves this helper alone; the calling test runs on to its next line.
    ASSERT_TRUE(pb ? server_.pushPb(csproctest::kProcUin, sub, body) : server_.push(csproctest::kProcUin, sub, body));
    roundTrip();
  }
  // Outside the room the member push is let in no more, but its line says
  // that the room has come to it.
  void roundTrip() {
    // State and both counts are read before the push goes out; read later, they could already
    // include its effect and the wait would never see them grow.
    const uint32_t state = room_->GetRoomState();
    const std::string ignored = "ignore sc push:0x19 room state:" + std::to_string(state);
    const size_t answered = toServer(0x1A);
    const int lines = lines_.count(ignored);
    ASSERT_TRUE(server_.push(csproctest::kProcUin, 0x19, memberPush(++seq_)));
    if (state == kRoomStateInRoom) ASSERT_TRUE(wait([&] { return toServer(0x1A) > answered; }));
    else ASSERT_TRUE(wait([&] { return lines_.count(ignored) > lines; }));
    drainRoomTask();
  }
  void setState(uint32_t state) {
    // Runs on the room's own work task, so the change cannot fall into the middle of a push being
    // handled there. The lambda captures by reference and so has to finish before this returns.
    ASSERT_TRUE(xptasktest::runOn(room_->GetWorkTask(), [&] { room_->SetRoomState(state); }));
  }
  // Hands out a borrowed pointer: callers must not release it, nor use it once the room has
  // dropped its processor. Null when the room has no processor or one of another class.
  CAVGCsProcessor* processor() {
    ICoreCsProcessor* p = nullptr;
    if (!room_->GetCsProcessor(&p)) return nullptr;
    p->Release();  // the room keeps it
    return dynamic_cast<CAVGCsProcessor*>(p);
  }
  // Starts at 100, away from the sequences 1 to 3 that tests write out themselves.
  uint32_t seq_ = 100;
  // A fixture member, so it is collecting before enter() runs.
  roomtest::WriterLines lines_;
};

TEST_F(RoomPushTest, TheRoomStateDecidesWhichPushesAreLetIn) {
  enter();
  // In the room every push is let in: the member push is answered.
  ASSERT_TRUE(server_.push(csproctest::kProcUin, 0x19, memberPush(1)));
  ASSERT_TRUE(wait([&] { return toServer(0x1A) == 1; }));

  struct Case {
    uint32_t state;
    const char* line;
  };
  const Case cases[] = {
      {kRoomStateAccepting, "ignore sc push:0x19 room state:2"},
      {kRoomStateIdle, "ignore sc push:0x19 room state:0"},
  };
  // Each round ends back in the room, so the next one starts from the same state. The two log
  // lines differ in the state number, which is why each is expected exactly once.
  for (const Case& c : cases) {
    setState(c.state);
    ASSERT_TRUE(server_.push(csproctest::kProcUin, 0x19, memberPush(2)));
    ASSERT_TRUE(wait([&] { return lines_.count(c.line) == 1; })) << c.line;
    // Checked after the log line has shown that the push was judged; before that, an unchanged
    // count would prove nothing.
    EXPECT_EQ(toServer(0x1A), 1u);
    drainRoomTask();
    setState(kRoomStateInRoom);
  }
  // Only the member push of state 3 and the one sent now were answered.
  ASSERT_TRUE(server_.push(csproctest::kProcUin, 0x19, memberPush(3)));
  ASSERT_TRUE(wait([&] { return toServer(0x1A) == 2; }));
  // Drained and counted again, so that a late third answer would show up.
  drainRoomTask();
  EXPECT_EQ(toServer(0x1A), 2u);
}

TEST_F(RoomPushTest, AFrameRebuiltFromPartsPassesAdmissionAgain) {
  enter();
  ASSERT_TRUE(server_.push(csproctest::kProcUin, 0x19, memberPush(1)));
  ASSERT_TRUE(wait([&] { return toServer(0x1A) == 1; }));
  const auto pushed = framesOf(0x19, AvDirection::ToClient);
  ASSERT_FALSE(pushed.empty());
  // The same push as a rebuilt frame, under a sequence not seen yet.
  std::string frame = pushed.back().bytes;
  ASSERT_GT(frame.size(), 7u);
  // Bytes 3 to 6 hold the frame's sequence, now 0x5A5A5A5A.
  frame[3] = frame[4] = frame[5] = frame[6] = static_cast<char>(0x5A);
  CAVGCsProcessor* proc = processor();
  ASSERT_NE(proc, nullptr);
  // Points into the string's own storage, so the later write to frame[6] reaches the second
  // delivery too. The string must not be resized in between.
  const auto bytes = reinterpret_cast<const uint8_t*>(frame.data());
  const auto length = static_cast<uint32_t>(frame.size());

  setState(kRoomStateAccepting);
  // True here means that the frame was taken in, not that its push was let in: the state check
  // still drops it, as the log line below shows.
  ASSERT_TRUE(xptasktest::runOn(room_->GetWorkTask(), [&] { EXPECT_TRUE(proc->RecvMergedPacket(bytes, length)); }));
  drainRoomTask();
  EXPECT_EQ(lines_.count("ignore sc push:0x19 room state:2"), 1);

  setState(kRoomStateInRoom);
  // Makes the sequence 0x5A5A5A5B, distinct from the delivery that was just dropped.
  frame[6] = static_cast<char>(0x5B);
  ASSERT_TRUE(xptasktest::runOn(room_->GetWorkTask(), [&] { EXPECT_TRUE(proc->RecvMergedPacket(bytes, length)); }));
  ASSERT_TRUE(wait([&] { return toServer(0x1A) == 2; }));
}

TEST_F(RoomPushTest, AProtobufPushOutsideTheRoomIsDroppedSilently) {
  enter();
  const std::string redirect = rawHex("82 01 06 0A 02 61 62 10 07");
  setState(kRoomStateAccepting);
  pushAndSettle(0x31F, redirect, true);
  EXPECT_EQ(sink_->countOf("IpRedirect"), 0u);
  EXPECT_EQ(toServer(0x320), 0u);
  // Dropped silently covers the log as well: no line may mention the redirect.
  for (const std::string& line : lines_.all()) EXPECT_EQ(line.find("ipredirect"), std::string::npos) << line;

  // In the room it is decoded, raised and answered with an empty field 16.
  setState(kRoomStateInRoom);
  pushAndSettle(0x31F, redirect, true);
  ASSERT_EQ(sink_->countOf("IpRedirect"), 1u);
  // The 7 is the last value of the pushed bytes.
  EXPECT_EQ(sink_->eventsOf("IpRedirect")[0].a, 7);
  ASSERT_TRUE(wait([&] { return toServer(0x320) == 1; }));
  const std::string answer = framesOf(0x320, AvDirection::ToServer)[0].bytes;
  ASSERT_GE(answer.size(), 4u);
  // 82 01 00 is field 16 with length zero; 29 is the byte that closes the frame.
  EXPECT_EQ(answer.substr(answer.size() - 4), rawHex("82 01 00 29"));
}

TEST_F(RoomPushTest, AnIpRedirectWithoutARoomSinkIsNotAnswered) {
  // A room connected to the server but never given a sink.
  const uint8_t key[] = {1, 2, 3};
  const tagAVGServerAddr server = loopbackServer(server_.tcpPort());
  ASSERT_TRUE(room_->Create(0, &server, 1, key, sizeof key, owner_, nullptr));
  ICoreCsProcessor* proc = nullptr;
  ASSERT_TRUE(room_->ConnectNextServer(&proc));
  ASSERT_TRUE(proc->AsynConnect());
  ASSERT_TRUE(wait([&] { return proc->GetCsState() == kCsStateConnected; }));
  // Forced, since no request was made; without it the state check would drop the push before the
  // sink mattered.
  setState(kRoomStateInRoom);
  const std::string body = rawHex("82 01 06 0A 02 61 62 10 07");
  // Calls the room's receive method directly, without the server. The packet's first reference
  // belongs to this lambda, which releases it after the call.
  const auto deliver = [&] {
    auto* packet = new tagPBCmdPacket();
    packet->dwSubCmd = 0x31F;
    packet->dwSeq = 9;
    packet->u64Uin = csproctest::kProcUin;
    packet->bufBody.SetBuf(body.data(), static_cast<uint32_t>(body.size()));
    room_->CsSink_OnRecvScPBPush(packet);
    packet->Release();
    drainRoomTask();
  };
  deliver();
  // The log names the room by its address cut to an int, so the expected text needs the same cast.
  EXPECT_EQ(lines_.count("this[" + std::to_string(static_cast<int>(reinterpret_cast<uintptr_t>(room_))) + "]"), 1);
  ASSERT_TRUE(xptasktest::settle(room_->GetWorkTask()));
  // The same push once a sink is held goes out answered, so the silence
  // above was the missing sink's.
  ASSERT_TRUE(room_->Create(0, &server, 1, key, sizeof key, owner_, sink_));
  deliver();
  ASSERT_TRUE(wait([&] { return toServer(0x320) == 1; }));
  EXPECT_EQ(sink_->countOf("IpRedirect"), 1u);
  // ConnectNextServer handed this reference to the test.
  proc->Release();
}

TEST_F(RoomPushTest, AnUnknownPushIsRaisedWholeAndNotAnswered) {
  enter();
  pushAndSettle(0x55, rawHex("01020304"));
  // pushAndSettle has already seen a later member push through, so the zero answers below are not
  // just a check made too early.
  EXPECT_EQ(sink_->countOf("OtherPush"), 1u);
  EXPECT_EQ(toServer(0x56), 0u);
  EXPECT_EQ(lines_.count("RecvScPush. subcmd=85, u64uin=" + std::to_string(csproctest::kProcUin) + "."), 1);
}

TEST_F(RoomPushTest, AShortUDTBlockChangesNothingButTheQosPushIsStillAnswered) {
  enter();
  // Both blocks have the enable byte 01, so it is their length that keeps reliable UDP off; the
  // full block used in the tests below has 19 bytes.
  pushAndSettle(0x1B, qosPush("01 0064 0032 01F4 000A 0064 0032 0000"));  // 15 bytes
  pushAndSettle(0x1B, qosPush("01 0064 0032 01F4 000A 0064 0032 0000 00"));  // 16 bytes
  EXPECT_EQ(sink_->countOf("QosPush"), 2u);
  ASSERT_TRUE(wait([&] { return toServer(0x1C) == 2; }));
  for (const auto& f : framesOf(0x1C, AvDirection::ToServer)) {
    ASSERT_EQ(f.bytes.size(), 34u);
    // The last five of the 34 bytes: a zero word, then the closing 03.
    EXPECT_EQ(f.bytes.substr(29), rawHex("00000000 03"));
  }
  CAVGCsProcessor* proc = processor();
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(proc->UDTMode(), 0u);
  EXPECT_FALSE(proc->HasUDTSend());
}

TEST_F(RoomPushTest, AnEnabledUDTBlockSwitchesReliableUDPOnWithItsParameters) {
  enter();
  // A disabled full block changes nothing.
  pushAndSettle(0x1B, qosPush("00 0064 0032 01F4 000A 0064 0032 0000 0190 0005"));
  CAVGCsProcessor* proc = processor();
  ASSERT_NE(proc, nullptr);
  EXPECT_FALSE(proc->HasUDTSend());
  // The words in order: 0258 is the queue period 600, 012C the shortest resend 300, 0320 the
  // longest 800, 00C8 the RTT delta 200, and the last, 0007, the resend limit. They differ from
  // the disabled block's, so a mix-up would show.
  pushAndSettle(0x1B, qosPush("01 0258 012C 0320 00C8 0064 0032 0000 0190 0007"));
  ASSERT_TRUE(wait([&] { return toServer(0x1C) == 2; }));
  EXPECT_EQ(proc->UDTMode(), 1u);
  // The sender exists only when the mode was on before it was asked for,
  // and it took the block's parameters (its default timer resend count).
  ASSERT_TRUE(proc->HasUDTSend());
  const tagUDTSendParams& params = proc->UDTSender()->Params();
  EXPECT_EQ(params.wQueuePeriod, 600);
  EXPECT_EQ(params.wResendMin, 300);
  EXPECT_EQ(params.wResendMax, 800);
  EXPECT_EQ(params.wRTTDelta, 200);
  EXPECT_EQ(params.wMaxResendCnt, 7);
  EXPECT_EQ(params.wTimerResendCnt, 10);
}

// A server cannot switch a member back: a later push whose enable is 0
// (the binary QoS push's first byte, the protobuf one's UDTParam field 9)
// leaves reliable UDP on with the parameters it had.
TEST_F(RoomPushTest, ALaterPushWithEnableZeroLeavesReliableUdpOn) {
  const struct {
    const char* what;
    uint16_t sub;
    bool pb;
    std::string on, off;
    uint16_t queuePeriod;
  } cases[] = {
      {"QoS push", 0x1B, false, qosPush("01 0258 012C 0320 00C8 0064 0032 0000 0190 0007"),
       qosPush("00 0064 0032 01F4 000A 0064 0032 0000 0190 0005"), 600},
      // {4: {3: NetControl {1: UDTParam {1: queue period, 9: enable, 11: 11}}}}
      {"protobuf ability selection", 0x11B, true, rawHex("22 0B 1A 09 0A 07 08 D0 0F 48 01 58 0B"),
       rawHex("22 0B 1A 09 0A 07 08 E8 07 48 00 58 0B"), 2000},
  };
  enter();
  CAVGCsProcessor* proc = processor();
  ASSERT_NE(proc, nullptr);
  // Both cases run on one connection: the second finds reliable UDP already on with period 600, so
  // its 2000 also shows that a later enabling push replaces the parameters.
  for (const auto& c : cases) {
    pushAndSettle(c.sub, c.on, c.pb);
    ASSERT_EQ(proc->UDTMode(), 1u) << c.what;
    ASSERT_TRUE(proc->HasUDTSend()) << c.what;
    ASSERT_EQ(proc->UDTSender()->Params().wQueuePeriod, c.queuePeriod) << c.what;
    // The disabling push carries another period, 100 against 600 and 1000 against 2000, so
    // parameters taken from it would be noticed.
    pushAndSettle(c.sub, c.off, c.pb);
    EXPECT_EQ(proc->UDTMode(), 1u) << c.what;
    EXPECT_TRUE(proc->HasUDTSend()) << c.what;
    EXPECT_EQ(proc->UDTSender()->Params().wQueuePeriod, c.queuePeriod) << c.what << ": the disabling push's period";
  }
}

TEST_F(RoomPushTest, NetStatePushesShareOneHandlerAndKickOutReachesTheSink) {
  enter();
  const std::string states = rawHex("0001 0000000000002711 0001 00000005 00000000");
  pushAndSettle(0x2D, states);
  Sc0x2D_0x2E::CScPushHandler* first = room_->GetNetStateHandler();
  ASSERT_NE(first, nullptr);
  // The same bytes again: the handler is reused, yet the push is raised and answered a second
  // time.
  pushAndSettle(0x2D, states);
  EXPECT_EQ(room_->GetNetStateHandler(), first);
  const auto netStates = sink_->eventsOf("NetState");
  ASSERT_EQ(netStates.size(), 2u);
  EXPECT_EQ(netStates[0].a, 1);
  ASSERT_TRUE(wait([&] { return toServer(0x2E) == 2; }));

  pushAndSettle(0x62, rawHex("00000001 0002 05 00000000"));
  const auto kicks = sink_->eventsOf("KickOut");
  ASSERT_EQ(kicks.size(), 1u);
  // The 05 byte of the body.
  EXPECT_EQ(kicks[0].a, 5);
  ASSERT_TRUE(wait([&] { return toServer(0x63) == 1; }));
  // The room stays; its owner decides.
  EXPECT_EQ(room_->GetRoomState(), kRoomStateInRoom);
}

TEST_F(RoomPushTest, ABanNoticeReachesTheRoomSinkAsABanRecordAndIsAnswered) {
  enter();
  ASSERT_TRUE(server_.pushBan(csproctest::kProcUin, 1, 0x2712, 60, 30, 0));
  // Waits for both, as the sink event and the reply travel separate ways.
  ASSERT_TRUE(wait([&] { return sink_->countOf("BanNotify") == 1 && toServer(0x2A) == 1; }));
  const auto ban = sink_->eventsOf("BanNotify")[0];
  EXPECT_EQ(ban.a, 1) << "type 1 is a ban";
  EXPECT_EQ(ban.b, 0x2712);
  ASSERT_TRUE(server_.pushBan(csproctest::kProcUin, 2, 0x2712, 0, 0, 0));
  ASSERT_TRUE(wait([&] { return sink_->countOf("BanNotify") == 2 && toServer(0x2A) == 2; }));
  // Type 2 arrives as 0, the lifting of the ban.
  EXPECT_EQ(sink_->eventsOf("BanNotify")[1].a, 0);
  const auto replies = framesOf(0x2A, AvDirection::ToServer);
  // The four bytes ahead of the frame's closing byte.
  EXPECT_EQ(replies.back().bytes.substr(replies.back().bytes.size() - 5, 4), std::string(4, '\0'));
}

TEST_F(RoomPushTest, SelfAudioSelectedIsReportedByTheNextHello) {
  enter();
  startHello();
  // The push by itself raises and answers nothing; the room keeps the fact until the hello tick
  // below.
  pushAndSettle(0x7F, "");
  EXPECT_EQ(sink_->countOf("SelfAudio"), 0u);
  EXPECT_EQ(toServer(0x80), 0u);
  ASSERT_TRUE(nextHello());
  const auto selected = sink_->eventsOf("SelfAudio");
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].a, 1);
}

TEST_F(RoomPushTest, OCNoticesStartAndStopTheOCPathAndKeepTheirOperation) {
  enter();
  const auto probes = [&] {
    size_t n = 0;
    for (const auto& f : server_.frames())
      if (f.link == testnet::AvLink::Oc && f.direction == AvDirection::ToServer) ++n;
    return n;
  };
  room_->OC_OnOCNotify(1, INADDR_LOOPBACK, server_.ocPort());
  EXPECT_EQ(room_->GetLastOCOperation(), 1u);
  ASSERT_TRUE(tickUntil([&] { return probes() > 0; }, 100, 50));
  CAVGCsProcessor* proc = processor();
  ASSERT_NE(proc, nullptr);
  room_->OC_OnOCNotify(0, 0, 0);
  EXPECT_EQ(room_->GetLastOCOperation(), 0u);
  EXPECT_EQ(proc->GetOCState(), 0u);
  // Taken after the stop; ten seconds of clock in five steps must then add no probe.
  const size_t stopped = probes();
  for (int i = 0; i < 5; ++i) advanceMs(2000);
  // Lets timers that came due run before the count is compared.
  ASSERT_TRUE(xptasktest::settle(proc->GetWorkTask()));
  EXPECT_EQ(probes(), stopped);

  // An operation other than 0 and 1 is logged as wrong but still remembered, and the next hello
  // copies it into the quality block.
  room_->OC_OnOCNotify(2, 0, 0);
  EXPECT_EQ(lines_.count("OC_OnOCNotify Wrong Oper[2]"), 1);
  EXPECT_EQ(room_->GetLastOCOperation(), 2u);
  startHello();
  ASSERT_TRUE(nextHello());
  tagAVGRoomQualityParam quality;
  ASSERT_TRUE(room_->GetQualityParam(&quality));
  EXPECT_EQ(quality.dwLastOCOperation, 2u);
}

}  // namespace roomlogicpush_test
