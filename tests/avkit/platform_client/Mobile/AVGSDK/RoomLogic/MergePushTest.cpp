// The multi-part push 0x23 / 0x24 against byte vectors worked out from its
// field tables, and its handler on the manual clock: delivery on the last
// part in part order, parts that repeat, disagree or never complete, the
// four-tick life on the one shared timer, the failed assembly, the bound
// on pending bytes, the reply to every part, and pushes handed in from
// another thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoomCmdTestSupport.h"
#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x23_0x24.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"

namespace mergepush_test {

using roomtest::Bytes;
using roomtest::hex;

// A part's body: sequence, total, index, length, data.
Bytes part(uint32_t seq, uint16_t total, uint16_t index, const Bytes& data) {
  Bytes body;
  for (int shift = 24; shift >= 0; shift -= 8) body.push_back(static_cast<uint8_t>(seq >> shift));
  for (uint16_t v : {total, index, static_cast<uint16_t>(data.size())}) {
    body.push_back(static_cast<uint8_t>(v >> 8));
    body.push_back(static_cast<uint8_t>(v & 0xFF));
  }
  body.insert(body.end(), data.begin(), data.end());
  return body;
}

TEST(MergePushCodecTest, APartReadsItsFieldsAndTheReplyIsSequenceIndexAndZero) {
  Sc0x23_0x24::CCmdCodec codec;
  Sc0x23_0x24::tagDataRecv* recv = nullptr;
  const Bytes body = hex("00000105 0003 0002 0004 AABBCCDD");
  ASSERT_TRUE(codec.Decode(body.data(), static_cast<uint32_t>(body.size()), &recv, nullptr));
  EXPECT_EQ(recv->dwSeq, 0x105u);
  EXPECT_EQ(recv->wTotal, 3);
  EXPECT_EQ(recv->wIndex, 2);
  EXPECT_EQ(recv->wLength, 4);
  EXPECT_EQ(Bytes(recv->bufPart.GetBuf(), recv->bufPart.GetBuf() + recv->bufPart.GetSize()), hex("AABBCCDD"));
  recv->Release();

  struct Short {
    const char* body;
    uint32_t seq;
    uint16_t total, index, length;
    uint32_t dataBytes;
  };
  // A field that does not read leaves it and the ones after it at 0.
  const Short cases[] = {
      {"00000105 0003 00", 0x105, 3, 0, 0, 0},
      {"00000105 0003 0002 0004 AABB", 0x105, 3, 2, 4, 0},
      {"000001", 0, 0, 0, 0, 0},
  };
  for (const Short& c : cases) {
    xptest::LogCapture capture;
    Sc0x23_0x24::tagDataRecv* r = nullptr;
    const Bytes b = hex(c.body);
    ASSERT_TRUE(codec.Decode(b.data(), static_cast<uint32_t>(b.size()), &r, nullptr));
    EXPECT_EQ(r->dwSeq, c.seq) << c.body;
    EXPECT_EQ(r->wTotal, c.total) << c.body;
    EXPECT_EQ(r->wIndex, c.index) << c.body;
    EXPECT_EQ(r->wLength, c.length) << c.body;
    EXPECT_EQ(r->bufPart.GetSize(), c.dataBytes) << c.body;
    EXPECT_EQ(roomtest::brokenCodecLines(capture), 5) << c.body;
    r->Release();
  }

  auto* reply = new Sc0x23_0x24::tagDataReply();
  EXPECT_EQ(reply->wSubCmdReply, 0x24);
  reply->dwSeq = 0x105;
  reply->wIndex = 2;
  CBIBuffer out;
  ASSERT_TRUE(codec.Encode(reply, out));
  EXPECT_EQ(roomtest::bytesOf(out), hex("00000105 0002 00000000"));
  reply->Release();
}

class MergeSink : public Sc0x23_0x24::IMergePacketSink {
 public:
  void OnNotify(const uint8_t* bytes, uint32_t length) override { frames.emplace_back(bytes, bytes + length); }
  std::vector<Bytes> frames;
};

class MergeHandlerTest : public xptasktest::ManualClockTest {
 protected:
  void SetUp() override {
    handler_ = new Sc0x23_0x24::CScPushHandler();
    sink_ = new MergeSink();
    task_ = handler_->GetWorkTask();
    work([&] {
      handler_->SetProcessorProxy(held_.proxy);
      handler_->SetSink(sink_);
    });
  }
  void TearDown() override {
    work([&] { handler_->Release(); });
    sink_->Release();
  }
  void work(const std::function<void()>& fn) { ASSERT_TRUE(xptasktest::runOn(task_, fn)); }
  // Moves the clock in steps shorter than the timer's period, so every
  // tick due on the way fires.
  void pass(int64_t ms) {
    while (ms > 0) {
      const int64_t step = ms < 250 ? ms : 250;
      advanceMs(step);
      ms -= step;
      ASSERT_TRUE(xptasktest::settle(task_));
    }
  }
  // One part handed in on the handler's task.
  void give(const Bytes& body) {
    tagScPushPacketRecv* push = roomcmdtest::newPush(0x23, body);
    work([&] { EXPECT_TRUE(handler_->OnRecvScPush(push)); });
    push->Release();
  }
  std::vector<uint32_t> pending() {
    std::vector<uint32_t> seqs;
    work([&] { seqs = handler_->PendingSeqs(); });
    return seqs;
  }
  bool timerRunning() {
    bool running = false;
    work([&] { running = handler_->IsTimerRunning(Sc0x23_0x24::kMergeTimerId); });
    return running;
  }
  std::vector<Bytes> replies() {
    std::vector<Bytes> out;
    for (const auto& r : held_.processor->pushReplies) {
      EXPECT_EQ(r.subCmd, 0x24);
      out.push_back(r.body);
    }
    return out;
  }

  roomcmdtest::HeldProcessor held_;
  Sc0x23_0x24::CScPushHandler* handler_ = nullptr;
  MergeSink* sink_ = nullptr;
  CXPTaskBase* task_ = nullptr;
};

TEST_F(MergeHandlerTest, AMessageOfOnePartIsDeliveredAtOnceAndNeverPending) {
  give(part(9, 1, 1, hex("02 0A 0B")));
  ASSERT_EQ(sink_->frames.size(), 1u);
  EXPECT_EQ(sink_->frames[0], hex("02 0A 0B"));
  EXPECT_TRUE(pending().empty());
  EXPECT_FALSE(timerRunning());
  EXPECT_EQ(replies(), std::vector<Bytes>{hex("00000009 0001 00000000")});
}

TEST_F(MergeHandlerTest, PartsTwoOneThreeAreJoinedInPartOrderWhenTheLastComes) {
  roomtest::WriterLines lines;
  give(part(7, 3, 2, hex("2222")));
  EXPECT_TRUE(timerRunning());
  give(part(7, 3, 1, hex("11")));
  EXPECT_TRUE(sink_->frames.empty());
  EXPECT_EQ(pending(), std::vector<uint32_t>{7});
  give(part(7, 3, 3, hex("333333")));
  ASSERT_EQ(sink_->frames.size(), 1u);
  EXPECT_EQ(sink_->frames[0], hex("11 2222 333333"));
  EXPECT_TRUE(pending().empty());
  EXPECT_FALSE(timerRunning());
  EXPECT_EQ(lines.count("MergePacket[dwSeq = 7] Recv Part[2] - Complete:1/3"), 1);
  EXPECT_EQ(lines.count("MergePacket[dwSeq = 7] Recv Part[1] - Complete:2/3"), 1);
  EXPECT_EQ(lines.count("MergePacket[dwSeq = 7] Recv Part[3] - Complete:3/3"), 1);
  EXPECT_EQ(replies(), (std::vector<Bytes>{hex("00000007 0002 00000000"), hex("00000007 0001 00000000"),
                                           hex("00000007 0003 00000000")}));
}

TEST_F(MergeHandlerTest, ARepeatedPartCountsOnceAndTheMessageDiesAfterFourTicks) {
  roomtest::WriterLines lines;
  give(part(7, 3, 2, hex("AA")));
  give(part(7, 3, 2, hex("BB")));
  give(part(7, 3, 1, hex("CC")));
  EXPECT_EQ(lines.count("MergePacket[dwSeq = 7] Recv Part[1] - Complete:2/3"), 1);
  EXPECT_EQ(lines.count("MergePacket[dwSeq = 7] Recv Part[2] - Complete:1/3"), 2);
  pass(3999);
  EXPECT_EQ(pending(), std::vector<uint32_t>{7}) << "three ticks leave it one life";
  pass(1);
  EXPECT_TRUE(pending().empty());
  EXPECT_FALSE(timerRunning());
  EXPECT_TRUE(sink_->frames.empty());
  EXPECT_EQ(replies().size(), 3u);
  // A part after the removal starts the message afresh.
  give(part(7, 3, 3, hex("DD")));
  EXPECT_EQ(pending(), std::vector<uint32_t>{7});
  EXPECT_EQ(lines.count("MergePacket[dwSeq = 7] Recv Part[3] - Complete:1/3"), 1);
}

TEST_F(MergeHandlerTest, APartThatRestartsTheLonePeriodPutsOffTheEnd) {
  give(part(7, 3, 1, hex("AA")));
  pass(2500);  // ticks at 1000 and 2000: two lives left
  give(part(7, 3, 2, hex("BB")));  // the period starts again: ticks at 3500, 4500
  pass(1500);
  EXPECT_EQ(pending(), std::vector<uint32_t>{7}) << "without the restart it would have gone at 4000";
  pass(499);
  EXPECT_EQ(pending(), std::vector<uint32_t>{7});
  pass(1);
  EXPECT_TRUE(pending().empty());
}

TEST_F(MergeHandlerTest, PartsThatCanNeverCompleteAreAnsweredAndDropped) {
  // Total 0: one part held never equals 0.
  give(part(3, 0, 1, hex("AA")));
  EXPECT_EQ(pending(), std::vector<uint32_t>{3});
  // A part whose total disagrees is not kept; the message keeps its part.
  give(part(4, 2, 1, hex("01")));
  give(part(4, 5, 2, hex("02")));
  EXPECT_EQ(pending(), (std::vector<uint32_t>{3, 4}));
  // Index 0 makes the count but fails the assembly: nothing delivered,
  // nothing kept.
  give(part(5, 2, 0, hex("0A")));
  give(part(5, 2, 1, hex("0B")));
  EXPECT_EQ(pending(), (std::vector<uint32_t>{3, 4}));
  EXPECT_TRUE(sink_->frames.empty());
  pass(4000);
  EXPECT_TRUE(pending().empty());
  EXPECT_FALSE(timerRunning());
  EXPECT_EQ(replies(), (std::vector<Bytes>{hex("00000003 0001 00000000"), hex("00000004 0001 00000000"),
                                           hex("00000004 0002 00000000"), hex("00000005 0000 00000000"),
                                           hex("00000005 0001 00000000")}));
}

TEST_F(MergeHandlerTest, TwoPendingMessagesAgeOnOneTimerThatStopsWhenBothAreGone) {
  give(part(1, 2, 1, hex("AA")));
  pass(1500);  // tick at 1000: message 1 has three lives left
  give(part(2, 2, 1, hex("BB")));  // two pending: the period runs on
  pass(2500);  // ticks at 2000, 3000, 4000: message 1 goes at 4000
  EXPECT_EQ(pending(), std::vector<uint32_t>{2});
  EXPECT_TRUE(timerRunning());
  pass(999);
  EXPECT_EQ(pending(), std::vector<uint32_t>{2});
  pass(1);  // 5000: message 2's fourth tick
  EXPECT_TRUE(pending().empty());
  EXPECT_FALSE(timerRunning());
}

TEST_F(MergeHandlerTest, WithoutASinkACompleteMessageIsDroppedAndStillAnswered) {
  work([&] { handler_->SetSink(nullptr); });
  give(part(8, 2, 2, hex("22")));
  give(part(8, 2, 1, hex("11")));
  EXPECT_TRUE(pending().empty());
  EXPECT_TRUE(sink_->frames.empty());
  EXPECT_EQ(replies().size(), 2u);
}

TEST_F(MergeHandlerTest, PendingBytesAreBoundedByDroppingTheOldestMessage) {
  const Bytes data(65000, 0x5A);
  const uint32_t messages = static_cast<uint32_t>(Sc0x23_0x24::kMergePendingByteLimit / data.size()) + 1;
  // The first message begins with its second part, so arrival order and
  // sequence order differ.
  give(part(1000, 2, 2, data));
  for (uint32_t seq = 1; seq < messages; ++seq) give(part(seq, 2, 1, data));
  const std::vector<uint32_t> left = pending();
  ASSERT_EQ(left.size(), messages - 1);
  EXPECT_EQ(left.back(), messages - 1) << "message 1000, the oldest, went";
  uint64_t bytes = 0;
  work([&] { bytes = handler_->PendingBytes(); });
  EXPECT_LE(bytes, Sc0x23_0x24::kMergePendingByteLimit);
  EXPECT_EQ(bytes, uint64_t{messages - 1} * data.size());
  EXPECT_EQ(replies().size(), messages) << "every part is answered";
  // A late part of the dropped message starts it anew.
  give(part(1000, 2, 1, hex("01")));
  EXPECT_TRUE(sink_->frames.empty());
}

TEST_F(MergeHandlerTest, APushFromAnotherThreadIsHandledOnTheHandlersTask) {
  tagScPushPacketRecv* push = roomcmdtest::newPush(0x23, part(6, 2, 1, hex("AA")));
  EXPECT_TRUE(handler_->OnRecvScPush(push));  // from the test's thread
  push->Release();
  work([] {});
  EXPECT_EQ(pending(), std::vector<uint32_t>{6});
  EXPECT_TRUE(timerRunning()) << "the timer was started on its own task";
  EXPECT_EQ(replies(), std::vector<Bytes>{hex("00000006 0001 00000000")});
  pass(4000);
  EXPECT_TRUE(pending().empty());
}

}  // namespace mergepush_test
