/*
 * Checks the 0x115 / 0x116 hello at two levels. The codec tests encode a fully filled record,
 * compare it with protobuf bytes worked out by hand, and decode reply bodies built from hex text.
 * The job tests send hellos through a real processor to a loopback server and look at what each
 * callback hears and at how the shared CHelloInfo moves on to the next interval. That move happens
 * at the send, not at the reply, so a hello created after a send starts where the sent one ended.
 * Records, replies, jobs and callbacks are reference counted, and the tests release the ones they
 * obtain.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "CsProcessorTestSupport.h"
#include "GroupVideoAccess.pb.h"
#include "RoomLogicTestSupport.h"
#include "TwoSecondTraceSupport.h"
#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/AVGQualityStatistics.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x115_0x116.h"

namespace newerhello_test {

namespace gva = corvane::im::groupvideo::access;
using roomtest::rawHex;

// A hello with a value in every member the upload carries.
Cs0x115_0x116::tagDataSend* filledHello() {
  // The caller owns the returned record and must release it. Both clocks span the same 2000 ms,
  // 998000 to 1000000 and 5000 to 7000, which keeps the expected figures easy to work out. Every
  // value lies inside the encoder's checked ranges, so a test that spoils one member gets exactly
  // one check line. Changing a number here also means changing kFilledUpload.
  auto* s = new Cs0x115_0x116::tagDataSend();
  s->dwPrevClientClock = 998000;
  s->dwPeriodStartTick = 5000;
  s->dwClientClock = 1000000;
  s->dwSendTick = 7000;
  s->dwRecvPackets = 50;
  s->dwExpected = 55;
  s->dwRecvBytes = 6000;
  s->dwLastRtt = 40;
  s->dwWord9 = 25;
  s->dwWord10 = 15;
  s->wLossFigure = 120;
  s->cSessionFlags = 5;
  s->dwCpuFrequency = 1800;
  s->wCpuUsage = 2500;
  s->wTotalCpuUsage = 5000;
  s->dwStat[0] = 0x11;
  s->dwStat[7] = 0x22;
  // The three elements do not go out in index order: element 0 follows the other two. Values 1, 2,
  // 3 here appear as field 18 = 2, field 19 = 3 and field 20 = 1, and dwVideoReport2 fills fields
  // 21 to 23 the same way with 5, 6, 4. Distinct values make a swapped pair visible.
  s->dwVideoReport1[0] = 1;
  s->dwVideoReport1[1] = 2;
  s->dwVideoReport1[2] = 3;
  s->dwVideoReport2[0] = 4;
  s->dwVideoReport2[1] = 5;
  s->dwVideoReport2[2] = 6;
  s->dwScreenShareStat = 1;
  s->dwSentPackets = 99;  // not uploaded
  // Over the 2000 ms interval this gives field 29: 6000000 * 8 / 2000 = 24000 bits per
  // millisecond.
  s->dwSentBytes = 6000000;
  s->oAudioReportState.dwRecvExpect = 100;
  s->oAudioReportState.dwRecved = 98;
  s->oAudioReportState.dwMicStatus = 1;
  return s;
}

// {3: LostDataUploadReq {1: 998000, 2: 5000, 3: 1000000, 4: 7000, 5: 50,
// 6: 55, 7: 6000, 8: 40, 9: 25, 10: 15, 11: 0, 12: 120, 13: 5, 14: 1800,
// 15: 2500, 16: 5000, 17: 0x11, 18: 2, 19: 3, 20: 1, 21: 5, 22: 6, 23: 4,
// 24: 0x22, 25: 1, 26: AudioReportState {1: 100, 2: 98, 3..7: 0, 8: 1,
// 9, 10, 12, 13: 0}, 27: VideoReportState {1..8: 0}, 29: 24000}}
const char* const kFilledUpload =
    "08 F0 F4 3C 10 88 27 18 C0 84 3D 20 D8 36 28 32 30 37 38 F0 2E 40 28 48 19 50 0F 58 00 60 78"
    "68 05 70 88 0E 78 C4 13 80 01 88 27 88 01 11 90 01 02 98 01 03 A0 01 01 A8 01 05 B0 01 06"
    "B8 01 04 C0 01 22 C8 01 01"
    "D2 01 18 08 64 10 62 18 00 20 00 28 00 30 00 38 00 40 01 48 00 50 00 60 00 68 00"
    "DA 01 10 08 00 10 00 18 00 20 00 28 00 30 00 38 00 40 00"
    "E8 01 C0 BB 01";

// Leaves the reference to send with the caller. A refused encode gives "<failed>", which also
// fails to parse as a protobuf message: its first byte 0x3C carries wire type 4, an end of group
// with no group open. Tests that parse the result at once therefore need no separate check.
std::string encode(Cs0x115_0x116::tagDataSend* send) {
  Cs0x115_0x116::CCmdCodec codec;
  CBIBuffer out;
  if (!codec.Encode(send, out)) return "<failed>";
  return std::string(reinterpret_cast<const char*>(out.GetNativeBuf()), out.GetSize());
}

// The try count and the retry interval are not set by filledHello, so the values expected here are
// the ones a new record starts with.
TEST(NewerHelloCodecTest, TheUploadCarriesFieldsOneToTwentyFiveTheStatesAndTheSendRate) {
  roomtest::WriterLines lines;
  Cs0x115_0x116::tagDataSend* send = filledHello();
  EXPECT_EQ(send->wSubCmdSend, 0x115);
  EXPECT_EQ(send->wSubCmdReply, 0x116);
  EXPECT_EQ(send->dwTryCount, 1u);
  EXPECT_EQ(send->dwRetryInterval, 2000u);
  // The envelope is 1A, field 3 with a length, followed by 79, which is 121, the byte count of
  // kFilledUpload. Adding or widening a field changes that length byte too.
  EXPECT_EQ(encode(send), rawHex("1A 79") + rawHex(kFilledUpload));
  // Every value in range: no check line.
  EXPECT_EQ(lines.count("Check failed:"), 0);
  // The body extension: mask 7, the round-trip time, then the received
  // and the expected audio packets.
  tagSimpleBodyExt* ext = send->GetBodyExt();
  // The extension is not released here; only the hello itself is.
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->dwMask, 7u);
  EXPECT_EQ(ext->dwValue1, 40u);
  EXPECT_EQ(ext->dwValue2, 98u);
  EXPECT_EQ(ext->dwValue3, 100u);
  send->Release();
}

// The multiplication by 8 is done in 32 bits before the division by the 2000 ms interval.
// 0x20000000 * 8 is exactly 2^32 and wraps to 0, and 250 bytes more leave 2000, which gives 2000 /
// 2000 = 1. Done in 64 bits, the second case would give 2147483 instead of 0.
TEST(NewerHelloCodecTest, TheSendRateWrapsAtThirtyTwoBitsAndFieldTwentyEightIsNeverSet) {
  struct Case {
    uint32_t sentBytes;
    uint32_t field29;
  };
  for (const Case& c : {Case{6000000, 24000}, Case{0x20000000, 0}, Case{0, 0}, Case{0x20000000 + 250, 1}}) {
    Cs0x115_0x116::tagDataSend* send = filledHello();
    send->dwSentBytes = c.sentBytes;
    gva::GroupVideoBodyReq body;
    ASSERT_TRUE(body.ParseFromString(encode(send))) << c.sentBytes;
    const gva::LostDataUploadReq& up = body.msg_lost_data_upload_req();
    EXPECT_EQ(up.uint32_29(), c.field29) << c.sentBytes;
    EXPECT_FALSE(up.has_uint32_28());
    // The expected list is every field from 1 to 27 and then 29. Fields whose value is 0, such as
    // 11, and field 29 itself when the rate is 0, must still be on the wire: the encoder sets them
    // explicitly instead of leaving them out.
    std::vector<uint32_t> fields;
    for (uint32_t f = 1; f <= 27; ++f) fields.push_back(f);
    fields.push_back(29);
    EXPECT_EQ(roomtest::wireFields(up.SerializeAsString()), fields);
    send->Release();
  }
}

// One member pushed out of range. The log line is matched by its text, whose names differ from the
// member names of tagDataSend, so wCpuUsage is reported as wExeCpuRate. The field number and value
// say where the same number must turn up in the upload. spoil is a plain function pointer, so its
// lambdas cannot capture anything.
struct CheckCase {
  const char* line;
  void (*spoil)(Cs0x115_0x116::tagDataSend&);
  uint32_t field;
  uint32_t sent;
};

TEST(NewerHelloCodecTest, AValueOutOfItsRangeIsLoggedAndSentAnyway) {
  // Where the check is strict, the limit itself already fails: 300 against "< 300", 0xFFFF against
  // "< 0xFFFF". Where it is "<=", the first failing value is one above: 10001, or 8 for the flags.
  const std::vector<CheckCase> cases = {
      {"Check failed: m_pInST->wExeCpuRate <= 10000", [](Cs0x115_0x116::tagDataSend& s) { s.wCpuUsage = 10001; },
       15, 10001},
      {"Check failed: m_pInST->wSysCpuRate <= 10000",
       [](Cs0x115_0x116::tagDataSend& s) { s.wTotalCpuUsage = 10001; }, 16, 10001},
      {"Check failed: m_pInST->dwAvgBigFrameRate < 300", [](Cs0x115_0x116::tagDataSend& s) { s.dwWord9 = 300; }, 9,
       300},
      {"Check failed: m_pInST->dwAvgSmallFrameRate < 300", [](Cs0x115_0x116::tagDataSend& s) { s.dwWord10 = 301; },
       10, 301},
      {"Check failed: m_pInST->cFlag <= 7", [](Cs0x115_0x116::tagDataSend& s) { s.cSessionFlags = 8; }, 13, 8},
      {"Check failed: m_pInST->dwAVFlag < 0xFFFF", [](Cs0x115_0x116::tagDataSend& s) { s.dwStat[0] = 0xFFFF; }, 17,
       0xFFFF},
      {"Check failed: m_pInST->dwSubAVFlag < 0xFFFF", [](Cs0x115_0x116::tagDataSend& s) { s.dwStat[7] = 0x10000; },
       24, 0x10000},
      {"Check failed: m_pInST->dwScreenShareStat < 3", [](Cs0x115_0x116::tagDataSend& s) { s.dwScreenShareStat = 3; },
       25, 3},
      // An interval whose end is not after its start: both times go as
      // they are.
      {"Check failed: (uint32)m_pInST->dwUTimeEnd > (uint32)m_pInST->dwUTimeBegin",
       [](Cs0x115_0x116::tagDataSend& s) { s.dwSendTick = s.dwPeriodStartTick; }, 4, 5000},
  };
  for (const CheckCase& c : cases) {
    // The encoder traces the hello in the two-second report, whose
    // creation logs a line of its own: made before the capture starts.
    TwoSecondReport::GetInstance();
    // A fresh capture for each case keeps the counts below from including lines of the case
    // before.
    roomtest::WriterLines lines;
    Cs0x115_0x116::tagDataSend* send = filledHello();
    c.spoil(*send);
    gva::GroupVideoBodyReq body;
    ASSERT_TRUE(body.ParseFromString(encode(send))) << c.line;
    EXPECT_EQ(lines.count(c.line), 1) << c.line;
    // The total must be 1 as well, so a spoiled member may not trip a second check or cause any
    // other log line.
    EXPECT_EQ(static_cast<int>(lines.all().size()), 1) << c.line;
    // The spoiled value, read back from the wire by its field number.
    const std::string wire = body.msg_lost_data_upload_req().SerializeAsString();
    size_t at = 0;
    uint32_t seen = 0;
    bool found = false;
    // Walks the top-level fields only. The low three bits of a key are the wire type and the rest
    // is the field number. For the key D2 01, which is 210, the type is 2 and the field 26; its
    // length 0x18 then moves the position past 24 bytes. Skipping nested messages matters because
    // their own fields 9 or 10 would otherwise be taken for the upload's. Everything else is read
    // as a varint, which fits the members this upload has.
    while (at < wire.size()) {
      uint64_t key = 0, value = 0;
      ASSERT_TRUE(roomtest::readVarint(wire, at, key));
      if ((key & 7) == 2) {
        ASSERT_TRUE(roomtest::readVarint(wire, at, value));
        at += value;
        continue;
      }
      ASSERT_TRUE(roomtest::readVarint(wire, at, value));
      if ((key >> 3) == c.field) {
        seen = static_cast<uint32_t>(value);
        found = true;
      }
    }
    // A field that is absent leaves seen at 0, so presence is checked separately from the value.
    EXPECT_TRUE(found) << c.line;
    EXPECT_EQ(seen, c.sent) << c.line;
    send->Release();
  }
}

TEST(NewerHelloCodecTest, ANullRecordIsNotEncoded) {
  Cs0x115_0x116::CCmdCodec codec;
  CBIBuffer out;
  EXPECT_FALSE(codec.Encode(nullptr, out));
}

// wUplinkLoss and wWord4 keep the low 16 bits: 70000 - 65536 = 4464 and 0x10005 becomes 5. The
// report count is the number of times field 4 occurs, here 2, whatever the entries contain. The
// server value goes to two places, the reply and the AVGQualityStatistics singleton.
TEST(NewerHelloCodecTest, TheReplyTakesTheLowBitsTheTicketTheCountAndTheServerValue) {
  // {3: LostDataUploadRes {1: 70000, 2: "TICKET", 3: 0x10005, 4: {1: 1},
  // 4: {2: 2}, 5: 9, 6: 4242}}
  const std::string body = rawHex(
      "1A 1D 08 F0 A2 04 12 06 54 49 43 4B 45 54 18 85 80 04 22 02 08 01 22 02 10 02 28 09 30 92 21");
  Cs0x115_0x116::CCmdCodec codec;
  Cs0x115_0x116::tagDataReply* reply = nullptr;
  ASSERT_TRUE(codec.Decode(reinterpret_cast<const unsigned char*>(body.data()), static_cast<uint32_t>(body.size()),
                           &reply, nullptr));
  EXPECT_EQ(reply->wSubCmdReply, 0x116);
  EXPECT_EQ(reply->wUplinkLoss, 4464);  // 70000 & 0xFFFF
  EXPECT_EQ(roomtest::raw(roomtest::bytesOf(reply->bufKey)), "TICKET");
  EXPECT_EQ(reply->wWord4, 5);
  EXPECT_EQ(reply->dwReportCount, 2u);
  EXPECT_EQ(reply->dwServerValue, 4242u);
  EXPECT_EQ(AVGQualityStatistics::GetInstance()->ServerValues().count(4242), 1u);
  reply->Release();
}

TEST(NewerHelloCodecTest, AReplyWithoutTheUploadReplyDoesNotDecode) {
  // In order: an empty body, which has no field 3; an empty field 4 alone; a field 3 that
  // announces 2 bytes with one following; and a key whose varint never ends. The first two are
  // well-formed protobuf, so parsing alone is not enough for success.
  for (const char* text : {"", "22 00", "1A 02 08", "FF FF"}) {
    const std::string body = rawHex(text);
    Cs0x115_0x116::CCmdCodec codec;
    Cs0x115_0x116::tagDataReply* reply = nullptr;
    EXPECT_FALSE(codec.Decode(reinterpret_cast<const unsigned char*>(body.data()),
                              static_cast<uint32_t>(body.size()), &reply, nullptr))
        << text;
    // The out pointer is looked at even after a failure, so that a reply handed back along with
    // false would not leak.
    if (reply) reply->Release();
  }
  // An upload reply with no field at all decodes to nothing.
  const std::string empty = rawHex("1A 00");
  Cs0x115_0x116::CCmdCodec codec;
  Cs0x115_0x116::tagDataReply* reply = nullptr;
  ASSERT_TRUE(codec.Decode(reinterpret_cast<const unsigned char*>(empty.data()),
                           static_cast<uint32_t>(empty.size()), &reply, nullptr));
  EXPECT_EQ(reply->wUplinkLoss, 0);
  EXPECT_EQ(reply->bufKey.GetSize(), 0u);
  EXPECT_EQ(reply->dwReportCount, 0u);
  reply->Release();
}

TEST(NewerHelloCodecTest, RequestsAreTracedWithTypeOneAndRepliesWithTypeTwo) {
  // Must exist before the encode, since the codec traces while it encodes and decodes.
  roomtest::TraceCapture trace(55);
  Cs0x115_0x116::tagDataSend* send = filledHello();
  ASSERT_NE(encode(send), "<failed>");
  send->Release();
  const std::string body = rawHex("1A 04 08 01 30 02");
  Cs0x115_0x116::CCmdCodec codec;
  Cs0x115_0x116::tagDataReply* reply = nullptr;
  ASSERT_TRUE(codec.Decode(reinterpret_cast<const unsigned char*>(body.data()), static_cast<uint32_t>(body.size()),
                           &reply, nullptr));
  reply->Release();
  const std::vector<roomtest::TraceLine> lines = trace.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].uin, 55u);
  EXPECT_EQ(lines[0].type, 1u);
  // The traced payload is the inner message without its envelope: the request lacks the leading 1A
  // 79 and the reply below lacks 1A 04.
  EXPECT_EQ(lines[0].payload, rawHex(kFilledUpload));
  EXPECT_EQ(lines[1].type, 2u);
  EXPECT_EQ(lines[1].payload, rawHex("08 01 30 02"));
}

TEST(NewerHelloCodecTest, TheFirstHelloBeginsItsIntervalTheIntervalBeforeItsWallClock) {
  struct Case {
    uint32_t kept;
    uint32_t field1;
  };
  // Kept 0 (first hello) or not below this hello's clock: clock - (end -
  // begin); otherwise the kept value.
  for (const Case& c : {Case{0, 998000}, Case{1000000, 998000}, Case{1200000, 998000}, Case{999000, 999000}}) {
    CHelloInfo* info = new CHelloInfo();
    info->dwPrevClientClock = c.kept;
    Cs0x115_0x116::CCsCmdJob* job = new Cs0x115_0x116::CCsCmdJob();
    tagHelloSend* hello = nullptr;
    ASSERT_TRUE(job->CreateSendData(&hello));
    hello->dwClientClock = 1000000;
    hello->dwPeriodStartTick = 5000;
    hello->dwSendTick = 7000;
    // Only the record and the info passed in are used here, so this job needs no processor proxy
    // and no SetHelloInfo.
    job->CompleteHello(hello, *info);
    EXPECT_EQ(hello->dwPrevClientClock, c.field1) << c.kept;
    hello->Release();
    job->Release();
    info->Release();
  }
}

// --- the job against the loopback room server ---------------------------------------

struct HelloOutcome {
  // 99 is none of the results the tests expect (0, -1, -2), so an outcome that was never filled in
  // cannot pass for a real one.
  int32_t result = 99;
  // Kept for comparing identity only. No reference is taken, so it must not be followed once the
  // test has released its hello.
  const tagHelloSend* send = nullptr;
  bool hasReply = false;
  uint16_t uplink = 0;
  uint32_t serverResult = 1;  // the reply head's result
};

// Records every call of the callback, so a test can tell one answer from two. The mutex lets the
// test's thread read while a callback is being delivered elsewhere. The signal is borrowed and has
// to outlive the recorder.
class HelloRecorder : public IHelloCallback {
 public:
  explicit HelloRecorder(csproctest::Signal* signal) : m_signal(signal) {}
  void OnCallback(int32_t result, tagHelloSend* send, tagHelloReply* reply) override {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      // The reply's members are copied out during the call, since no reference to the reply is
      // kept beyond it.
      m_outcomes.push_back({result, send, reply != nullptr, reply ? reply->wUplinkLoss : uint16_t{0},
                            reply ? reply->nResult : 1u});
    }
    // Notified after the lock is given up, so a woken test can call outcomes() without waiting for
    // this thread.
    m_signal->notify();
  }
  // Returns a copy, which stays valid while further callbacks are added.
  std::vector<HelloOutcome> outcomes() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_outcomes;
  }

 private:
  csproctest::Signal* m_signal;
  std::mutex m_lock;
  std::vector<HelloOutcome> m_outcomes;
};

// Puts one job on the processor of an opened room and gives it a CHelloInfo that the tests can
// read directly, which is how they see an interval restart without going through the wire.
class NewerHelloJobTest : public csproctest::ProcessorTest {
 protected:
  void SetUp() override {
    ProcessorTest::SetUp();
    room_ = &openRoom(true);
    proxy_ = new CRefObjectProxy<IAVGCsProcessor>();
    proxy_->SetRefObject(room_->proc);
    info_ = new CHelloInfo();
    job_ = new Cs0x115_0x116::CCsCmdJob();
    job_->SetProcessorProxy(proxy_);
    ASSERT_TRUE(job_->SetHelloInfo(info_));
  }
  void TearDown() override {
    // The job goes first, as it was given the info, the proxy and the callbacks. The proxy is
    // emptied before its release, the recorders follow, and the base comes last because the room
    // and the signal belong to it.
    job_->Release();
    info_->Release();
    proxy_->SetRefObject(nullptr);
    proxy_->Release();
    for (HelloRecorder* r : recorders_) r->Release();
    ProcessorTest::TearDown();
  }
  // The fixture keeps the reference until TearDown, so a test does not release its recorder and a
  // callback that arrives late in the test still finds it alive.
  HelloRecorder* recorder() {
    recorders_.push_back(new HelloRecorder(&signal_));
    return recorders_.back();
  }
  // The interval start is read from info_ when the hello is created, not when it is sent. Two
  // hellos created before either is sent therefore share one start. The caller releases the
  // record.
  tagHelloSend* hello(uint32_t clock) {
    tagHelloSend* send = nullptr;
    EXPECT_TRUE(job_->CreateSendData(&send));
    send->dwClientClock = clock;
    send->dwPeriodStartTick = info_->dwPeriodStartTick;
    send->dwSendTick = static_cast<uint32_t>(xp_gettickcount());
    return send;
  }
  // Runs SendHello on the room's work task and brings its result back. The lambda writes to a
  // local by reference, so onWork has to finish the call before it returns.
  bool sendOnWork(tagHelloSend* send, IHelloCallback* callback) {
    bool sent = false;
    onWork(*room_, [&] { sent = job_->SendHello(send, callback); });
    return sent;
  }

  csproctest::ProcRoom* room_ = nullptr;
  CRefObjectProxy<IAVGCsProcessor>* proxy_ = nullptr;
  CHelloInfo* info_ = nullptr;
  Cs0x115_0x116::CCsCmdJob* job_ = nullptr;
  std::vector<HelloRecorder*> recorders_;
};

TEST_F(NewerHelloJobTest, TwoPendingHellosEachHearTheirOwnReply) {
  testnet::AvPbHelloAnswer answer;
  answer.uplink = 70000;
  server_.setPbHelloAnswer(answer);
  HelloRecorder* first = recorder();
  HelloRecorder* second = recorder();
  tagHelloSend* a = hello(1000);
  tagHelloSend* b = hello(3000);
  ASSERT_TRUE(sendOnWork(a, first));
  ASSERT_TRUE(sendOnWork(b, second));
  ASSERT_TRUE(wait([&] { return first->outcomes().size() == 1 && second->outcomes().size() == 1; }));
  EXPECT_EQ(framesOf(testnet::kAvPbHello, testnet::AvDirection::ToServer).size(), 2u);
  for (auto [recorder, send] : {std::pair{first, a}, std::pair{second, b}}) {
    const HelloOutcome o = recorder->outcomes()[0];
    EXPECT_EQ(o.result, 0);
    // Both replies carry the same content, so the send pointer is what proves that each recorder
    // got the outcome of its own hello.
    EXPECT_EQ(o.send, send);
    EXPECT_TRUE(o.hasReply);
    EXPECT_EQ(o.uplink, 4464);
  }
  EXPECT_EQ(job_->PendingHellos(), 0u);
  // Each send started a new interval: the last one's values are kept.
  EXPECT_EQ(info_->dwPrevClientClock, 3000u);
  EXPECT_EQ(info_->dwPeriodStartTick, b->dwSendTick);
  a->Release();
  b->Release();
}

// The server does answer, but with a body lacking field 3, which the codec refuses to decode. The
// hello therefore ends with -1 and not with the -2 of a time-out.
TEST_F(NewerHelloJobTest, AReplyWithoutTheUploadGivesMinusOne) {
  testnet::AvPbHelloAnswer answer;
  answer.withUpload = false;
  server_.setPbHelloAnswer(answer);
  HelloRecorder* callback = recorder();
  tagHelloSend* send = hello(1000);
  ASSERT_TRUE(sendOnWork(send, callback));
  ASSERT_TRUE(wait([&] { return callback->outcomes().size() == 1; }));
  EXPECT_EQ(callback->outcomes()[0].result, -1);
  send->Release();
}

TEST_F(NewerHelloJobTest, AHelloOutsideTheRoomOrUnderAWrongKeyHearsTheRefusalAtOnce) {
  struct Case {
    const char* what;
    void (*spoil)(tagRoomInfo&);
    uint32_t serverResult;
  };
  const Case cases[] = {
      {"another room word", [](tagRoomInfo& i) { i.dwRoomWord ^= 1; }, testnet::kAvRefusedNotMember},
      {"a key the server never gave", [](tagRoomInfo& i) { i.bufKey.SetData("0123456789abcdef", 16); },
       testnet::kAvRefusedSignature},
  };
  const std::string signature(reinterpret_cast<const char*>(room_->info->bufKey.GetNativeBuf()),
                              room_->info->bufKey.GetSize());
  const uint32_t roomWord = room_->info->dwRoomWord;
  for (const Case& c : cases) {
    // Both values are put back before each case. Otherwise the changed room word of the first case
    // would still be in place in the second, which is meant to fail on the key alone.
    room_->info->dwRoomWord = roomWord;
    room_->info->bufKey.SetData(reinterpret_cast<const uint8_t*>(signature.data()),
                                static_cast<uint32_t>(signature.size()));
    c.spoil(*room_->info);
    HelloRecorder* callback = recorder();
    tagHelloSend* send = hello(1000);
    ASSERT_TRUE(sendOnWork(send, callback)) << c.what;
    // Answered, not timed out: no clock step is needed.
    ASSERT_TRUE(wait([&] { return callback->outcomes().size() == 1; })) << c.what;
    const HelloOutcome o = callback->outcomes()[0];
    // The callback's result is -1 for both refusals; only the reply's nResult tells them apart.
    EXPECT_EQ(o.result, -1) << c.what;
    EXPECT_TRUE(o.hasReply) << c.what << ": the refusal's body is read";
    EXPECT_EQ(o.serverResult, c.serverResult) << c.what;
    send->Release();
  }
}

TEST_F(NewerHelloJobTest, ATimeOutGivesMinusTwoAndTheNextHelloCoversOnlyItsOwnInterval) {
  testnet::AvFaults faults;
  // Far more than the single try of a hello, so no answer can arrive and only the clock can end
  // the wait.
  faults.unansweredFirst = 1000;
  server_.setFaults(csproctest::kProcUin, testnet::AvDirection::ToServer, faults);
  HelloRecorder* callback = recorder();
  info_->AddSent(500);
  tagHelloSend* send = hello(1000);
  ASSERT_TRUE(sendOnWork(send, callback));
  // Restarted by the send, before any outcome.
  EXPECT_EQ(info_->dwSentBytes, 0u);
  EXPECT_EQ(info_->dwPeriodStartTick, send->dwSendTick);
  ASSERT_TRUE(tickUntil([&] { return callback->outcomes().size() == 1; }, 500, 20));
  const HelloOutcome o = callback->outcomes()[0];
  EXPECT_EQ(o.result, -2);
  EXPECT_FALSE(o.hasReply);
  EXPECT_EQ(job_->PendingHellos(), 0u);
  tagHelloSend* next = hello(3000);
  // The next interval begins at the send tick of the hello that was lost, not at that hello's own
  // start.
  EXPECT_EQ(next->dwPeriodStartTick, send->dwSendTick);
  next->Release();
  send->Release();
}

TEST_F(NewerHelloJobTest, ARefusedSendKeepsNoCallbackButStillStartsANewInterval) {
  HelloRecorder* callback = recorder();
  // The older hello's record is not this job's.
  tagHelloSend* older = new tagHelloSend();
  older->dwClientClock = 42;
  older->dwSendTick = 4242;
  EXPECT_FALSE(sendOnWork(older, callback));
  EXPECT_EQ(info_->dwPrevClientClock, 42u);
  EXPECT_EQ(info_->dwPeriodStartTick, 4242u);
  EXPECT_EQ(job_->PendingHellos(), 0u);
  // A null record is refused as well. This call is made on the test's own thread, not through
  // sendOnWork.
  EXPECT_FALSE(job_->SendHello(nullptr, callback));
  older->Release();
  EXPECT_TRUE(framesOf(testnet::kAvPbHello, testnet::AvDirection::ToServer).empty());
}

}  // namespace newerhello_test
