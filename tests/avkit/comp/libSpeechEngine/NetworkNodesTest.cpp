// The network ends of the audio graph: the sink's history and redundancy
// algorithms, its thread's delivery, numbering and copies, its arrival
// gap and queue figures; the source's thread, its time tick after 8 s of
// silence and its stop.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "avkit/comp/libKAVO/SpeechEngine.h"
#include "avkit/comp/libSpeechEngine/CFECAlgo.h"
#include "avkit/comp/libSpeechEngine/CNetSink.h"
#include "avkit/comp/libSpeechEngine/CNetSrc.h"
#include "platform/Clock.h"
#include "platform/ConsoleLog.h"
#include "tests/avkit/comp/libKAVO/KavoLogTestSupport.h"
#include "tests/avkit/comp/libSpeechEngine/AudioDeviceTestSupport.h"
#include "tests/avkit/comp/libSpeechEngine/CodecTestSupport.h"

namespace network_nodes_test {

using Bytes = std::vector<uint8_t>;

// A packet buffer of two bytes naming it, with an upstream sequence.
CDatBuf* Packet(uint8_t name, int32_t sequence = 0, uint32_t flags = 0) {
  // The caller owns the returned reference and has to release it, also after handing the packet to
  // a history or a sink.
  CDatBuf* b = codec_test::MakeBlock(Bytes{0xA0, name}, flags);
  b->sequence = sequence;
  return b;
}

// The media engine's side: what the sink handed over, in order.
class SinkRecorder : public CNetworkSink {
 public:
  struct Sent {
    uint8_t name;
    uint32_t sequence;
  };
  // Called from the sink's thread while the test reads from its own, so the list is touched only
  // under the mutex. A packet too short to hold a name is recorded as 0xFF, not read past its end.
  int32_t SendAudioPacket(const uint8_t* data, int32_t length, uint32_t sequence) override {
    std::lock_guard<std::mutex> lock(mutex_);
    sent_.push_back(Sent{length >= 2 ? data[1] : static_cast<uint8_t>(0xFF), sequence});
    cond_.notify_all();
    return 0;
  }
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The limit is 10 s of real time, independent of the manual clock. The predicate is checked
    // first, so packets that arrived before the call count too, and false means the count was not
    // reached.
    return cond_.wait_for(lock, std::chrono::seconds(10), [&] { return sent_.size() >= count; });
  }
  std::vector<std::tuple<int, uint32_t>> Seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::tuple<int, uint32_t>> out;
    for (const Sent& s : sent_) out.emplace_back(s.name, s.sequence);
    return out;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  std::vector<Sent> sent_;
};

using Seen = std::vector<std::tuple<int, uint32_t>>;

TEST(SentPacketHistoryTest, NumbersFromZeroAndKeepsTheLastFifty) {
  SentPacketHistory history;
  std::vector<CDatBuf*> packets;
  for (int i = 0; i < 60; ++i) packets.push_back(Packet(static_cast<uint8_t>(i)));
  EXPECT_EQ(history.Add(packets[0]), 0);
  // The write index names the slot filled last, not the next free one: after the first packet it
  // is 0.
  EXPECT_EQ(history.WriteIndex(), 0);
  EXPECT_EQ(history.Slot(0), packets[0]);
  EXPECT_EQ(packets[0]->sequence, 0);
  for (int i = 1; i < 60; ++i) history.Add(packets[i]);
  EXPECT_EQ(history.LastSequence(), 59);
  CDatBuf* found = nullptr;
  // A successful Find hands out a reference that the caller releases; a failed one leaves the
  // pointer null, as the check for 9 shows.
  ASSERT_EQ(history.Find(59, &found), 0);
  EXPECT_EQ(found, packets[59]);
  found->Release();
  ASSERT_EQ(history.Find(10, &found), 0);  // 49 behind
  EXPECT_EQ(found, packets[10]);
  found->Release();
  EXPECT_EQ(history.Find(9, &found), -1);  // 50 behind: its slot holds 59
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(history.Find(60, &found), -1);  // not sent yet
  history.Clear();
  // 0xFFFF is the value for nothing numbered yet. One more than it wraps to 0 in 16 bits, which
  // fits the first packet being number 0.
  EXPECT_EQ(history.LastSequence(), 0xFFFF);
  EXPECT_EQ(history.Find(59, &found), -1);
  for (CDatBuf* p : packets) p->Release();
}

TEST(SentPacketHistoryTest, SequencesAcrossTheWrapAreNeighbours) {
  SentPacketHistory history;
  CDatBuf* scratch = Packet(0);
  // These additions use up the numbers 0 to 65532, so the five packets that follow get 65533,
  // 65534, 65535, 0 and 1. One block is enough, since only the numbering matters here.
  for (int i = 0; i < 65533; ++i) history.Add(scratch);
  std::vector<CDatBuf*> kept;
  for (int i = 0; i < 5; ++i) {
    kept.push_back(Packet(static_cast<uint8_t>(i)));
    history.Add(kept.back());
  }
  EXPECT_EQ(history.LastSequence(), 1);
  for (const auto& [sequence, index] : std::vector<std::pair<uint16_t, int>>{{65533, 0}, {65535, 2}, {0, 3}, {1, 4}}) {
    CDatBuf* found = nullptr;
    // Distances have to be taken in 16 bits: from the last number 1 back to 65533 is 4 steps, well
    // within the fifty kept, although 65533 is the larger number.
    ASSERT_EQ(history.Find(sequence, &found), 0) << sequence;
    EXPECT_EQ(found, kept[static_cast<size_t>(index)]) << sequence;
    found->Release();
  }
  scratch->Release();
  for (CDatBuf* p : kept) p->Release();
}

TEST(FECAlgoTest, DoubleSendsTheCountFromItsDistanceBackAndResendFromItsStart) {
  SentPacketHistory history;
  std::vector<CDatBuf*> packets;
  for (int i = 0; i < 5; ++i) {
    packets.push_back(Packet(static_cast<uint8_t>(i)));
    history.Add(packets.back());
  }
  // Returns the result with the packet's number, or -1 without a packet. The number is read before
  // the reference is released. Results are 0 for a packet, 1 for a finished round and -1 for a
  // wanted packet that was not found.
  auto next = [](CFECAlgo& algo) {
    CDatBuf* out = nullptr;
    const int32_t r = algo.NextPacket(&out);
    const int32_t seq = out != nullptr ? out->sequence : -1;
    KavoSafeRelease(out);
    return std::make_pair(r, seq);
  };
  CFECDouble doubled;
  doubled.Attach(&history);
  doubled.Begin(0, 1, 2, 1);  // count 2, distance 1
  // The last number is 4, so distance 1 starts at 3 and the count of 2 gives 3 and 4. The start of
  // 0 passed to Begin has no influence here.
  EXPECT_EQ(next(doubled), std::make_pair(0, 3));
  EXPECT_EQ(next(doubled), std::make_pair(0, 4));
  EXPECT_EQ(next(doubled), std::make_pair(1, -1));
  doubled.Reset();  // begins again with its own count and distance
  EXPECT_EQ(doubled.Count(), 0);

  CFECResend resend;
  resend.Attach(&history);
  // Here the first argument does count: the round begins at 3, whatever was sent last.
  resend.Begin(3, 1, 2, 0);
  EXPECT_EQ(next(resend), std::make_pair(0, 3));
  EXPECT_EQ(next(resend), std::make_pair(0, 4));
  EXPECT_EQ(next(resend), std::make_pair(1, -1));
  // A wanted packet that is no longer kept is skipped, and the count used.
  resend.Begin(200, 1, 1, 0);
  EXPECT_EQ(next(resend), std::make_pair(-1, -1));
  // The start moves on even when the packet was not found, so one missing packet cannot hold the
  // round up.
  EXPECT_EQ(resend.Start(), 201);
  EXPECT_EQ(next(resend), std::make_pair(1, -1));
  resend.Reset();
  EXPECT_EQ(resend.Start(), 4);

  CFECNone none;
  none.Attach(&history);
  none.Begin(0, 0, 5, 5);
  // Finished at once, even with a count and a distance of 5.
  EXPECT_EQ(next(none), std::make_pair(1, -1));
  for (CDatBuf* p : packets) p->Release();
}

class NetSinkTest : public ::testing::Test {
 protected:
  void SetUp() override { sink_.SetNetworkSink(&media_); }
  // The sink's thread calls into the recorder, so it is stopped before the members go. Tests that
  // already stopped the sink stop it a second time here.
  void TearDown() override { sink_.Stop(); }
  void Push(uint8_t name, int32_t sequence = 0, uint32_t flags = 0) {
    CDatBuf* b = Packet(name, sequence, flags);
    EXPECT_EQ(sink_.ProcessInput(0, b), KAVO_TAKEN_NO_OUTPUT);
    // The test's reference goes right after the hand-over, while the packet may be sent much later
    // from the sink's thread.
    b->Release();
  }

  // The order of the members matters: the manual clock is in place before the sink is built, and
  // the sink is destroyed first, while clock, log and recorder still exist. Time moves only when a
  // test advances it.
  std::shared_ptr<plat::ManualClock> manual_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock clock_{manual_};
  plat::ConsoleLog::Capture log_;
  SinkRecorder media_;
  CNetSink sink_;
};

TEST_F(NetSinkTest, WithoutRedundancyPacketsGoOutInOrderWithTheirOwnSequence) {
  ASSERT_EQ(sink_.Start(), 0);
  Push(1, 77);
  Push(2, 78);
  // Both deliveries have to be over before the clock moves. Otherwise the 200 ms could fall
  // between the first two packets instead of before the third.
  ASSERT_TRUE(media_.WaitFor(2));
  EXPECT_EQ(media_.Seen(), (Seen{{1, 77}, {2, 78}}));
  // A delivery more than 160 ms after the previous one is logged.
  manual_->advance(plat::millis(200));
  Push(3, 79);
  ASSERT_TRUE(media_.WaitFor(3));
  sink_.Stop();
  EXPECT_EQ(media_.Seen().size(), 3u);
  EXPECT_EQ(kavo_log_test::KavoLoggedCount(log_, "large SendAudioPacket deleta 200"), 1);
  EXPECT_EQ(sink_.CurrentMode(), 0);
  EXPECT_EQ(sink_.History().LastSequence(), 0xFFFF);
}

TEST_F(NetSinkTest, InModeOneTheSinkNumbersFromZeroAndResendsTwoFromTheNextNumber) {
  ASSERT_EQ(sink_.SetFecMode(1, 0, 1), 0);  // no copies of the distance kind
  ASSERT_EQ(sink_.Start(), 0);
  Push(1, 77);
  // One push gives two deliveries, the packet and its copy. Waiting for both makes sure the
  // history has been filled before slot 0 is read.
  ASSERT_TRUE(media_.WaitFor(2));
  EXPECT_EQ(sink_.History().Slot(0) != nullptr ? sink_.History().Slot(0)->sequence : -1, 0);
  Push(2, 78);
  Push(3, 79);
  // Three packets and two copies. The resend was armed for two numbers from 0 on, so 0 and 1 go
  // out twice and 2 once. The upstream numbers 77 to 79 are replaced.
  ASSERT_TRUE(media_.WaitFor(5));
  sink_.Stop();
  // Each of the first two numbered packets once more behind itself.
  EXPECT_EQ(media_.Seen(), (Seen{{1, 0}, {1, 0}, {2, 1}, {2, 1}, {3, 2}}));
  EXPECT_EQ(sink_.CurrentMode(), 1);
}

TEST_F(NetSinkTest, DoubleCopiesTrailTheNewPacketsAndAModeAboveOneChangesNothing) {
  ASSERT_EQ(sink_.SetFecMode(1, 0, 1), 0);
  ASSERT_EQ(sink_.Start(), 0);
  for (uint8_t i = 0; i < 3; ++i) Push(i);
  // The copies armed next start from the last number sent, so all five deliveries must be over
  // first; only then is that number surely 2.
  ASSERT_TRUE(media_.WaitFor(5));  // 0, 0, 1, 1, 2
  // Two copies from one behind the last (2) on, and the resend of the
  // next two.
  ASSERT_EQ(sink_.SetFecMode(1, 2, 1), 0);
  Push(3);
  Push(4);
  // Five earlier deliveries plus six. Packet 3 is followed by its resend and by 1, the first copy
  // from distance 1 behind 2; packet 4 by its resend and by 2. After that both counts are used up.
  ASSERT_TRUE(media_.WaitFor(11));
  EXPECT_EQ(media_.Seen(), (Seen{{0, 0}, {0, 0}, {1, 1}, {1, 1}, {2, 2}, {3, 3}, {3, 3}, {1, 1}, {4, 4}, {4, 4}, {2, 2}}));
  // Mode 2 is ignored: the mode stays, nothing is re-armed, numbering goes
  // on without copies.
  ASSERT_EQ(sink_.SetFecMode(2, 5, 5), 0);
  Push(5);
  Push(6);
  ASSERT_TRUE(media_.WaitFor(13));
  sink_.Stop();
  const Seen seen = media_.Seen();
  ASSERT_EQ(seen.size(), 13u);
  EXPECT_EQ(seen[11], std::make_tuple(5, 5u));
  EXPECT_EQ(seen[12], std::make_tuple(6, 6u));
  EXPECT_EQ(sink_.CurrentMode(), 1);
}

TEST_F(NetSinkTest, ModeTwoFromModeZeroLeavesPacketsUnnumberedWithoutCopies) {
  // An ignored mode is still answered with 0, so the caller learns of it only through CurrentMode.
  ASSERT_EQ(sink_.SetFecMode(2, 3, 3), 0);
  ASSERT_EQ(sink_.Start(), 0);
  Push(1, 40);
  Push(2, 41);
  ASSERT_TRUE(media_.WaitFor(2));
  sink_.Stop();
  EXPECT_EQ(media_.Seen(), (Seen{{1, 40}, {2, 41}}));
  EXPECT_EQ(sink_.CurrentMode(), 0);
}

TEST_F(NetSinkTest, AnArrivalGapAboveOneHundredSixtyMillisecondsIsLogged) {
  const std::string line = "Netsink Processin AudioPacket deleta";
  // The sink is not started in this test: the gap is measured where packets come in, on the
  // caller's thread, and not at delivery.
  Push(1);
  manual_->advance(plat::millis(160));
  Push(2);
  EXPECT_EQ(kavo_log_test::KavoLoggedCount(log_, line), 0);
  // The limit itself is not a gap: exactly 160 ms stayed silent above, and 161 ms is logged with
  // its length.
  manual_->advance(plat::millis(161));
  Push(3);
  EXPECT_EQ(kavo_log_test::KavoLoggedCount(log_, line + " 161"), 1);
}

TEST_F(NetSinkTest, QueueDepthAndANullInput) {
  // Without Start nothing takes packets out, so the queue grows by one with each push and the
  // figures are exact.
  Push(1);
  Push(2);
  Push(3);
  EXPECT_EQ(sink_.QueueDepth(), 3);
  Push(4, 0, KAVO_BUF_END_OF_STREAM);
  // The end of stream sets the figure to 0 although four packets are still queued. The next push
  // raises it straight to the real count of five.
  EXPECT_EQ(sink_.QueueDepth(), 0);
  // max(0 x 0.97, packets now queued): the end of stream is still queued.
  Push(5);
  EXPECT_EQ(sink_.QueueDepth(), 5);
  // A null packet gets the same answer as a good one; only the bit in the state word tells them
  // apart.
  EXPECT_EQ(sink_.ProcessInput(0, nullptr), KAVO_TAKEN_NO_OUTPUT);
  EXPECT_EQ(sink_.StateWord() & CNetSink::kErrorNullInput, CNetSink::kErrorNullInput);
  sink_.Stop();
  EXPECT_EQ(sink_.QueueDepth(), 0);
}

TEST_F(NetSinkTest, TheEndOfStreamPacketIsSentButNeverCopied) {
  ASSERT_EQ(sink_.SetFecMode(1, 0, 1), 0);
  ASSERT_EQ(sink_.Start(), 0);
  // The end of stream takes number 0 and with it the first of the two armed resends, which is left
  // out. The second goes to number 1, so packet 10 appears twice.
  Push(9, 0, KAVO_BUF_END_OF_STREAM);
  Push(10);
  ASSERT_TRUE(media_.WaitFor(3));
  sink_.Stop();
  // The end of stream once (its resend copy is not sent), then 10 twice.
  EXPECT_EQ(media_.Seen(), (Seen{{9, 0}, {10, 1}, {10, 1}}));
  sink_.SendRedundant(nullptr);
  EXPECT_EQ(sink_.StateWord() & CNetSink::kErrorNullInput, CNetSink::kErrorNullInput);
}

class NetSrcTest : public ::testing::Test {
 protected:
  void SetUp() override { source_.SetNotify(&graph_); }
  void TearDown() override { source_.Stop(); }
  // Makes a block of one sample whose value names it, so the order can be read from the delivered
  // samples.
  void Enqueue(int16_t name) {
    const int16_t sample[1] = {name};
    CDatBuf* b = codec_test::MakePcmBlock(sample, 1);
    source_.Enqueue(b);
    b->Release();
  }

  std::shared_ptr<plat::ManualClock> manual_ = std::make_shared<plat::ManualClock>();
  plat::ScopedClock clock_{manual_};
  plat::ConsoleLog::Capture log_;
  audio_device_test::GraphStandIn graph_;
  CNetSrc source_;
};

TEST_F(NetSrcTest, PacketsGoDownInOrderAndEightSilentSecondsGiveOneTick) {
  ASSERT_EQ(source_.Start(), 0);
  EXPECT_TRUE(source_.IsRunning());
  Enqueue(11);
  Enqueue(12);
  // Both packets must have gone down before the clock starts to move, so that the silence is
  // counted after them.
  ASSERT_TRUE(graph_.WaitForDelivered(2));
  // The clock moves on a second at a time until the source's wait runs out.
  for (int s = 0; s < 600 && !graph_.WaitForDelivered(3, 50); ++s) manual_->advance(plat::seconds(1));
  // The loop ends with the third delivery and the clock stands still from then on, which keeps a
  // second tick from coming due before Stop.
  ASSERT_TRUE(graph_.WaitForDelivered(3));
  source_.Stop();
  EXPECT_FALSE(source_.IsRunning());
  const auto delivered = graph_.DeliveredFrames();
  ASSERT_EQ(delivered.size(), 3u);
  EXPECT_EQ(delivered[0].samples, std::vector<int16_t>{11});
  EXPECT_EQ(delivered[1].samples, std::vector<int16_t>{12});
  // The tick is a delivery without a block. It reaches the graph like a packet but is left out of
  // the source's own count, which stays at 2.
  EXPECT_TRUE(delivered[2].null);
  EXPECT_EQ(kavo_log_test::KavoLoggedCount(log_, "[CNetSrc] Waiting data timeout."), 1);
  EXPECT_EQ(kavo_log_test::KavoLoggedCount(log_, "[CNetSrc] Count of timeout -- 1."), 1);
  EXPECT_EQ(source_.Delivered(), 2);
}

TEST_F(NetSrcTest, StopDropsWhatIsQueuedAndAStartAfterItRunsAgain) {
  // Queued while stopped: nothing takes it, and Stop lets it go.
  Enqueue(1);
  EXPECT_EQ(source_.Queued(), 1);
  // Stop also works on a source that was never started: it returns 0 and empties the queue.
  EXPECT_EQ(source_.Stop(), 0);
  ASSERT_EQ(source_.Start(), 0);
  Enqueue(2);
  ASSERT_TRUE(graph_.WaitForDelivered(1));
  // The first block to arrive is 2. Had block 1 survived the Stop, it would have come down ahead
  // of it.
  EXPECT_EQ(graph_.DeliveredFrames()[0].samples, std::vector<int16_t>{2});
  EXPECT_EQ(source_.Stop(), 0);
  // The manual clock was not advanced in this test, so no wait can have run out.
  EXPECT_EQ(kavo_log_test::KavoLoggedCount(log_, "[CNetSrc] Count of timeout"), 0);
}

}  // namespace network_nodes_test
