// The room's full member list, multi-part pushes and security push against
// the loopback room server: a reply cut into parts sent out of order and
// with a repeat completes its request by the merged path, a push cut so is
// handled as a push, a joined frame of an unknown kind is dropped, no part
// outlives its four ticks, and the security push reaches the room's sink
// and is answered.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "AVGRoomLogicTestSupport.h"
#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessorImpl.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x0B_0x0C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x23_0x24.h"

namespace roommerge_test {

using roomtest::rawHex;
using testnet::AvDirection;

// What a fetch's caller heard, from the processor's thread.
class FetchHeard : public Cs0x0B_0x0C::IFetchAllCallback {
 public:
  explicit FetchHeard(csproctest::Signal* signal) : m_signal(signal) {}
  void OnCallback(int32_t result, Cs0x0B_0x0C::tagDataReply* reply) override {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      results.push_back(result);
      marks.push_back(reply ? reply->cChannelMark : -1);
      codes.push_back(reply ? static_cast<int32_t>(reply->nResult) : 1);
      users.push_back(reply ? reply->users.size() : 0);
    }
    m_signal->notify();
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(m_lock);
    return results.size();
  }
  std::mutex m_lock;
  std::vector<int32_t> results;
  std::vector<int> marks;
  std::vector<int32_t> codes;
  std::vector<size_t> users;

 private:
  csproctest::Signal* m_signal;
};

class RoomMergeTest : public roomlogictest::RoomLogicServerTest {
 protected:
  void TearDown() override {
    if (job_) job_->Release();
    if (proxy_) {
      proxy_->SetRefObject(nullptr);
      proxy_->Release();
    }
    if (heard_) heard_->Release();
    RoomLogicServerTest::TearDown();
  }
  // A fetch job on the room's current processor.
  void makeJob() {
    ICoreCsProcessor* processor = nullptr;
    ASSERT_TRUE(room_->GetCsProcessor(&processor));
    proxy_ = new CRefObjectProxy<IAVGCsProcessor>();
    proxy_->SetRefObject(processor);
    processor->Release();
    job_ = new Cs0x0B_0x0C::CCsCmdJob();
    job_->SetProcessorProxy(proxy_);
    heard_ = new FetchHeard(&signal_);
  }
  size_t toServer(uint16_t sub) { return framesOf(sub, AvDirection::ToServer).size(); }
  size_t toClient(uint16_t sub) { return framesOf(sub, AvDirection::ToClient).size(); }
  std::vector<uint32_t> pendingMerges() {
    std::vector<uint32_t> seqs;
    EXPECT_TRUE(xptasktest::runOn(room_->GetWorkTask(), [&] {
      if (Sc0x23_0x24::CScPushHandler* handler = room_->GetMergeHandler()) seqs = handler->PendingSeqs();
    }));
    return seqs;
  }
  // The clock on by `ms` in steps shorter than the merge period, each
  // step's timers run on the room's task.
  void passMerge(int64_t ms) {
    for (int64_t done = 0; done < ms; done += 250) {
      advanceMs(250);
      ASSERT_TRUE(xptasktest::settle(room_->GetWorkTask()));
    }
  }

  CRefObjectProxy<IAVGCsProcessor>* proxy_ = nullptr;
  Cs0x0B_0x0C::CCsCmdJob* job_ = nullptr;
  FetchHeard* heard_ = nullptr;
};

TEST_F(RoomMergeTest, AReplyCutIntoPartsOutOfOrderCompletesItsRequestByTheMergedPath) {
  enter();
  makeJob();
  // Without parts first: the server's own list, by the channel.
  ASSERT_TRUE(job_->FetchAll(0, heard_));
  ASSERT_TRUE(wait([&] { return heard_->count() == 1; }));
  EXPECT_EQ(heard_->marks[0], 0);
  EXPECT_EQ(heard_->users[0], 1u) << "the room holds the client";

  // The 0x0C reply (47 bytes) in three parts of 16: 2, 3, 1, then 3 again.
  server_.setPartCut(csproctest::kProcUin, testnet::AvPartCut{16, {2, 3, 1, 3}});
  server_.setFetchAllResult(static_cast<uint32_t>(-15));
  ASSERT_TRUE(job_->FetchAll(0, heard_));
  ASSERT_TRUE(wait([&] { return heard_->count() == 2; }));
  EXPECT_EQ(heard_->results[1], 0);
  EXPECT_EQ(heard_->marks[1], 1) << "the reply came by the merged path";
  EXPECT_EQ(heard_->codes[1], -15) << "the result code the server was given";
  EXPECT_EQ(heard_->users[1], 1u);
  EXPECT_EQ(toClient(0x0C), 1u) << "the whole reply never went out as such";
  // Every part is answered; the repeat of part 3 began a message of its own.
  ASSERT_TRUE(wait([&] { return toServer(0x24) == 4; }));
  EXPECT_EQ(pendingMerges().size(), 1u);
  passMerge(4000);
  EXPECT_TRUE(pendingMerges().empty()) << "no part outlives its four ticks";
  server_.clearPartCut(csproctest::kProcUin);
}

TEST_F(RoomMergeTest, APushCutIntoPartsIsHandledAsAPush) {
  enter();
  server_.setPartCut(csproctest::kProcUin, testnet::AvPartCut{8, {}});
  // A member push without changes, at update sequence 1.
  ASSERT_TRUE(server_.push(csproctest::kProcUin, 0x19, rawHex("0000 00000001 00000000")));
  ASSERT_TRUE(wait([&] { return toServer(0x1A) == 1; })) << "the joined push was answered as itself";
  // Each part is answered; the last answer may reach the server after the
  // push's own.
  EXPECT_GE(toClient(0x23), 2u);
  EXPECT_TRUE(wait([&] { return toServer(0x24) == toClient(0x23); }))
      << toServer(0x24) << " answers to " << toClient(0x23) << " parts";
  EXPECT_EQ(toClient(0x19), 0u);
  EXPECT_TRUE(pendingMerges().empty());
  server_.clearPartCut(csproctest::kProcUin);
}

TEST_F(RoomMergeTest, AJoinedFrameOfAnUnknownKindIsDropped) {
  enter();
  ICoreCsProcessor* core = nullptr;
  ASSERT_TRUE(room_->GetCsProcessor(&core));
  auto* processor = dynamic_cast<CAVGCsProcessor*>(core);
  ASSERT_NE(processor, nullptr);
  const uint64_t dropped = processor->DroppedCount();
  ASSERT_TRUE(server_.pushParts(csproctest::kProcUin, rawHex("05 0011 00000001 0019 0000000000002711 03"),
                                testnet::AvPartCut{6, {3, 2, 1}}));
  ASSERT_TRUE(wait([&] { return toServer(0x24) == 3; }));
  ASSERT_TRUE(wait([&] { return processor->DroppedCount() == dropped + 1; }));
  EXPECT_TRUE(pendingMerges().empty());
  EXPECT_EQ(sink_->countOf("OtherPush"), 0u);
  core->Release();
}

TEST_F(RoomMergeTest, TheSecurityPushReachesTheRoomsSinkAndIsAnswered) {
  enter();
  struct Case {
    uint8_t flags[3];
    int64_t value;
  };
  const Case cases[] = {{{1, 1, 1}, 1}, {{1, 2, 1}, 0}, {{3, 3, 1}, 1}};
  size_t n = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(server_.pushSecuritySet(csproctest::kProcUin, c.flags[0], c.flags[1], c.flags[2], "on", 9));
    ++n;
    ASSERT_TRUE(wait([&] { return sink_->countOf("Security") == n && toServer(0x61) == n; }));
    EXPECT_EQ(sink_->eventsOf("Security").back().a, c.value);
  }
  const auto replies = framesOf(0x61, AvDirection::ToServer);
  for (const auto& reply : replies)
    EXPECT_EQ(reply.bytes.substr(reply.bytes.size() - 5, 4), std::string(4, '\0')) << "the reply value is 0";
}

}  // namespace roommerge_test
