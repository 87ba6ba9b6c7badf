// The bodies of the hello, quit, ban, mic change and protobuf room request
// against byte vectors worked out from their field tables, the hello
// statistics, and the ban, hello and mic change jobs over a processor that
// keeps their requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoomCmdTestSupport.h"
#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/CmdCoder.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x109_0x10A.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x11_0x12.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x15_0x16.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x27_0x28.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x77_0x78.h"
#include "tests/avkit/XPlatform/xputil/XPLogCapture.h"

namespace roomcmdcodec_test {

using roomtest::Bytes;
using roomtest::hex;

template <class Codec, class Send>
Bytes encode(Send* send) {
  // Takes the codec type as a parameter and makes a new codec per call, so no codec state passes
  // from one body to the next.
  Codec codec;
  CBIBuffer out;
  EXPECT_TRUE(codec.Encode(send, out));
  return roomtest::bytesOf(out);
}

template <class Codec, class Reply>
Reply* decode(const Bytes& body) {
  // Expects success and gives the reply to the caller, who releases it. Tests of failing replies
  // call the codec themselves.
  Codec codec;
  Reply* reply = nullptr;
  EXPECT_TRUE(codec.Decode(body.data(), static_cast<uint32_t>(body.size()), &reply, nullptr));
  return reply;
}

// ---- hello -------------------------------------------------------------------

TEST(HelloCodecTest, BodyIsTenWordsThenSmallFieldsThenALittleEndianBlock) {
  tagHelloSend* send = new tagHelloSend();
  EXPECT_EQ(send->wSubCmdSend, 0x15);
  EXPECT_EQ(send->wSubCmdReply, 0x16);
  EXPECT_EQ(send->dwTryCount, 1u);
  EXPECT_EQ(send->dwRetryInterval, 2000u);
  // Pointers in wire order. Giving word i the value i + 1 makes two swapped fields show up in the
  // byte comparison.
  uint32_t* words[] = {&send->dwPrevClientClock, &send->dwPeriodStartTick, &send->dwClientClock,
                       &send->dwSendTick,        &send->dwExpected,        &send->dwRecvPackets,
                       &send->dwRecvBytes,       &send->dwLastRtt,         &send->dwWord9,
                       &send->dwWord10};
  for (uint32_t i = 0; i < 10; ++i) *words[i] = i + 1;
  send->wCpuUsage = 0x1234;
  send->cSessionFlags = 0x05;
  send->wLossFigure = 0x0102;
  // The last value has four different bytes so that the byte order is visible: it goes out as 04
  // 03 02 01, while the words before the block are big-endian.
  const uint32_t stat[8] = {1, 2, 3, 4, 5, 6, 7, 0x01020304};
  for (int i = 0; i < 8; ++i) send->dwStat[i] = stat[i];
  const Bytes body = encode<Cs0x15_0x16::CCmdCodec>(send);
  // 40 bytes for ten words, 2 + 1 + 4 + 2 for the small fields with four zero bytes among them, 2
  // for the block length 0x0020, and 32 for the block.
  EXPECT_EQ(body.size(), 83u);
  EXPECT_EQ(body, hex("00000001 00000002 00000003 00000004 00000005 00000006 00000007 00000008"
                      "00000009 0000000A 1234 05 00000000 0102 0020"
                      "01000000 02000000 03000000 04000000 05000000 06000000 07000000 04030201"));
  send->Release();
}

TEST(HelloCodecTest, ReplyReadsLossKeyAndTwoWordsAndAnEmptyKeyLeavesItEmpty) {
  // 0064 is the loss of 100, 0003 the key length, then three key bytes and two 16-bit words.
  tagHelloReply* reply = decode<Cs0x15_0x16::CCmdCodec, tagHelloReply>(hex("0064 0003 AABBCC 0007 0008"));
  EXPECT_EQ(reply->wUplinkLoss, 100u);
  EXPECT_EQ(roomtest::bytesOf(reply->bufKey), hex("AABBCC"));
  EXPECT_EQ(reply->wWord4, 7u);
  EXPECT_EQ(reply->wWord5, 8u);
  reply->Release();

  // A zero key length takes no bytes, so the two words that follow must still be read from the
  // right place.
  reply = decode<Cs0x15_0x16::CCmdCodec, tagHelloReply>(hex("0064 0000 0007 0008"));
  EXPECT_EQ(reply->bufKey.GetSize(), 0u);
  EXPECT_EQ(reply->wWord4, 7u);
  EXPECT_EQ(reply->wWord5, 8u);
  reply->Release();
}

// The caller owns the packet and releases it after adding it.
tagStreamPacket* streamPacket(uint32_t seq, uint16_t length) {
  tagStreamPacket* packet = new tagStreamPacket();
  packet->dwSeq = seq;
  packet->wLength = length;
  return packet;
}

// The packets' sequence numbers in order of arrival, with the two counts they should lead to.
struct ExpectedCase {
  const char* name;
  std::vector<uint32_t> seqs;
  uint32_t expected;
  uint32_t received;
};

TEST(HelloInfoTest, ExpectedIsTheLargerOfTheSpanAndThePacketsReceived) {
  // The span is last - first + 1, so 10, 11, 15 gives 6 against 3 received. Four repeats have a
  // span of 1, and the count of 4 wins. For 20, 18, 21 the late 18 does not move the base: the
  // span is 21 - 20 + 1 = 2, and the count of 3 wins.
  const ExpectedCase cases[] = {
      {"a gap of three", {10, 11, 15}, 6, 3},
      {"repeats", {10, 10, 10, 10}, 4, 4},
      {"late packets change nothing but the count", {20, 18, 21}, 3, 3},
      {"nothing yet", {}, 0, 0},
  };
  for (const ExpectedCase& c : cases) {
    CHelloInfo* info = new CHelloInfo();
    for (uint32_t seq : c.seqs) {
      tagStreamPacket* packet = streamPacket(seq, 100);
      info->AddRecvStream(packet);
      packet->Release();
    }
    EXPECT_EQ(info->GetExpected(), c.expected) << c.name;
    EXPECT_EQ(info->dwRecvPackets, c.received) << c.name;
    // Packets are 100 bytes long, and repeats and late ones count toward the bytes as well.
    EXPECT_EQ(info->dwRecvBytes, 100 * c.received) << c.name;
    info->Release();
  }
}

TEST(HelloInfoTest, ResetStartsAPeriodAndStartZeroesThePreviousClock) {
  roomtest::ClockAt clock(123456);
  // Read while the clock is held, so it can be compared exactly with the tick that Start stores.
  const uint32_t now = AVGRoomTickNow();
  CHelloInfo* info = new CHelloInfo();
  // Values other than 0 and now, so that the checks after Start show it replaced both.
  info->Reset(5, 6);
  info->Start();
  EXPECT_EQ(info->dwPrevClientClock, 0u);
  EXPECT_EQ(info->dwPeriodStartTick, now);
  // Makes the sent and received counters nonzero before the second Reset, which would otherwise
  // have nothing to clear.
  info->AddSent(10);
  tagStreamPacket* packet = streamPacket(3, 50);
  info->AddRecvStream(packet);
  packet->Release();
  info->Reset(77, 88);
  EXPECT_EQ(info->dwPrevClientClock, 77u);
  EXPECT_EQ(info->dwPeriodStartTick, 88u);
  // The counters are unsigned and small here, so a sum of 0 means that all four are 0.
  EXPECT_EQ(info->dwSentPackets + info->dwSentBytes + info->dwRecvPackets + info->dwRecvBytes, 0u);
  EXPECT_EQ(info->dwSeqBase + info->dwLastSeq, 0u);
  info->Release();
}

// ---- quit and ban bodies -------------------------------------------------------

TEST(QuitCodecTest, ModeOneWritesOneAndAnyOtherModeZero) {
  // Mode 2 is there to show that the mode is not copied to the wire: just 1 becomes 1. The second
  // word is zero in all three cases.
  const std::pair<uint32_t, const char*> cases[] = {
      {1, "00000001 00000000"}, {0, "00000000 00000000"}, {2, "00000000 00000000"}};
  for (const auto& c : cases) {
    Cs0x11_0x12::tagDataSend* send = Cs0x11_0x12::NewDataSend(c.first);
    EXPECT_EQ(send->wSubCmdSend, 0x11);
    EXPECT_EQ(send->wSubCmdReply, 0x12);
    EXPECT_EQ(encode<Cs0x11_0x12::CCmdCodec>(send), hex(c.second)) << c.first;
    send->Release();
  }
  auto* reply = decode<Cs0x11_0x12::CCmdCodec, Cs0x11_0x12::tagDataReply>(hex("0000002A"));
  EXPECT_EQ(reply->dwReplyValue, 42u);
  reply->Release();
}

TEST(BanCodecTest, BodyAndReplyFollowTheirTables) {
  auto* send = new Cs0x27_0x28::tagDataSend();
  send->u64Uin = 0x0102030405060708ull;
  send->cBanType = 2;
  // Eight bytes of user id, one of ban type and four zero bytes, 13 in all.
  EXPECT_EQ(encode<Cs0x27_0x28::CCmdCodec>(send), hex("0102030405060708 02 00000000"));
  send->Release();
  // The id is followed by three 32-bit words; 0000003C is 60 seconds.
  auto* reply = decode<Cs0x27_0x28::CCmdCodec, Cs0x27_0x28::tagDataReply>(
      hex("0102030405060708 00000001 0000003C 00000009"));
  EXPECT_EQ(reply->u64Uin, 0x0102030405060708ull);
  EXPECT_EQ(reply->dwBanResult, 1u);
  EXPECT_EQ(reply->dwSecond, 60u);
  EXPECT_EQ(reply->dwReserved, 9u);
  reply->Release();
}

// ---- mic change ---------------------------------------------------------------

TEST(MicChangeCodecTest, BodyIsTheValueAndBothBlocks) {
  auto* send = new Cs0x77_0x78::tagDataSend();
  EXPECT_EQ(send->wSubCmdSend, 0x77);
  EXPECT_EQ(send->wSubCmdReply, 0x78);
  send->dwMicValue = 4;
  // The blocks run on from 00 to 1F, so a swapped or shifted block would change the expected
  // bytes.
  for (uint8_t i = 0; i < 16; ++i) {
    send->cData1[i] = i;
    send->cData2[i] = static_cast<uint8_t>(0x10 + i);
  }
  EXPECT_EQ(encode<Cs0x77_0x78::CCmdCodec>(send),
            hex("00000004 000102030405060708090A0B0C0D0E0F 101112131415161718191A1B1C1D1E1F"));
  send->Release();
}

// One reply body with the mask and the five slot values it should produce. Item n fills slot n,
// which is index n - 1.
struct MicReplyCase {
  const char* name;
  const char* body;
  uint32_t mask;
  uint32_t values[5];
};

TEST(MicChangeCodecTest, ReplyItemsFillTheirSlotsAndSetTheirMaskBits) {
  // A body is an item count, then for an item its number, its payload length and the payload: a
  // 32-bit value, a 32-bit text length and the text. Item 3 has 4 + 4 + 4 = 12 bytes, hence 000C.
  // In the last case item 2 has two bytes, too few for a value: its slot stays 0 but its bit is
  // set, and reading goes on at item 1, so the mask is 0x03.
  const MicReplyCase cases[] = {
      {"no items", "0000", 0, {0, 0, 0, 0, 0}},
      {"item 3 sets no bit", "0001 0003 000C 00000007 00000004 74657874", 0, {0, 0, 7, 0, 0}},
      {"items 4 and 5 set 0x10", "0002 0004 0008 00000001 00000000 0005 0008 00000002 00000000",
       0x10, {0, 0, 0, 1, 2}},
      {"other numbers are skipped", "0002 0009 0008 00000001 00000000 0001 0008 00000003 00000000",
       0x01, {3, 0, 0, 0, 0}},
      {"a short payload leaves the next item whole", "0002 0002 0002 FFFF 0001 0008 00000005 00000000",
       0x03, {5, 0, 0, 0, 0}},
  };
  for (const MicReplyCase& c : cases) {
    auto* reply = decode<Cs0x77_0x78::CCmdCodec, Cs0x77_0x78::tagDataReply>(hex(c.body));
    EXPECT_EQ(reply->dwMask, c.mask) << c.name;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(reply->items[i].dwValue, c.values[i]) << c.name << " slot " << i + 1;
    reply->Release();
  }
  // The table compares values alone, so the text of an item is checked here on its own.
  auto* reply = decode<Cs0x77_0x78::CCmdCodec, Cs0x77_0x78::tagDataReply>(
      hex("0001 0003 000C 00000007 00000004 74657874"));
  EXPECT_EQ(roomtest::text16(reply->items[2].strText), u"text");
  reply->Release();
}

// ---- protobuf room request --------------------------------------------------

TEST(PBRoomRequestCodecTest, GoldenReplyFillsWordsEntriesAndTheQualityStatistics) {
  // The decoder also writes into this process-wide statistics record. Both fields are cleared
  // first so that the checks below see what this reply put there and not leftovers from another
  // test.
  tagAVGQualityBasicInfo& basic = AVGQualityStatistics::GetInstance()->GetRecord()->basic;
  basic.dwU32_18 = 0;
  basic.clientIps.clear();
  // Room response: fields 1-5 = 1..5, 6 = 9 (not read), two entries at 11,
  // 12 = 300, 13 = 127.0.0.1.
  const Bytes body = hex("0a 2b 08 01 10 02 18 03 20 04 28 05 30 09 5a 09 08 91 4e 10 06 18 07 20 08"
                         "5a 09 08 92 4e 10 01 18 02 20 03 60 ac 02 68 81 80 80 f8 07");
  // Some of the varints: 91 4e is 0x11 + (0x4e << 7) = 10001, ac 02 is 44 + 256 = 300, and 81 80
  // 80 f8 07 is 0x7F000001.
  auto* reply = decode<Cs0x109_0x10A::CCmdCodec, Cs0x109_0x10A::tagDataReply>(body);
  EXPECT_EQ(reply->wSubCmdReply, 0x10A);
  EXPECT_EQ(reply->dwWord1, 1u);
  EXPECT_EQ(reply->dwRoomID, 2u);
  EXPECT_EQ(reply->dwExtra, 3u);
  EXPECT_EQ(reply->dwRoomWord, 4u);
  EXPECT_EQ(reply->dwExistingRoom, 5u);
  ASSERT_EQ(reply->entries.size(), 2u);
  EXPECT_EQ(reply->entries[0].u64Uin, 10001u);
  EXPECT_EQ(reply->entries[0].dwValue2, 6u);
  EXPECT_EQ(reply->entries[0].dwValue3, 7u);
  EXPECT_EQ(reply->entries[0].dwValue4, 8u);
  EXPECT_EQ(reply->entries[1].u64Uin, 10002u);
  EXPECT_EQ(reply->entries[1].dwValue4, 3u);
  EXPECT_EQ(reply->dwField12, 300u);
  EXPECT_EQ(reply->dwClientIP, 0x7F000001u);
  EXPECT_EQ(reply->pAbilityRes, nullptr);
  // Field 12 and the client address reach the statistics during decoding, with no further call.
  EXPECT_EQ(basic.dwU32_18, 300u);
  EXPECT_EQ(basic.clientIps.count(0x7F000001u), 1u);
  reply->Release();
}

TEST(PBRoomRequestCodecTest, AReplyWithoutTheRoomResponseFails) {
  Cs0x109_0x10A::CCmdCodec codec;
  Cs0x109_0x10A::tagDataReply* reply = nullptr;
  const Bytes other = hex("6a 00");  // only field 13
  EXPECT_FALSE(codec.Decode(other.data(), static_cast<uint32_t>(other.size()), &reply, nullptr));
  // The test does not rely on whether a failed decode leaves a reply, and releases one if it is
  // there.
  if (reply) reply->Release();
}

// ---- jobs -------------------------------------------------------------------

class BanRecorder : public IAVGBanCallback {
 public:
  void OnBanResult(int32_t result, Cs0x27_0x28::tagDataReply*, uint64_t uin, uint32_t banType,
                   uint32_t banResult, uint32_t seconds) override {
    results.push_back({result, uin, banType, banResult, seconds});
  }
  struct Seen {
    int32_t result;
    uint64_t uin;
    uint32_t banType, banResult, seconds;
  };
  std::vector<Seen> results;
};

// Gives a test its own capturing processor. Requests stay queued there until the test answers
// them, oldest first, which lets a test look at a job while its command is pending.
class RoomCmdJobTest : public ::testing::Test {
 protected:
  roomcmdtest::HeldProcessor held_;
};

// Follows one job through a refused second ban, a reply about the wrong user and a reply cut
// short. After an outcome is delivered the same job accepts a new ban.
TEST_F(RoomCmdJobTest, BanRefusesASecondWhilePendingAndChecksTheReplysUser) {
  roomtest::WriterLines lines;
  // The log level is set before the first ban because the Ban lines are counted through this
  // writer.
  LogWriter::GetInstance()->SetLogLevel(5);
  auto* job = new Cs0x27_0x28::CCsCmdJob();
  job->SetProcessorProxy(held_.proxy);
  auto* recorder = new BanRecorder();
  // 0x2711 is 10001, the number seen again in the callback line at the end.
  ASSERT_TRUE(job->Ban(0x2711, 2, recorder));
  EXPECT_EQ(held_.processor->requests.size(), 1u);
  EXPECT_EQ(held_.processor->requests[0].safe, 1);
  EXPECT_EQ(held_.processor->requests[0].body, hex("0000000000002711 02 00000000"));
  EXPECT_EQ(lines.count("Ban Start(eBanType=2)"), 1);
  EXPECT_FALSE(job->Ban(0x2712, 1, recorder));
  EXPECT_EQ(held_.processor->requests.size(), 1u) << "nothing is sent while one is pending";
  EXPECT_EQ(lines.count("Ban Error"), 1);

  // About another member: refused even with result code 0.
  const Bytes other = hex("0000000000002712 00000000 00000000 00000000");
  // The request was about 0x2711 and the reply names 0x2712. The job compares the two and reports
  // a failure although delivery and server result are both good.
  held_.processor->answer(kCsCmdResultOk, &other, 0);
  ASSERT_EQ(recorder->results.size(), 1u);
  EXPECT_EQ(recorder->results[0].result, kCsCmdResultFail);

  // A reply that stops after the user id: zeros, failure lines, accepted.
  ASSERT_TRUE(job->Ban(0x2711, 3, recorder));
  // Capture begins after the first reply has been handled, so the count covers the cut reply
  // alone.
  xptest::LogCapture capture;
  const Bytes cut = hex("0000000000002711");
  held_.processor->answer(kCsCmdResultOk, &cut, 0);
  ASSERT_EQ(recorder->results.size(), 2u);
  EXPECT_EQ(recorder->results[1].result, kCsCmdResultOk);
  EXPECT_EQ(recorder->results[1].uin, 0x2711u);
  // The ban type is not in the reply. The job reports the one from its own request, 3 this time
  // and not the 2 of the first ban.
  EXPECT_EQ(recorder->results[1].banType, 3u);
  EXPECT_EQ(recorder->results[1].banResult, 0u);
  EXPECT_EQ(recorder->results[1].seconds, 0u);
  EXPECT_EQ(roomtest::brokenCodecLines(capture), 15) << "three fields missing, five lines each";
  EXPECT_EQ(lines.count("Ban Callback(eResult=0, nRetCode=0, u64Uin=10001, eBanType=3, eBanResult=0, dwSecond=0)"), 1);
  job->Release();
  recorder->Release();
}

// Records hello outcomes. The send pointers are stored without a reference and serve for identity
// comparison, so the test must keep the sends alive itself.
class HelloRecorder : public IHelloCallback {
 public:
  void OnCallback(int32_t result, tagHelloSend* send, tagHelloReply* reply) override {
    results.push_back(result);
    sends.push_back(send);
    // 0xFFFF stands for an outcome without a reply, which keeps it apart from a reported loss of
    // 0.
    losses.push_back(reply ? reply->wUplinkLoss : 0xFFFF);
  }
  std::vector<int32_t> results;
  std::vector<tagHelloSend*> sends;
  std::vector<uint16_t> losses;
};

// Unlike a ban, a hello may go out while another is pending. The job holds one callback at a time,
// so a second send replaces the first one's callback.
TEST_F(RoomCmdJobTest, HelloSendsWhilePendingAndEachCallbackHearsOneHello) {
  auto* job = new Cs0x15_0x16::CCsCmdJob();
  job->SetProcessorProxy(held_.proxy);
  // A hello info is required; null is refused.
  EXPECT_FALSE(job->SetHelloInfo(nullptr));
  CHelloInfo* info = new CHelloInfo();
  ASSERT_TRUE(job->SetHelloInfo(info));
  EXPECT_TRUE(job->IsReusable());
  tagHelloSend* first = nullptr;
  tagHelloSend* second = nullptr;
  // The test owns both sends from here and releases them at the end.
  ASSERT_TRUE(job->CreateSendData(&first));
  ASSERT_TRUE(job->CreateSendData(&second));
  first->dwClientClock = 1000;
  first->dwSendTick = 2000;
  second->dwClientClock = 3000;
  second->dwSendTick = 4000;
  auto* a = new HelloRecorder();
  auto* b = new HelloRecorder();
  EXPECT_FALSE(job->SendHello(nullptr, a));
  ASSERT_TRUE(job->SendHello(first, a));
  // Sending starts a new statistics period at once, without waiting for the reply: the send's
  // client clock and send tick become the info's previous clock and period start.
  EXPECT_EQ(info->dwPrevClientClock, 1000u);
  EXPECT_EQ(info->dwPeriodStartTick, 2000u);
  ASSERT_TRUE(job->SendHello(second, b)) << "the hello does not wait for the last one";
  EXPECT_EQ(held_.processor->requests.size(), 2u);
  EXPECT_EQ(held_.processor->requests[0].safe, 0);
  EXPECT_EQ(info->dwPeriodStartTick, 4000u);
  // A loss of 0x0032 = 50, an empty key and two zero words.
  const Bytes reply = hex("0032 0000 0000 0000");
  // Answers go to the oldest request, so this one is for first, while the callback held by then is
  // b.
  held_.processor->answer(kCsCmdResultOk, &reply, 0);
  held_.processor->answer(kCsCmdResultTimeout, nullptr);
  // The held callback (the second) heard the first outcome; the second
  // outcome found none.
  EXPECT_TRUE(a->results.empty());
  ASSERT_EQ(b->results.size(), 1u);
  EXPECT_EQ(b->results[0], kCsCmdResultOk);
  // The callback is b but the send it hears about is first: the send belongs to the request
  // answered, the callback to the latest SendHello.
  EXPECT_EQ(b->sends[0], first);
  EXPECT_EQ(b->losses[0], 50u);
  // A reply with a server refusal is rejected.
  ASSERT_TRUE(job->SendHello(first, a));
  // Delivery succeeds and the body decodes, yet the nonzero server result turns the outcome into a
  // failure.
  held_.processor->answer(kCsCmdResultOk, &reply, 1002);
  ASSERT_EQ(a->results.size(), 1u);
  EXPECT_EQ(a->results[0], kCsCmdResultFail);
  job->Release();
  first->Release();
  second->Release();
  info->Release();
  a->Release();
  b->Release();
}

// Records result, mask and the first slot of a mic change outcome.
class MicRecorder : public IAVMicChangeDataCallback {
 public:
  void OnMicChangeData(int32_t result, Cs0x77_0x78::tagDataReply*, const Cs0x77_0x78::tagItem* items,
                       uint32_t mask) override {
    results.push_back(result);
    masks.push_back(mask);
    // Reads the slot without a null check, so the job has to pass its item array on a timeout as
    // well.
    slot1.push_back(items[0].dwValue);
  }
  std::vector<int32_t> results;
  std::vector<uint32_t> masks;
  std::vector<uint32_t> slot1;
};

TEST_F(RoomCmdJobTest, MicChangeSendsTheTwoBlocksAndReportsItsSlots) {
  auto* job = new Cs0x77_0x78::MicSetDataJop();
  job->SetProcessorProxy(held_.proxy);
  uint8_t data[32];
  for (uint8_t i = 0; i < 32; ++i) data[i] = i;
  auto* recorder = new MicRecorder();
  // The value -1 is written as FFFFFFFF, and the 32 data bytes are split into two blocks of 16.
  ASSERT_TRUE(job->MicChangeData(-1, data, recorder));
  ASSERT_EQ(held_.processor->requests.size(), 1u);
  EXPECT_EQ(held_.processor->requests[0].safe, 1);
  EXPECT_EQ(held_.processor->requests[0].body,
            hex("FFFFFFFF 000102030405060708090A0B0C0D0E0F 101112131415161718191A1B1C1D1E1F"));
  // One item: number 1, eight bytes of payload, the value 9 and an empty text.
  const Bytes reply = hex("0001 0001 0008 00000009 00000000");
  held_.processor->answer(kCsCmdResultOk, &reply, 0);
  ASSERT_TRUE(job->MicChangeData(1, data, recorder));
  held_.processor->answer(kCsCmdResultTimeout, nullptr);
  EXPECT_EQ(recorder->results, (std::vector<int32_t>{kCsCmdResultOk, kCsCmdResultTimeout}));
  // The timeout reports mask 0 and slot value 0, so the 0x01 and 9 of the first reply do not carry
  // over into the second call on the same job.
  EXPECT_EQ(recorder->masks, (std::vector<uint32_t>{0x01, 0}));
  EXPECT_EQ(recorder->slot1, (std::vector<uint32_t>{9, 0}));
  job->Release();
  recorder->Release();
}

}  // namespace roomcmdcodec_test
