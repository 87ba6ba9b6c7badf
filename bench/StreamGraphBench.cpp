// The audio graph's push path against its floor: frames of 20 ms of 48000
// Hz stereo PCM (3840 bytes) pushed from a source through a copying
// transform into a sink, taking every descriptor and block from the link
// pools, against the same two copies per frame into preallocated buffers
// without the graph. Prints nanoseconds per frame of both and their ratio,
// best of five rounds each, the two taking turns.
//
//   stream_graph_bench [frames per round (100000)]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "avkit/comp/libStreamFramework/Topo.h"
#include "avkit/comp/libStreamFramework/TopoNode.h"
#include "bench/BenchTiming.h"

namespace streamgraphbench {

using Clock = std::chrono::steady_clock;

// Driven from outside through Produce. It keeps type_ as a plain pointer without taking a
// reference, so whoever builds it must hold the type for as long as the graph may ask for it.
class Source : public CPushSrcParserBase {
 public:
  explicit Source(CParStrmType* type) : CPushSrcParserBase("src"), type_(type) {}
  int32_t GetOutputType(int32_t, int32_t index, CParStrmType** out) override {
    // There is a single type, at index 0; any other index ends the enumeration.
    if (index != 0) return KAVO_NO_MORE_ITEM;
    // The caller gets a reference of its own along with the pointer, so its release leaves the
    // reference held by main intact.
    type_->AddRef();
    *out = type_;
    return KAVO_OK;
  }
  int32_t SetOutputType(int32_t, const CParStrmType*) override { return KAVO_OK; }
  int32_t GetOutputOwner(int32_t, tagStreamOwner*) override { return KAVO_GENERIC_ERROR; }
  int32_t SetOutputOwner(int32_t, const tagStreamOwner*) override { return KAVO_OK; }
  // The cast holds only for a PCM type, which is what main creates. At 48000 Hz, 20 ms is 960
  // samples, times 2 channels and 2 bytes gives 3840 bytes, the size Sink asks for as well.
  int32_t GetOutputAllocInfo(int32_t, tagPinAllocInfo* info) override {
    *info = tagPinAllocInfo{1, static_cast<CPCMStrmType*>(type_)->FrameSize(), 0};
    return KAVO_OK;
  }
  // The first of the two copies per frame, then the hand-over to the graph. The length is not
  // checked against the block, so bytes must not exceed the size given in GetOutputAllocInfo.
  int32_t Produce(const uint8_t* frame, int32_t bytes, int64_t timestamp) {
    CDatBuf* buf = nullptr;
    if (Notify()->GetOutputBuffer(0, &buf) != KAVO_OK) return KAVO_GENERIC_ERROR;
    std::memcpy(buf->Payload(), frame, static_cast<size_t>(bytes));
    buf->length = bytes;
    buf->timestamp = timestamp;
    buf->SetMediaType(type_);
    const int32_t r = Notify()->Deliver(0, buf);
    // Gives up the reference from GetOutputBuffer whether or not the delivery succeeded; a node
    // that needs the buffer longer holds its own.
    buf->Release();
    return r;
  }

 private:
  CParStrmType* type_;
};

// Holds one input and copies it to its output.
class Copier : public CXFormParserBase {
 public:
  explicit Copier(CParStrmType* type) : CXFormParserBase("copy"), type_(type) {}
  // Drops a frame that was taken in but never asked for as output.
  ~Copier() override { KavoSafeRelease(held_); }
  int32_t EnumInputType(int32_t index, CParStrmType** out) override { return Offer(index, out); }
  int32_t CheckInputType(const CParStrmType*) override { return KAVO_OK; }
  int32_t EnumOutputType(int32_t index, CParStrmType** out) override { return Offer(index, out); }
  int32_t CheckOutputType(const CParStrmType*) override { return KAVO_OK; }
  int32_t Init() override { return KAVO_OK; }
  int32_t Uninit() override { return KAVO_OK; }
  int32_t ProcessInput(int32_t, CDatBuf* buf) override {
    // Takes a reference instead of copying, so the buffer outlives the Release in Produce. The one
    // copy is left to ProcessOutput.
    KavoAssignRef(held_, buf);
    return KAVO_OK;
  }
  int32_t ProcessOutput(int32_t, CDatBuf* out) override {
    // Nothing held means nothing to give until the next ProcessInput.
    if (held_ == nullptr) return KAVO_NEED_INPUT;
    std::memcpy(out->Payload(), held_->Payload(), static_cast<size_t>(held_->length));
    out->length = held_->length;
    out->timestamp = held_->timestamp;
    out->SetMediaType(held_->MediaType());
    // Lets the input go once it is copied; the next call then finds held_ empty, so one input
    // yields one output.
    KavoSafeRelease(held_);
    return KAVO_OK;
  }

 private:
  // Serves both sides, since a plain copy leaves the format unchanged.
  int32_t Offer(int32_t index, CParStrmType** out) {
    if (index != 0) return KAVO_NO_MORE_ITEM;
    type_->AddRef();
    *out = type_;
    return KAVO_OK;
  }
  CParStrmType* type_;
  CDatBuf* held_ = nullptr;
};

class Sink : public CRndBase {
 public:
  Sink() : CRndBase("sink") {}
  int32_t GetInputType(int32_t, int32_t, CParStrmType**) override { return KAVO_NO_MORE_ITEM; }
  int32_t SetInputType(int32_t, const CParStrmType*) override { return KAVO_OK; }
  int32_t GetInputOwner(int32_t, tagStreamOwner*) override { return KAVO_GENERIC_ERROR; }
  int32_t SetInputOwner(int32_t, const tagStreamOwner*) override { return KAVO_OK; }
  int32_t GetInputAllocInfo(int32_t, tagPinAllocInfo* info) override {
    *info = tagPinAllocInfo{1, 3840, 0};
    return KAVO_OK;
  }
  int32_t Init() override { return KAVO_OK; }
  int32_t Uninit() override { return KAVO_OK; }
  uint32_t GetFlags() override { return KAVO_NODE_SINK; }
  int32_t ProcessInput(int32_t, CDatBuf* buf) override {
    // Reads one byte of the frame, so the sink adds almost nothing to the time; length must be at
    // least 1.
    checksum += buf->Payload()[buf->length - 1];
    return KAVO_TAKEN_NO_OUTPUT;
  }
  uint64_t checksum = 0;
};

double NsPerFrame(Clock::time_point start, long frames) {
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
         static_cast<double>(frames);
}

}  // namespace streamgraphbench

int main(int argc, char** argv) {
  benchtiming::printFloor(
      "the same two copies per frame into preallocated buffers, without the graph");
  namespace b = streamgraphbench;
  // Text that is not a number reads as 0 and is raised to 1, which also keeps NsPerFrame from
  // dividing by zero.
  const long frames = argc > 1 ? std::max(1L, std::atol(argv[1])) : 100000L;
  CParStrmType* type = nullptr;
  CPCMStrmType::Create(&type, 48000, 2, 16, kKavoFrameDuration20ms);
  const int32_t bytes = static_cast<CPCMStrmType*>(type)->FrameSize();
  std::vector<uint8_t> frame(static_cast<size_t>(bytes));
  // The last byte is 3839 * 7 = 26873, which is 249 modulo 256, so a frame that arrives whole adds
  // 249 to a checksum.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7);

  b::Source src(type);
  b::Copier copier(type);
  b::Sink sink;
  double graphBest = 0;
  double floorBest = 0;
  uint64_t floorChecksum = 0;
  {
    // Lives in an inner block so that it is destroyed before the three nodes it points to and
    // before the type is released.
    CTopo topo;
    topo.Init();
    CTopoNode* vs = topo.AddNode(&src);
    CTopoNode* vc = topo.AddNode(&copier);
    CTopoNode* vk = topo.AddNode(&sink);
    if (topo.Connect(vs, vc, nullptr, 0) != KAVO_OK || topo.Connect(vc, vk, nullptr, 0) != KAVO_OK ||
        topo.Start() != KAVO_OK) {
      std::fprintf(stderr, "error: graph did not start\n");
      return 1;
    }
    // Allocated before the rounds, so the floor times only the copies.
    std::vector<uint8_t> a(static_cast<size_t>(bytes));
    std::vector<uint8_t> c(static_cast<size_t>(bytes));
    for (int round = 0; round < 5; ++round) {
      auto start = b::Clock::now();
      for (long i = 0; i < frames; ++i) src.Produce(frame.data(), bytes, i * kKavoFrameDuration20ms);
      const double graph = b::NsPerFrame(start, frames);
      start = b::Clock::now();
      for (long i = 0; i < frames; ++i) {
        std::memcpy(a.data(), frame.data(), a.size());
        std::memcpy(c.data(), a.data(), c.size());
        floorChecksum += c[c.size() - 1];
      }
      const double floor = b::NsPerFrame(start, frames);
      // The first round sets the value; a minimum taken against the initial 0 would stay 0.
      graphBest = round == 0 ? graph : std::min(graphBest, graph);
      floorBest = round == 0 ? floor : std::min(floorBest, floor);
    }
    topo.Stop();
  }
  // With 100000 frames, five rounds give 500000 * 249 = 124500000 for both sums; a smaller first
  // sum means frames did not reach the sink.
  std::printf("frames per round: %ld of %d bytes (checksums %llu, %llu)\n", frames, bytes,
              static_cast<unsigned long long>(sink.checksum),
              static_cast<unsigned long long>(floorChecksum));
  std::printf("graph push: %.1f ns/frame\n", graphBest);
  std::printf("floor (two copies): %.1f ns/frame\n", floorBest);
  std::printf("ratio: %.2f\n", floorBest > 0 ? graphBest / floorBest : 0.0);
  type->Release();
  return 0;
}
