#include <gtest/gtest.h>

#include <algorithm>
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

// A two-input node pulled on both inputs: it records what each input gave
// and hands on the first input's frame once both were heard.
class TwoInputProbe : public CParserBase {
 public:
  explicit TwoInputProbe(CParStrmType* type) : CParserBase("mix2"), type_(type) {}
  int32_t GetInputPinCount(int32_t* n) override {
    *n = 2;
    return KAVO_OK;
  }
  int32_t GetOutputPinCount(int32_t* n) override {
    *n = 1;
    return KAVO_OK;
  }
  int32_t GetInputType(int32_t, int32_t, CParStrmType**) override { return KAVO_NO_MORE_ITEM; }
  int32_t SetInputType(int32_t, const CParStrmType*) override { return KAVO_OK; }
  int32_t GetOutputType(int32_t, int32_t, CParStrmType**) override { return KAVO_NO_MORE_ITEM; }
  int32_t SetOutputType(int32_t, const CParStrmType*) override { return KAVO_OK; }
  int32_t GetInputMode(int32_t, int32_t index, int32_t* mode) override {
    return stream_test::OfferOnlyMode(true, index, mode);
  }
  int32_t SetInputMode(int32_t, int32_t mode) override { return stream_test::AcceptOnlyMode(true, mode); }
  int32_t GetOutputMode(int32_t, int32_t index, int32_t* mode) override {
    return stream_test::OfferOnlyMode(true, index, mode);
  }
  int32_t SetOutputMode(int32_t, int32_t mode) override { return stream_test::AcceptOnlyMode(true, mode); }
  int32_t ProcessInput(int32_t pin, CDatBuf* buf) override {
    lengths[pin].push_back(buf->length);
    if (pin == 0 && buf->length > 0) {
      held_.assign(buf->Payload(), buf->Payload() + buf->length);
      stamp_ = buf->timestamp;
    }
    heard_ |= 1 << pin;
    return KAVO_TAKEN_NO_OUTPUT;
  }
  int32_t ProcessOutput(int32_t, CDatBuf* buf) override {
    if (heard_ != 3) return KAVO_NEED_INPUT;
    heard_ = 0;
    std::copy(held_.begin(), held_.end(), buf->Payload());
    buf->length = static_cast<int32_t>(held_.size());
    buf->timestamp = stamp_;
    buf->flags = KAVO_BUF_SOURCE_ID_VALID;
    buf->SetMediaType(type_);
    return KAVO_OK;
  }
  int32_t GetInputAllocInfo(int32_t, tagPinAllocInfo* info) override {
    *info = tagPinAllocInfo{1, 640, 0};
    return KAVO_OK;
  }
  int32_t GetOutputAllocInfo(int32_t, tagPinAllocInfo* info) override { return GetInputAllocInfo(0, info); }
  int32_t Init() override { return KAVO_OK; }
  int32_t Uninit() override { return KAVO_OK; }

  std::vector<int32_t> lengths[2];

 private:
  CParStrmType* type_;
  std::vector<uint8_t> held_;
  int64_t stamp_ = 0;
  int heard_ = 0;
};

// An input with nothing to give is left out of a node of several inputs:
// the node gets an empty buffer for it and the others still play.
TEST(DataFlowTest, AnInputWithNothingIsLeftOutOfANodeOfSeveralInputs) {
  TypeRef pcm(MakePCM(16000, 1));
  FrameSource fed(pcm.get(), true);
  FrameSource idle(pcm.get(), true);
  TwoInputProbe mix(pcm.get());
  FrameSink sink(pcm.get(), true);
  CTopo topo;
  topo.Init();
  CTopoNode* va = topo.AddNode(&fed);
  CTopoNode* vb = topo.AddNode(&idle);
  CTopoNode* vm = topo.AddNode(&mix);
  CTopoNode* vk = topo.AddNode(&sink);
  ASSERT_EQ(KAVO_OK, topo.ConnectPins(va, 0, vm, 0, pcm.get(), KAVO_MODE_PULL));
  ASSERT_EQ(KAVO_OK, topo.ConnectPins(vb, 0, vm, 1, pcm.get(), KAVO_MODE_PULL));
  ASSERT_EQ(KAVO_OK, topo.ConnectPins(vm, 0, vk, 0, pcm.get(), KAVO_MODE_PULL));
  ASSERT_EQ(KAVO_OK, topo.Start());
  fed.Feed(3);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(KAVO_OK, sink.PullOne()) << i;
  ASSERT_EQ(3, sink.Count());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(i, sink.Record(i).number);
    EXPECT_TRUE(sink.Record(i).payloadIntact);
  }
  EXPECT_EQ(std::vector<int32_t>(3, 640), mix.lengths[0]);
  EXPECT_EQ(std::vector<int32_t>(3, 0), mix.lengths[1]);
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

// A sink with a device thread of its own starts first and stops last: a
// pull it makes while the graph starts or stops would reach upstream nodes
// that are not started yet or stopped already. This one pulls from inside
// its own Start and Stop, the latest and earliest such a pull can come.
class EagerSink : public FrameSink {
 public:
  using FrameSink::FrameSink;
  int32_t Start() override {
    atStart = PullOne();
    return FrameSink::Start();
  }
  int32_t Stop() override {
    atStop = PullOne();
    return FrameSink::Stop();
  }
  int32_t atStart = KAVO_OK;
  int32_t atStop = KAVO_OK;
};

TEST(DataFlowTest, NothingIsPulledWhileTheGraphStartsOrStops) {
  TypeRef pcm(MakePCM(16000, 1));
  FrameSource src(pcm.get(), true);
  PairingTransform pair(pcm.get());
  EagerSink sink(pcm.get(), true);
  CTopo topo;  // after the nodes: it is torn down first
  topo.Init();
  CTopoNode* vs = topo.AddNode(&src);
  CTopoNode* vp = topo.AddNode(&pair);
  CTopoNode* vk = topo.AddNode(&sink);
  ASSERT_EQ(KAVO_OK, topo.Connect(vs, vp, nullptr, 0));
  ASSERT_EQ(KAVO_OK, topo.Connect(vp, vk, nullptr, 0));
  src.Feed(6);
  ASSERT_EQ(KAVO_OK, topo.Start());
  EXPECT_EQ(KAVO_NEED_INPUT, sink.atStart);
  EXPECT_EQ(0, sink.Count());
  // Running, the graph is pulled.
  ASSERT_EQ(KAVO_OK, sink.PullOne());
  EXPECT_EQ(1, sink.Count());
  ASSERT_EQ(KAVO_OK, topo.Stop());
  EXPECT_EQ(KAVO_NEED_INPUT, sink.atStop);
  EXPECT_EQ(1, sink.Count());
  // Started again, it is pulled again.
  ASSERT_EQ(KAVO_OK, topo.Start());
  ASSERT_EQ(KAVO_OK, sink.PullOne());
  EXPECT_EQ(2, sink.Count());
  ASSERT_EQ(KAVO_OK, topo.Stop());
}

}  // namespace dataflow_test
