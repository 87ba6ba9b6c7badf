#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "AllocCounter.h"
#include "StreamTestNodes.h"
#include "avkit/comp/libStreamFramework/Topo.h"
#include "avkit/comp/libStreamFramework/TopoNode.h"
#include "platform/Thread.h"

namespace dataflow_test {

using stream_test::FrameRecord;
using stream_test::FrameSink;
using stream_test::FrameSource;
using stream_test::MakePCM;
using stream_test::PairingTransform;
using stream_test::TypeRef;

constexpr int32_t kFrames = 200;
constexpr int32_t kWarmUp = 20;

// Waits in real time, bounded, for a condition another thread makes true.
template <class Pred>
bool WaitFor(Pred done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

void ExpectFramesAsSent(const FrameSink& sink, int32_t frames) {
  ASSERT_EQ(frames, sink.Count());
  for (int32_t i = 0; i < frames; ++i) {
    const FrameRecord& r = sink.Record(i);
    EXPECT_EQ(i, r.number) << i;
    EXPECT_EQ(static_cast<int64_t>(i) * kKavoFrameDuration20ms, r.timestamp) << i;
    EXPECT_EQ(KAVO_BUF_SOURCE_ID_VALID | (i == 0 ? KAVO_BUF_NEW_FORMAT : 0u), r.flags) << i;
    EXPECT_EQ(static_cast<uint32_t>(i + 1000), r.sourceLow) << i;
    EXPECT_TRUE(r.payloadIntact) << i;
    EXPECT_TRUE(r.typeMatches) << i;
  }
}

// Source ==> pairing transform ==> sink in one graph, all pushing or all
// pulling.
struct FrameChain {
  FrameChain(int32_t rate, int32_t channels, bool pull)
      : pcm(MakePCM(rate, channels)), src(pcm.get(), pull), pair(pcm.get()), sink(pcm.get(), pull) {
    topo.Init();
    vs = topo.AddNode(&src);
    vp = topo.AddNode(&pair);
    vk = topo.AddNode(&sink);
  }
  int32_t Link() {
    const int32_t first = topo.Connect(vs, vp, nullptr, 0);
    return first != KAVO_OK ? first : topo.Connect(vp, vk, nullptr, 0);
  }

  TypeRef pcm;
  FrameSource src;
  PairingTransform pair;
  FrameSink sink;
  CTopo topo;  // after the nodes: it is torn down first
  CTopoNode* vs;
  CTopoNode* vp;
  CTopoNode* vk;
};

// The counter the steady-state checks rely on does see an allocation.
TEST(DataFlowTest, AllocationCounterSeesAnAllocation) {
  const long before = alloc_counter::Count();
  alloc_counter::SetCounting(true);
  auto* p = new std::vector<int>(16);
  alloc_counter::SetCounting(false);
  EXPECT_LT(before, alloc_counter::Count());
  delete p;
}

TEST(DataFlowTest, SourceThreadPushesThroughATransformIntoASink) {
  FrameChain chain(48000, 2, false);
  FrameSource& src = chain.src;
  FrameSink& sink = chain.sink;
  CTopo& topo = chain.topo;
  CTopoNode* vs = chain.vs;
  CTopoNode* vp = chain.vp;
  ASSERT_EQ(KAVO_OK, chain.Link());
  EXPECT_EQ(KAVO_MODE_PUSH, vs->OutputPin(0).mode);
  EXPECT_EQ(KAVO_MODE_PUSH, vp->OutputPin(0).mode);
  EXPECT_EQ(3840, vp->OutputPin(0).blkPool->BlockSize());
  ASSERT_EQ(KAVO_OK, topo.Start());

  std::atomic<int> failures{0};
  // The first of each pair ends the transform's pin with 4 and nothing
  // reaches the sink; the second is given with 2, so the pin is driven
  // again and both reach the sink.
  std::atomic<int> afterFirstOfPair{-1};
  long allocs = -1;
  plat::Thread producer("capture", [&] {
    for (int32_t i = 0; i < kFrames; ++i) {
      if (i == kWarmUp) {
        allocs = alloc_counter::Count();
        alloc_counter::SetCounting(true);
      }
      const int32_t r = src.Produce();
      if (r < 0) failures.fetch_add(1);
      if (i == 0) afterFirstOfPair.store(sink.Count());
    }
    alloc_counter::SetCounting(false);
    allocs = alloc_counter::Count() - allocs;
  });
  producer.start();
  producer.join();
  EXPECT_EQ(0, failures.load());
  EXPECT_EQ(0, afterFirstOfPair.load());
  EXPECT_EQ(0, allocs);
  ExpectFramesAsSent(sink, kFrames);
  // Every buffer went back: the link pools hold all they made.
  EXPECT_EQ(vp->OutputPin(0).blkPool->CreatedCount(), vp->OutputPin(0).blkPool->FreeCount());
  EXPECT_EQ(vs->OutputPin(0).bufPool->CreatedCount(), vs->OutputPin(0).bufPool->FreeCount());
  EXPECT_EQ(KAVO_OK, topo.Stop());
}

TEST(DataFlowTest, SinkThreadPullsThroughATransformFromASourceThatWaitsToBeFed) {
  FrameChain chain(16000, 1, true);
  FrameSource& src = chain.src;
  PairingTransform& pair = chain.pair;
  FrameSink& sink = chain.sink;
  CTopo& topo = chain.topo;
  CTopoNode* vs = chain.vs;
  CTopoNode* vk = chain.vk;
  ASSERT_EQ(KAVO_OK, chain.Link());
  ASSERT_EQ(KAVO_MODE_PULL, vs->OutputPin(0).mode);
  ASSERT_EQ(KAVO_MODE_PULL, vk->InputPin(0).mode);
  EXPECT_EQ(KAVO_MODE_PULL, pair.InputMode());
  EXPECT_EQ(KAVO_MODE_PULL, pair.OutputMode());
  ASSERT_EQ(KAVO_OK, topo.Start());
  EXPECT_EQ(&sink, topo.Registry().ClockNode());

  std::atomic<int> starved{0};
  std::atomic<int> failures{0};
  std::atomic<bool> quit{false};
  long allocs = 0;
  plat::Thread render("render", [&] {
    bool counting = false;
    long base = 0;
    while (sink.Count() < kFrames && !quit.load()) {
      if (!counting && sink.Count() >= kWarmUp) {
        base = alloc_counter::Count();
        alloc_counter::SetCounting(true);
        counting = true;
      }
      const int32_t r = sink.PullOne();
      if (r == KAVO_NEED_INPUT) {
        starved.fetch_add(1);
        std::this_thread::yield();
      } else if (r != KAVO_OK) {
        failures.fetch_add(1);
      }
    }
    alloc_counter::SetCounting(false);
    if (counting) allocs = alloc_counter::Count() - base;
  });
  render.start();
  // Nothing arrives until the source is fed.
  ASSERT_TRUE(WaitFor([&] { return starved.load() > 0; }));
  EXPECT_EQ(0, sink.Count());
  for (int32_t fed = 0; fed < kFrames; fed += 10) {
    src.Feed(10);
    const int32_t want = fed + 10;
    ASSERT_TRUE(WaitFor([&] { return sink.Count() >= want; })) << want;
  }
  quit.store(true);
  render.join();
  EXPECT_EQ(0, failures.load());
  EXPECT_EQ(0, allocs);
  ExpectFramesAsSent(sink, kFrames);
  EXPECT_EQ(KAVO_OK, topo.Stop());
}

TEST(DataFlowTest, PullIsRefusedOnAPushLinkAndFromAnUnlinkedPin) {
  TypeRef pcm(MakePCM(16000, 1));
  FrameSource src(pcm.get(), false);
  FrameSink sink(pcm.get(), false);
  FrameSink alone(pcm.get(), true);
  CTopo topo;
  topo.Init();
  CTopoNode* vs = topo.AddNode(&src);
  CTopoNode* vk = topo.AddNode(&sink);
  topo.AddNode(&alone);
  ASSERT_EQ(KAVO_OK, topo.Connect(vs, vk, nullptr, 0));
  ASSERT_EQ(KAVO_OK, topo.Start());
  CDatBuf* buf = nullptr;
  ASSERT_EQ(KAVO_OK, vk->GetInputBuffer(0, &buf));
  EXPECT_EQ(KAVO_GENERIC_ERROR, vk->PullInput(0, buf, 0));
  EXPECT_EQ(KAVO_GENERIC_ERROR, vk->PullInput(1, buf, 0));
  EXPECT_EQ(KAVO_NULL_POINTER, vk->PullInput(0, nullptr, 0));
  buf->Release();
  EXPECT_EQ(KAVO_GENERIC_ERROR, alone.PullOne());
  EXPECT_EQ(0, sink.Count());
}

}  // namespace dataflow_test
