// The command processor against the loopback AV room server on a manual
// clock: frame lengths, matching replies by sub-command and sequence, time
// outs and the duplicate filter, connect failures, what reaches the sink,
// the statistics it writes, the OC path's duplicates and the reliable-UDP
// sender and receiver.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "CsProcessorTestSupport.h"
#include "tests/avkit/platform_client/Mobile/AVGSDK/RoomLogic/RoomLogicTestSupport.h"
#include "GroupVideoAccess.pb.h"
#include "tests/avkit/XPlatform/xputil/XPSocketTestSupport.h"
#include "avkit/XPlatform/xputil/BIChannel.h"
#include "avkit/XPlatform/xputil/xpnet.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDTCodec.h"

namespace csproctestcases {

using csproctest::kOtherUin;
using csproctest::kProcUin;
using csproctest::kRelation;
using csproctest::Outcome;
using csproctest::ProcRoom;
using csproctest::RecordingCallback;
using testnet::AvDirection;

std::string bytesOf(const roomtest::Bytes& b) { return std::string(b.begin(), b.end()); }
const uint8_t* raw(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// --- frame length ----------------------------------------------------------

struct LengthCase {
  const char* name;
  const char* hex;
  uint32_t expected;
};

TEST(CsFrameLengthTest, TellsTheLengthFromTheKindByte) {
  const LengthCase cases[] = {
      {"protobuf head 5 body 7", "28 00000005 00000007", 22},
      {"protobuf lengths past 32 bits", "28 FFFFFFFF 00000002 00", 0},
      {"command frame", "02 0123 00000000 0000", 0x0123},
      {"eight bytes", "02 0123 00000000 00", 0},
      {"other first byte", "03 0123 00000000 0000", 0},
  };
  for (const LengthCase& c : cases) {
    const roomtest::Bytes b = roomtest::hex(c.hex);
    EXPECT_EQ(AVGCsFrameLength(b.data(), static_cast<uint32_t>(b.size())), c.expected) << c.name;
  }
  EXPECT_EQ(AVGCsFrameLength(nullptr, 9), 0u);
}

class CsProcessorTest : public csproctest::ProcessorTest {
 protected:
  // A protobuf frame with an empty head: its sequence and sub-command stay
  // 0 when decoded.
  static std::string headlessPBFrame() { return bytesOf(roomtest::hex("28 00000000 00000002 0801 29")); }
};

TEST_F(CsProcessorTest, AnotherFirstByteIsDroppedAndClosesTheTcpStream) {
  ProcRoom& room = openRoom(true);
  const roomtest::Bytes other = roomtest::hex("05 0016 00000001 0062 0000000000002711 00000309 03");
  const uint64_t before = room.proc->DroppedCount();
  room.proc->RecvMergedPacket(other.data(), static_cast<uint32_t>(other.size()));
  EXPECT_EQ(room.proc->DroppedCount(), before + 1);
  EXPECT_EQ(room.sink->locked([&] { return room.sink->pushes.size(); }), 0u);

  // A peer whose stream starts with another byte: the length rule answers
  // 0 and the channel closes.
  xpsockettest::Listener listener;
  auto* sink = new csproctest::RecordingSink(&signal_);
  auto* proc = new CAVGCsProcessor();
  tagAVGServerAddr address;
  address.dwIP = htonl(INADDR_LOOPBACK);
  address.wPort = listener.port();
  address.cTcp = 1;
  ASSERT_TRUE(proc->CreateChannel(&address, sink));
  proc->SetCmdCoder(room.coder);
  proc->AsynConnect();
  const int peer = listener.accept();
  ASSERT_GE(peer, 0);
  ASSERT_TRUE(wait([&] { return proc->GetCsState() == kCsStateConnected; }));
  ASSERT_TRUE(xpsockettest::sendAll(peer, bytesOf(other)));
  EXPECT_TRUE(wait([&] { return proc->GetCsState() == kCsStateIdle; }));
  EXPECT_TRUE(xpsockettest::endsWithin(peer));
  ::close(peer);
  proc->Destroy();
  proc->Release();
  sink->Release();
}

// --- commands --------------------------------------------------------------

TEST_F(CsProcessorTest, TwoCommandsWithOneReplySubCommandAreToldApartBySequence) {
  ProcRoom& room = openRoom(true);
  // The first try of the first command goes unanswered; the second
  // command's reply comes first and must not complete the first.
  testnet::AvFaults faults;
  faults.unansweredFirst = 1;
  server_.setFaults(kProcUin, AvDirection::ToServer, faults);
  tagCsCmdDataSend* firstSend = nullptr;
  tagCsCmdDataSend* secondSend = nullptr;
  CScopePtr<RecordingCallback> first(command(room, testnet::kAvChangeState, bytesOf(roomtest::hex("03 00000000")), 0, &firstSend));
  first->Release();
  ASSERT_TRUE(server_.waitForFrame([](const testnet::AvFrameRecord& f) { return f.subCmd == testnet::kAvChangeState; },
                                   csproctest::kBound));
  CScopePtr<RecordingCallback> second(command(room, testnet::kAvChangeState, bytesOf(roomtest::hex("01 00000000")), 0, &secondSend));
  second->Release();
  ASSERT_TRUE(wait([&] { return second->count() == 1; }));
  EXPECT_EQ(first->count(), 0u);
  EXPECT_EQ(second->outcomes()[0].result, kCsCmdResultOk);
  EXPECT_EQ(second->outcomes()[0].send, secondSend);
  EXPECT_EQ(room.proc->PendingCount(), 1u);
  // The retry a second later is answered.
  ASSERT_TRUE(tickUntil([&] { return first->count() == 1; }, 1000, 5));
  EXPECT_EQ(first->outcomes()[0].result, kCsCmdResultOk);
  EXPECT_EQ(first->outcomes()[0].send, firstSend);
  const auto requests = framesOf(testnet::kAvChangeState, AvDirection::ToServer);
  ASSERT_GE(requests.size(), 3u);
  EXPECT_NE(requests[0].seq & 0xFFFF, requests[1].seq & 0xFFFF);
  EXPECT_EQ(room.proc->PendingCount(), 0u);
}

TEST_F(CsProcessorTest, AReplyHeldPastTheTenTriesEndsInMinusTwoAndIsDroppedWhenItComes) {
  ProcRoom& room = openRoom(true);
  testnet::AvFaults late;
  late.delayMs = 3000;  // real time on the server's loop
  server_.setFaults(kProcUin, AvDirection::ToClient, late);
  CScopePtr<RecordingCallback> cb(command(room, testnet::kAvMicChange, std::string(36, '\0')));
  cb->Release();
  // Ten tries a second apart, then the time-out.
  for (int i = 1; i <= 10; ++i) {
    ASSERT_TRUE(wait([&] { return framesOf(testnet::kAvMicChange, AvDirection::ToServer).size() >= size_t(i); }))
        << "try " << i;
    advanceMs(1000);
  }
  ASSERT_TRUE(tickUntil([&] { return cb->count() == 1; }, 1000, 3));
  EXPECT_EQ(cb->outcomes()[0].result, kCsCmdResultTimeout);
  EXPECT_EQ(framesOf(testnet::kAvMicChange, AvDirection::ToServer).size(), 10u);
  const uint64_t before = room.proc->DroppedCount();
  // The delayed replies arrive and are taken for repeats.
  EXPECT_TRUE(wait([&] { return room.proc->DroppedCount() >= before + 10; }, std::chrono::milliseconds(8000)));
  EXPECT_EQ(cb->count(), 1u);
  EXPECT_EQ(room.sink->locked([&] { return room.sink->pushes.size(); }), 0u);
}

TEST_F(CsProcessorTest, AConnectFailureEndsEveryQueuedCommandWithMinusTwo) {
  ProcRoom& room = openRoom(true);
  testnet::AvFaults silent;
  silent.unansweredFirst = 100;
  server_.setFaults(kProcUin, AvDirection::ToServer, silent);
  CScopePtr<RecordingCallback> a(command(room, testnet::kAvMicChange, std::string(36, '\0')));
  a->Release();
  CScopePtr<RecordingCallback> b(command(room, testnet::kAvChangeState, bytesOf(roomtest::hex("03 00000000"))));
  b->Release();
  ASSERT_TRUE(wait([&] { return framesOf(testnet::kAvChangeState, AvDirection::ToServer).size() == 1; }));
  // The connection drops, the server stops listening, the reconnect fails.
  server_.setRefuseTcp(true);
  ASSERT_TRUE(server_.dropTcp(kProcUin));
  ASSERT_TRUE(wait([&] { return room.proc->GetCsState() == kCsStateIdle; }));
  EXPECT_EQ(a->count() + b->count(), 0u);
  ASSERT_TRUE(room.proc->AsynConnect());
  ASSERT_TRUE(wait([&] { return a->count() == 1 && b->count() == 1; }));
  EXPECT_EQ(a->outcomes()[0].result, kCsCmdResultTimeout);
  EXPECT_EQ(b->outcomes()[0].result, kCsCmdResultTimeout);
  // The channel reports the queued frames inside the failed connect, just
  // before the state goes back to idle.
  EXPECT_TRUE(wait([&] { return room.proc->GetCsState() == kCsStateIdle; }));
  EXPECT_EQ(room.proc->PendingCount(), 0u);
  // Not connected: nothing is accepted, and the caller keeps its codec.
  auto* send = new csproctest::RawSend(0x25, 0x26, "");
  auto* codec = new csproctest::RawCodec();
  EXPECT_FALSE(room.proc->SendCsCmd(send, codec, 0, a.get()));
  delete codec;
  send->Release();
}

TEST_F(CsProcessorTest, SafeResultsComeOnTheMainThreadAndCarryTheServerResultIntoTheStatistics) {
  ProcRoom& room = openRoom(true);
  tagAVGQualityConnectInfo& stats = AVGQualityStatistics::GetInstance()->GetRecord()->connect;
  stats.dwValue[10] = stats.dwValue[24] = 0;
  // A sub-command the server does not serve: result 1003 in the frame.
  CScopePtr<RecordingCallback> unsafe(command(room, 0x33, ""));
  unsafe->Release();
  ASSERT_TRUE(wait([&] { return unsafe->count() == 1; }));
  EXPECT_FALSE(unsafe->outcomes()[0].onMainThread);
  EXPECT_EQ(stats.dwValue[10], 0u) << "only safe results reach the statistics";
  CScopePtr<RecordingCallback> safe(command(room, 0x33, "", 1));
  safe->Release();
  ASSERT_TRUE(wait([&] { return safe->count() == 1; }));
  const Outcome o = safe->outcomes()[0];
  EXPECT_TRUE(o.onMainThread);
  EXPECT_EQ(o.result, kCsCmdResultOk);
  EXPECT_EQ(o.serverResult, testnet::kAvRefusedCommand);
  EXPECT_EQ(stats.dwValue[10], testnet::kAvRefusedCommand);
  EXPECT_EQ(stats.dwValue[24], testnet::kAvRefusedCommand);
}

TEST_F(CsProcessorTest, ConnectRaisesTheReceiveBufferAndRecordsTheServerAndTheUdtFlag) {
  tagAVGQualityConnectInfo& stats = AVGQualityStatistics::GetInstance()->GetRecord()->connect;
  stats.dwValue[7] = stats.dwValue[8] = stats.dwValue[21] = 0;
  ProcRoom& room = openRoom(true);
  int size = 0;
  onWork(room, [&] { ASSERT_TRUE(xp_get_rcvbuf(room.proc->GetChannel()->GetSocket(), &size)); });
  EXPECT_GE(size, kCsRecvBufferBytes);
  EXPECT_EQ(stats.dwValue[7], htonl(INADDR_LOOPBACK));
  EXPECT_EQ(stats.dwValue[8], server_.tcpPort());
  EXPECT_EQ(stats.dwValue[21], 1u);
  EXPECT_NE(stats.dwValue[6], 0u) << "the socket's local port";
  room.proc->SetUDTMode(1);
  EXPECT_TRUE(room.proc->EnableUDTSend(true));
  EXPECT_EQ(stats.dwValue[21], 3u);
  EXPECT_FALSE(room.proc->EnableUDTSend(false));
  EXPECT_EQ(stats.dwValue[21], 1u);
}

TEST_F(CsProcessorTest, CancelledCommandsEndWithoutAResult) {
  ProcRoom& room = openRoom(true);
  testnet::AvFaults silent;
  silent.unansweredFirst = 100;
  server_.setFaults(kProcUin, AvDirection::ToServer, silent);
  CScopePtr<RecordingCallback> cancelled(command(room, testnet::kAvMicChange, std::string(36, '\0')));
  cancelled->Release();
  CScopePtr<RecordingCallback> kept(command(room, testnet::kAvChangeState, bytesOf(roomtest::hex("03 00000000"))));
  kept->Release();
  ASSERT_TRUE(wait([&] { return room.proc->PendingCount() == 2; }));
  room.proc->CancelCsCmd(cancelled.get());
  EXPECT_EQ(room.proc->PendingCount(), 1u);
  // Past every try: only the command still pending times out.
  ASSERT_TRUE(tickUntil([&] { return kept->count() == 1; }, 1000, 14));
  EXPECT_EQ(kept->outcomes()[0].result, kCsCmdResultTimeout);
  EXPECT_EQ(cancelled->count(), 0u);
  EXPECT_EQ(framesOf(testnet::kAvMicChange, AvDirection::ToServer).size(), 1u) << "its frame was forgotten";
}

TEST_F(CsProcessorTest, DestroyAndStopOCRecvRunInlineOnTheWorkThread) {
  ProcRoom& room = openRoom(true);
  room.proc->AsynStartOCRecv(INADDR_LOOPBACK, server_.ocPort());
  ASSERT_TRUE(wait([&] { return room.proc->GetOCState() == 1; }));
  bool stopped = false;
  bool destroyed = false;
  onWork(room, [&] {
    stopped = room.proc->StopOCRecv();
    destroyed = room.proc->Destroy();
  });
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(room.proc->GetOCState(), 0);
  EXPECT_EQ(room.proc->GetChannel(), nullptr);
  EXPECT_FALSE(room.proc->SendStreamData(raw("x"), 1, 0));
}

TEST_F(CsProcessorTest, VideoPacketInfoComesFromTheFrameHead) {
  auto* proc = new CAVGCsProcessor();
  struct Case {
    const char* body;
    int answer;
    const char* info;
  } cases[] = {
      {"00 01 02 03 04 05 06 07 08 09 0A 0B CC", 1, "0C 04 05 06 07 08 0A 0B 00 01 02 03"},
      {"00 01 02 03 04 05 06 07 08 09 0A", -1, "00 00 00 00 00 00 00 00 00 00 00 00"},
  };
  for (const Case& c : cases) {
    auto* packet = new tagStreamPacket();
    const roomtest::Bytes body = roomtest::hex(c.body);
    packet->bufBody.SetBuf(body.data(), static_cast<uint32_t>(body.size()));
    auto* record = new UDTRecvData();
    record->SetPtObj(packet);
    packet->Release();
    uint8_t info[12] = {};
    EXPECT_EQ(proc->GetVideoPkgInfo(record, info), c.answer) << c.body;
    EXPECT_EQ(roomtest::Bytes(info, info + 12), roomtest::hex(c.info)) << c.body;
    record->Release();
  }
  auto* empty = new UDTRecvData();
  uint8_t info[12] = {};
  EXPECT_EQ(proc->GetVideoPkgInfo(empty, info), -1);
  empty->Release();
  proc->Release();
}

// --- what reaches the sink -----------------------------------------------------

TEST_F(CsProcessorTest, ShortCommandFramesAreDropped) {
  ProcRoom& room = openRoom(true);
  const roomtest::Bytes shortFrame = roomtest::hex("02 0015 00000001 0062 0000000000002711 000003 03");
  ASSERT_EQ(shortFrame.size(), 21u);
  const uint64_t before = room.proc->DroppedCount();
  room.proc->RecvMergedPacket(shortFrame.data(), static_cast<uint32_t>(shortFrame.size()));
  EXPECT_EQ(room.proc->DroppedCount(), before + 1);
  EXPECT_EQ(room.sink->locked([&] { return room.sink->pushes.size(); }), 0u);
}

TEST_F(CsProcessorTest, PushesReachTheSinkOnlyWhenAddressedToThisUserAndRoom) {
  ProcRoom& room = openRoom(true);
  ASSERT_TRUE(server_.push(kProcUin, 0x62, "hello"));
  ASSERT_TRUE(wait([&] { return room.sink->locked([&] { return room.sink->pushes.size(); }) == 1; }));
  const avtest::KitPush seen = room.sink->locked([&] { return room.sink->pushes[0]; });
  EXPECT_EQ(seen.sub, 0x62);
  EXPECT_EQ(seen.body, "hello");
  EXPECT_EQ(seen.roomId, room.info->dwRoomID);
  // The same push for another user, and for another room.
  struct Case {
    uint64_t uin;
    uint32_t roomId;
  } cases[] = {{kOtherUin, room.info->dwRoomID}, {kProcUin, room.info->dwRoomID + 1}};
  for (const Case& c : cases) {
    const uint32_t seq = 900 + static_cast<uint32_t>(c.uin & 0xFF) + c.roomId;
    const std::string body = "x";
    std::string bytes = avtest::Writer()
                            .u8(0x02)
                            .u16(static_cast<uint16_t>(22 + body.size()))
                            .u32(seq)
                            .u16(0x62)
                            .u64(c.uin)
                            .u32(c.roomId)
                            .take();
    bytes += body;
    bytes.push_back(0x03);
    const uint64_t before = room.proc->DroppedCount();
    room.proc->RecvMergedPacket(raw(bytes), static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(room.proc->DroppedCount(), before + 1) << c.uin << " " << c.roomId;
  }
  EXPECT_EQ(room.sink->locked([&] { return room.sink->pushes.size(); }), 1u);
}

TEST_F(CsProcessorTest, AProtobufPacketWithoutSequenceGoesToThePushSinkAndCompletesNoCommand) {
  ProcRoom& room = openRoom(true);
  testnet::AvFaults silent;
  silent.unansweredFirst = 100;
  server_.setFaults(kProcUin, AvDirection::ToServer, silent);
  CScopePtr<RecordingCallback> waiting(command(room, testnet::kAvMicChange, std::string(36, '\0')));
  waiting->Release();
  ASSERT_TRUE(wait([&] { return room.proc->PendingCount() == 1; }));
  const std::string frame = headlessPBFrame();
  room.proc->RecvMergedPacket(raw(frame), static_cast<uint32_t>(frame.size()));
  ASSERT_EQ(room.sink->locked([&] { return room.sink->pbPushes.size(); }), 1u);
  EXPECT_EQ(room.sink->locked([&] { return room.sink->pbPushes[0]; }), std::make_pair(0u, 0u));
  EXPECT_EQ(room.proc->PendingCount(), 1u);
  EXPECT_EQ(waiting->count(), 0u);
  // And a protobuf push of the server's own.
  ASSERT_TRUE(server_.pushPb(kProcUin, 0x11B, "body"));
  ASSERT_TRUE(wait([&] { return room.sink->locked([&] { return room.sink->pbPushes.size(); }) == 2; }));
  EXPECT_EQ(room.sink->locked([&] { return room.sink->pbPushes[1].second; }), 0x11Bu);
}

// A protobuf packet around `head` and `body`.
std::string pbPacketOf(const corvane::im::groupvideo::access::GroupVideoHead& head, const std::string& body) {
  const std::string headBytes = head.SerializeAsString();
  testnet::avwire::Writer w;
  w.u8(0x28).u32(static_cast<uint32_t>(headBytes.size())).u32(static_cast<uint32_t>(body.size()));
  w.raw(headBytes).raw(body).u8(0x29);
  return w.take();
}

TEST_F(CsProcessorTest, OnlyAnAccessHeadWithSequenceAndSubCommandCompletesAProtobufRequest) {
  ProcRoom& room = openRoom(true);
  testnet::AvFaults silent;
  silent.unansweredFirst = 100;
  server_.setFaults(kProcUin, AvDirection::ToServer, silent);
  auto* callback = new RecordingCallback(&signal_);
  auto* send = new csproctest::RawSend(0x10D, 0x10E, "");
  ASSERT_TRUE(room.proc->SendPBCsCmd(send, new csproctest::RawCodec(), 0, callback));
  send->Release();
  const auto sent = server_.waitForFrame(
      [](const testnet::AvFrameRecord& f) { return f.subCmd == 0x10D && f.direction == AvDirection::ToServer; },
      csproctest::kBound);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->kind, 0x28);
  // Heads that name the waiting request but are not access heads with
  // both numbers: read as (0, 0), they complete nothing (the first reaches
  // the push sink; the same (0, 0) again is a repeat the filter drops).
  struct Case {
    const char* name;
    uint32_t headType;
    bool seq;
    bool subCmd;
  };
  const Case refused[] = {
      {"head type 2", 2, true, true},
      {"no sequence", 1, false, true},
      {"no sub-command", 1, true, false},
  };
  for (const Case& c : refused) {
    corvane::im::groupvideo::access::GroupVideoHead head;
    head.set_uint32_head_type(c.headType);
    auto* access = head.mutable_msg_access_head();
    if (c.seq) access->set_uint32_seq(sent->seq);
    if (c.subCmd) access->set_uint32_sub_cmd(0x10E);
    access->set_int32_result(0);
    const std::string frame = pbPacketOf(head, "ok");
    room.proc->RecvMergedPacket(raw(frame), static_cast<uint32_t>(frame.size()));
    EXPECT_EQ(room.proc->PendingCount(), 1u) << c.name;
    EXPECT_EQ(callback->count(), 0u) << c.name;
  }
  ASSERT_EQ(room.sink->locked([&] { return room.sink->pbPushes.size(); }), 1u);
  EXPECT_EQ(room.sink->locked([&] { return room.sink->pbPushes[0]; }), std::make_pair(0u, 0u));
  // The access head itself completes it, its body read by the codec.
  corvane::im::groupvideo::access::GroupVideoHead head;
  head.set_uint32_head_type(1);
  head.mutable_msg_access_head()->set_uint32_seq(sent->seq);
  head.mutable_msg_access_head()->set_uint32_sub_cmd(0x10E);
  head.mutable_msg_access_head()->set_int32_result(0);
  const std::string frame = pbPacketOf(head, "ok");
  room.proc->RecvMergedPacket(raw(frame), static_cast<uint32_t>(frame.size()));
  ASSERT_EQ(callback->count(), 1u);
  EXPECT_EQ(callback->outcomes()[0].result, kCsCmdResultOk);
  EXPECT_EQ(callback->outcomes()[0].body, "ok");
  EXPECT_EQ(room.proc->PendingCount(), 0u);
  callback->Release();
}

// --- the OC path -----------------------------------------------------------------

TEST_F(CsProcessorTest, AStreamPacketByBothPathsIsDeliveredOnceWhileTheOCPathRuns) {
  ProcRoom& room = openRoom(true);
  avtest::Member other = avtest::AvServerTest::Join(server_, kOtherUin, kRelation);
  ASSERT_EQ(other.roomId, room.info->dwRoomID);
  room.proc->AsynStartOCRecv(INADDR_LOOPBACK, server_.ocPort());
  ASSERT_TRUE(wait([&] { return room.proc->GetOCState() == 1; }));
  EXPECT_EQ(room.sink->m_ocState.load(), 1u);
  // The other member's stream frame comes over the room channel as 0x18.
  other.client->send(avtest::kitStream(501, kOtherUin, other.roomId, other.roomWord, "media"));
  ASSERT_TRUE(wait([&] { return room.sink->streamCount() == 1; }));
  const auto relayed = server_.waitForFrame(
      [](const testnet::AvFrameRecord& f) {
        return f.subCmd == testnet::kAvStreamDown && f.direction == AvDirection::ToClient;
      },
      csproctest::kBound);
  ASSERT_TRUE(relayed);
  // The same packet through the OC server, from another address.
  auto oc = avtest::Client::udp(server_.ocPort());
  ASSERT_TRUE(oc);
  const uint64_t before = room.proc->DroppedCount();
  oc->send(relayed->bytes);
  ASSERT_TRUE(wait([&] { return room.proc->DroppedCount() == before + 1; }));
  EXPECT_EQ(room.sink->streamCount(), 1u);
  // A packet that comes only by the OC path is delivered from there.
  std::string fresh = relayed->bytes;
  fresh[6] = static_cast<char>(fresh[6] + 1);
  oc->send(fresh);
  ASSERT_TRUE(wait([&] { return room.sink->streamCount() == 2; }));
  EXPECT_EQ(room.sink->locked([&] { return room.sink->streams[1].fromOC; }), 1);
  // With the OC path stopped (state 0) a packet coming both ways is
  // delivered twice.
  EXPECT_TRUE(room.proc->StopOCRecv());
  EXPECT_EQ(room.proc->GetOCState(), 0);
  std::string third = relayed->bytes;
  third[6] = static_cast<char>(third[6] + 2);
  room.proc->RecvMergedPacket(raw(third), static_cast<uint32_t>(third.size()));
  onWork(room, [&] { room.proc->OnOCRecv(static_cast<uint32_t>(third.size()), raw(third)); });
  EXPECT_EQ(room.sink->streamCount(), 4u);
}

TEST_F(CsProcessorTest, TheStreamHistoryForgetsPacketsAfterFiveSeconds) {
  ProcRoom& room = openRoom(true);
  onWork(room, [&] { room.proc->OnOCStateChange(1, 0, 0, 0, 0); });
  const std::string frame = avtest::kitStream(700, kOtherUin, room.info->dwRoomID, room.info->dwRoomWord, "m");
  std::string down = frame;
  down[8] = static_cast<char>(testnet::kAvStreamDown);
  onWork(room, [&] { room.proc->OnOCRecv(static_cast<uint32_t>(down.size()), raw(down)); });
  advanceMs(4999);
  room.proc->RecvMergedPacket(raw(down), static_cast<uint32_t>(down.size()));
  EXPECT_EQ(room.sink->streamCount(), 1u) << "a repeat within five seconds";
  advanceMs(1);
  room.proc->RecvMergedPacket(raw(down), static_cast<uint32_t>(down.size()));
  EXPECT_EQ(room.sink->streamCount(), 1u) << "the repeat at 4999 ms renewed nothing; the entry goes now";
  room.proc->RecvMergedPacket(raw(down), static_cast<uint32_t>(down.size()));
  EXPECT_EQ(room.sink->streamCount(), 2u);
}

// --- reliable UDP ------------------------------------------------------------------

// A version-2 data frame of the other member, as a client sends it.
std::string udtDataV2(const avtest::Member& m, uint32_t seq, uint16_t time, uint8_t subtype, uint32_t senderSeq,
                      const std::string& payload) {
  avtest::Writer w;
  w.u8(0x02).u16(static_cast<uint16_t>(payload.size() + 43)).u32(seq).u16(kUdtSubCmdData + kUdtV2Offset);
  w.u64(m.uin).u32(m.roomId).u32(m.roomWord).u16(time).u64(time).u8(subtype).u32(senderSeq).u16(0);
  std::string out = w.take();
  out += payload;
  out.push_back(0x03);
  return out;
}

TEST_F(CsProcessorTest, ParametersSetBeforeTheSenderApplyWhenItStarts) {
  ProcRoom& room = openRoom(false);
  tagUDTSendParams params;
  params.wQueuePeriod = 3000;
  params.wResendMin = 250;
  params.wResendMax = 900;
  params.wRTTDelta = 160;
  params.wMaxResendCnt = 4;
  params.wTimerResendCnt = 7;
  EXPECT_TRUE(room.proc->SetUDTParams(&params, nullptr));
  EXPECT_FALSE(room.proc->HasUDTSend());
  room.proc->SetUDTMode(1);
  ASSERT_TRUE(room.proc->EnableUDTSend(true));
  const tagUDTSendParams& got = room.proc->UDTSender()->Params();
  EXPECT_EQ(got.wQueuePeriod, 3000);
  EXPECT_EQ(got.wResendMin, 250);
  EXPECT_EQ(got.wResendMax, 900);
  EXPECT_EQ(got.wMaxResendCnt, 4);
  EXPECT_EQ(got.wTimerResendCnt, 7);
}

TEST_F(CsProcessorTest, ReliableDataGoesOutNumberedAndStaysUntilTheServerAcknowledgesIt) {
  struct Case {
    uint8_t v2;
    uint16_t sub;
  } cases[] = {{0, kUdtSubCmdData}, {1, kUdtSubCmdData + kUdtV2Offset}};
  for (const Case& c : cases) {
    ProcRoom& room = openRoom(false);
    room.proc->SetUDTV2(c.v2);
    room.proc->SetUDTMode(1);
    ASSERT_TRUE(room.proc->EnableUDTSend(true));
    // Acknowledgements are held back until the server's answer is let go.
    testnet::AvFaults slow;
    slow.delayMs = 300;
    server_.setFaults(kProcUin, AvDirection::ToClient, slow);
    ASSERT_TRUE(room.proc->SendStreamData(raw("frame"), 5, 2));
    ASSERT_TRUE(room.proc->SendStreamData(raw("frame"), 5, 2));
    ASSERT_TRUE(wait([&] { return framesOf(c.sub, AvDirection::ToServer).size() >= 2; })) << int(c.v2);
    const auto sent = framesOf(c.sub, AvDirection::ToServer);
    EXPECT_EQ(sent[1].seq, sent[0].seq + 1) << "the stream counter numbers the packets";
    EXPECT_EQ(room.proc->UDTSender()->UnackedCount(), 2u);
    ASSERT_TRUE(wait([&] { return room.proc->UDTSender()->UnackedCount() == 0; })) << int(c.v2);
    EXPECT_EQ(framesOf(static_cast<uint16_t>(kUdtSubCmdDataOut + (c.v2 ? kUdtV2Offset : 0)), AvDirection::ToClient)
                  .size(),
              2u);
    if (c.v2) {
      EXPECT_FALSE(room.proc->SendStreamData(raw("frame"), 5, kCsStreamIndexCount));
    }
    server_.clearFaults();
    rooms_.clear();
  }
}

TEST_F(CsProcessorTest, RelayedDataIsDeliveredInOrderAndGapsAreRequestedAndFilled) {
  ProcRoom& room = openRoom(false);
  avtest::Member other = avtest::AvServerTest::Join(server_, kOtherUin, kRelation, false);
  room.proc->SetUDTV2(1);
  room.proc->SetUDTMode(1);
  // Every third packet toward the processor is lost on the first pass.
  testnet::AvFaults lossy;
  lossy.seed = 7;
  lossy.lossPercent = 34;
  server_.setFaults(kProcUin, AvDirection::ToClient, lossy);
  const int kPackets = 12;
  for (int i = 1; i <= kPackets; ++i) {
    ASSERT_TRUE(other.client->send(udtDataV2(other, 100 + i, static_cast<uint16_t>(i * 20), 1, i,
                                             "audio-" + std::to_string(i))));
    advanceMs(20);
  }
  // Each packet is relayed toward the processor or lost on the way.
  ASSERT_TRUE(wait([&] {
    return framesOf(kUdtSubCmdDataIn + kUdtV2Offset, AvDirection::ToClient).size() + server_.counters().dropped >=
           size_t(kPackets);
  }));
  int lost = 0;
  for (const auto& f : server_.fates())
    if (f.direction == AvDirection::ToClient && f.dropped) ++lost;
  ASSERT_GT(lost, 0) << "the seed loses at least one packet";
  server_.clearFaults();
  // Two more that arrive, so that a loss at the end is a gap too.
  for (int i = kPackets + 1; i <= kPackets + 2; ++i) {
    ASSERT_TRUE(other.client->send(udtDataV2(other, 100 + i, static_cast<uint16_t>(i * 20), 1, i,
                                             "audio-" + std::to_string(i))));
  }
  // The first relayed packet the processor reads starts its receiver.
  ASSERT_TRUE(wait([&] { return room.proc->HasUDTRecv(); }));
  // Until the room logic says the room is entered the receiver holds what
  // it has, and asks for the gaps; the server's resends fill them.
  ASSERT_TRUE(tickUntil(
      [&] { return framesOf(kUdtSubCmdResend + kUdtV2Offset, AvDirection::ToClient).size() >= size_t(lost); }, 10,
      250));
  EXPECT_EQ(room.sink->streamCount(), 0u);
  room.proc->SetUDTRoomState(3);
  ASSERT_TRUE(tickUntil([&] { return room.sink->streamCount() >= size_t(kPackets + 2); }, 10, 300));
  const auto streams = room.sink->locked([&] { return room.sink->streams; });
  for (int i = 0; i < kPackets + 2; ++i) EXPECT_EQ(streams[i].body, "audio-" + std::to_string(i + 1)) << i;
  // The gaps went out as requests: u16 count, the items, u32 0.
  const auto requests = framesOf(kUdtSubCmdRequest + kUdtV2Offset, AvDirection::ToServer);
  ASSERT_FALSE(requests.empty());
  const std::string& req = requests[0].bytes;
  const size_t payload = 42;  // the version-2 head before the payload
  ASSERT_GT(req.size(), payload + 2 + 4 + 1);
  const uint16_t count = static_cast<uint16_t>((uint8_t(req[payload]) << 8) | uint8_t(req[payload + 1]));
  ASSERT_GT(count, 0);
  ASSERT_EQ(req.size(), payload + 2 + count * 14u + 4 + 1);
  EXPECT_EQ(req.substr(payload + 2 + count * 14u, 4), std::string(4, '\0'));
  EXPECT_EQ(req.substr(payload + 2, 8), avtest::Writer().u64(kOtherUin).take());
  EXPECT_EQ(req[payload + 10], 1) << "the media subtype";
  EXPECT_FALSE(framesOf(kUdtSubCmdResend + kUdtV2Offset, AvDirection::ToClient).empty());
}

// Chosen audio packets toward the receiver are lost: a single one, two in
// a row, and one whose first resend is lost too. The receiver is set up as
// the room logic sets it up on the server's reliable-UDP push, with the
// quickest timing such a push may give (first re-get 200 ms, a request
// pass every 100 ms: the receiver's floors). It asks for each loss, the
// server resends from its history, and every resend arrives before the
// packet's play-out time, the fixed 500 ms after it was taken in: the stream
// leaves whole and in order, each packet at its play-out time. The clock
// moves 10 ms at a time, and each step waits for the receiver's one pass,
// the requests it made, the server's resends and their arrival.
TEST_F(CsProcessorTest, LostAudioPacketsAreResentBeforeTheirPlayOutTime) {
  ProcRoom& room = openRoom(false);
  avtest::Member other = avtest::AvServerTest::Join(server_, kOtherUin, kRelation, false);
  room.proc->SetUDTMode(1);
  ASSERT_TRUE(room.proc->EnableUDTSend(true));
  room.proc->SetUDTV2(1);
  tagUDTRecvParams quick;
  quick.wFirstReGetTime = 200;
  quick.wDataRequestInterval = 100;
  ASSERT_TRUE(room.proc->SetUDTParams(nullptr, &quick));
  room.proc->SetUDTRoomState(3);

  constexpr int kPackets = 100;
  constexpr int64_t kGapMs = 20;
  // The receiver takes a packet in at its next pass, 10 ms after it was
  // sent here, and holds it the fixed 500 ms from there.
  constexpr int64_t kPlayOutMs = 10 + 500;
  constexpr uint32_t kHeadBase = 300;  // head sequence of packet i: kHeadBase + i
  const uint16_t dataIn = kUdtSubCmdDataIn + kUdtV2Offset;
  const uint16_t resend = kUdtSubCmdResend + kUdtV2Offset;
  // Past the receiver's first 800 ms, which keep its own timing.
  const std::set<int> lost = {55, 70, 71, 85};
  testnet::AvFaults chosen;
  for (int i : lost) chosen.lose.insert({dataIn, kHeadBase + i});
  chosen.lose.insert({resend, kHeadBase + 85});
  server_.setFaults(kProcUin, AvDirection::ToClient, chosen);

  // The frames of one sub-command the server wrote toward the receiver, in
  // order, passed or lost.
  const auto fatesOf = [&](uint16_t sub) {
    std::vector<testnet::AvFate> out;
    for (const testnet::AvFate& f : server_.fates())
      if (f.uin == kProcUin && f.direction == AvDirection::ToClient && f.subCmd == sub) out.push_back(f);
    return out;
  };
  const auto written = [&](uint16_t sub) { return fatesOf(sub).size(); };
  int64_t nowMs = 0;  // since packet 1 was sent
  size_t incoming = 0;  // frames passed toward the receiver since its last pass
  std::map<int, int64_t> sentAt, resentAt, deliveredAt;
  const auto send = [&](int i) {
    const size_t before = written(dataIn);
    ASSERT_TRUE(other.client->send(udtDataV2(other, kHeadBase + i, static_cast<uint16_t>(1000 + i * kGapMs), 1,
                                             static_cast<uint32_t>(i), "audio-" + std::to_string(i))));
    ASSERT_TRUE(wait([&] { return written(dataIn) == before + 1; })) << i;
    sentAt[i] = nowMs;
    if (!lost.count(i)) ++incoming;
  };
  ASSERT_NO_FATAL_FAILURE(send(1));
  ASSERT_TRUE(wait([&] { return room.proc->UDTReceiver() != nullptr; }));
  CAVGUdtRecv* receiver = room.proc->UDTReceiver();
  const auto step = [&] {
    // Asleep, with everything sent to it queued: moving the clock 10 ms
    // runs exactly one pass.
    ASSERT_TRUE(wait([&] {
      return receiver->Sleeps() == receiver->Passes() + 1 && receiver->IncomingStamps().size() == incoming;
    })) << "at " << nowMs << ": sleeps " << receiver->Sleeps() << ", passes " << receiver->Passes() << ", queued "
        << receiver->IncomingStamps().size() << " of " << incoming;
    const uint64_t passes = receiver->Passes();
    const uint64_t asked = receiver->RequestedNumbers();
    const size_t delivered = room.sink->streamCount();
    const size_t resent = written(resend);
    advanceMs(10);
    nowMs += 10;
    ASSERT_TRUE(wait([&] { return receiver->Passes() == passes + 1; })) << "at " << nowMs;
    incoming = 0;
    const auto streams = room.sink->locked([&] { return room.sink->streams; });
    for (size_t k = delivered; k < streams.size(); ++k) {
      const int i = std::stoi(streams[k].body.substr(6));
      EXPECT_FALSE(deliveredAt.count(i)) << "packet " << i << " twice";
      deliveredAt[i] = nowMs;
    }
    // Each number asked for is resent once; the ones that pass arrive.
    const uint64_t newAsks = receiver->RequestedNumbers() - asked;
    if (newAsks == 0) return;
    ASSERT_TRUE(wait([&] { return written(resend) == resent + newAsks; })) << "at " << nowMs;
    const std::vector<testnet::AvFate> resends = fatesOf(resend);
    for (size_t k = resent; k < resends.size(); ++k) {
      if (resends[k].dropped) continue;
      const int i = static_cast<int>(resends[k].seq - kHeadBase);
      if (!resentAt.count(i)) resentAt[i] = nowMs;
      ++incoming;
    }
  };
  for (int i = 2; i <= kPackets; ++i) {
    ASSERT_NO_FATAL_FAILURE(step());
    ASSERT_NO_FATAL_FAILURE(step());
    ASSERT_NO_FATAL_FAILURE(send(i));
  }
  for (int k = 0; k < 60 && deliveredAt.size() < size_t(kPackets); ++k) ASSERT_NO_FATAL_FAILURE(step());

  const auto streams = room.sink->locked([&] { return room.sink->streams; });
  ASSERT_EQ(streams.size(), size_t(kPackets));
  for (int i = 1; i <= kPackets; ++i) {
    EXPECT_EQ(streams[i - 1].body, "audio-" + std::to_string(i)) << "in order";
    EXPECT_EQ(deliveredAt[i] - sentAt[i], kPlayOutMs) << "packet " << i << " leaves at its play-out time";
  }
  for (int i : lost) {
    ASSERT_TRUE(resentAt.count(i)) << "packet " << i << " was not resent";
    // Taken in at the pass after the one that asked for it.
    EXPECT_LE(resentAt[i] + 10, sentAt[i] + kPlayOutMs) << "packet " << i;
  }
  std::vector<uint32_t> lostResends;
  for (const testnet::AvFate& f : fatesOf(resend))
    if (f.dropped) lostResends.push_back(f.seq);
  EXPECT_EQ(lostResends, std::vector<uint32_t>{kHeadBase + 85}) << "the chosen resend loss";
  // Only the losses were asked for, as version-2 items of the audio
  // subtype: u16 count, then u64 sender, u8 subtype, u32 sequence, u8 flag.
  std::multiset<int> asked;
  for (const auto& f : framesOf(kUdtSubCmdRequest + kUdtV2Offset, AvDirection::ToServer)) {
    const std::string& b = f.bytes;
    const size_t at = 42;  // the version-2 head
    ASSERT_GE(b.size(), at + 2);
    const int count = (uint8_t(b[at]) << 8) | uint8_t(b[at + 1]);
    ASSERT_GE(b.size(), at + 2 + count * 14u);
    for (int k = 0; k < count; ++k) {
      const size_t item = at + 2 + k * 14u;
      EXPECT_EQ(b.substr(item, 8), avtest::Writer().u64(kOtherUin).take());
      EXPECT_EQ(b[item + 8], 1) << "the media subtype";
      asked.insert((uint8_t(b[item + 9]) << 24) | (uint8_t(b[item + 10]) << 16) | (uint8_t(b[item + 11]) << 8) |
                   uint8_t(b[item + 12]));
    }
  }
  EXPECT_EQ(std::set<int>(asked.begin(), asked.end()), lost);
  EXPECT_GE(asked.count(85), 2u) << "asked again after the lost resend";
}

TEST_F(CsProcessorTest, OverTcpTheReceiverAsksForNothingAndTheSenderDoesNotResendOnItsTimer) {
  ProcRoom& room = openRoom(true);
  avtest::Member other = avtest::AvServerTest::Join(server_, kOtherUin, kRelation);
  room.proc->SetUDTV2(1);
  room.proc->SetUDTMode(1);
  // Outside the room the receiver holds its packets, which over UDP makes
  // it ask for the gaps between them (see above).
  ASSERT_TRUE(room.proc->EnableUDTSend(true));
  // Nothing acknowledges the processor's data; a gap in the other's.
  testnet::AvFaults silent;
  silent.lossPercent = 100;
  server_.setFaults(kProcUin, AvDirection::ToServer, silent);
  ASSERT_TRUE(room.proc->SendStreamData(raw("frame"), 5, 0));
  for (int i : {1, 2, 5, 6}) {
    ASSERT_TRUE(other.client->send(udtDataV2(other, 200 + i, static_cast<uint16_t>(i * 20), 1, i, "a")));
  }
  ASSERT_TRUE(wait([&] { return room.proc->HasUDTRecv(); }));
  for (int i = 0; i < 300; ++i) {
    advanceMs(10);
    if (i % 50 == 0) {
      ASSERT_TRUE(xptasktest::settle(room.proc->GetWorkTask()));
    }
  }
  ASSERT_TRUE(xptasktest::settle(room.proc->GetWorkTask()));
  EXPECT_EQ(room.proc->UDTSender()->ResentCount(), 0u);
  EXPECT_EQ(room.proc->UDTSender()->UnackedCount(), 1u);
  EXPECT_TRUE(framesOf(kUdtSubCmdRequest + kUdtV2Offset, AvDirection::ToServer).empty());
}

}  // namespace csproctestcases
