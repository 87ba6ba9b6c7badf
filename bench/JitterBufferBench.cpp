// The jitter node against a fixed-delay buffer on two network traces: a
// 16 kHz SILK tone of 6000 packets through the receive chain, on a manual
// clock, under a seeded trace of 20 to 80 ms jitter with delay spikes every
// 2 to 3 s, and under the same jitter without spikes. For each it prints
// the node's mean and 95th-percentile added delay (a burst's onset in the
// output less its onset when the same packets are decoded directly, so
// network transit and buffering both count) and its concealed frames; then
// the floor: the smallest delay (10 ms steps after the first arrival) at
// which a fixed buffer on the same trace conceals no more frames, counted
// from sending like the node's, and the ratio of the node's mean to it.
// Decides nothing.
//
//   jitter_buffer_bench [packets (6000)] [seed (20261217)]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

#include "avkit/comp/libKAVO/CExtLog.h"
#include "platform/Clock.h"
#include "tests/avkit/comp/libSpeechEngine/JitterTraceSupport.h"

namespace jitterbench {

namespace jt = jitter_trace;

void Quiet(const char*) {}

struct TraceRun {
  const char* name;
  jt::Trace trace;
  int32_t minDelayMs;  // the node's minimum-delay setting; 0: its default (160 ms)
};

// One trace through the node and its fixed-buffer floor; false when no
// burst could be timed.
bool RunTrace(const TraceRun& t, const std::vector<jt::Packet>& packets, const std::vector<int16_t>& direct,
              uint32_t seed) {
  const jt::Codec& c = jt::kSilk16;
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  const auto arrivals = jt::Arrivals(packets, t.trace, seed);
  const int64_t last = *std::max_element(arrivals.begin(), arrivals.end());
  SetLogCallback(&Quiet);
  const jt::Run run = jt::RunChain(c, packets, arrivals, last + 40, *clock, t.minDelayMs);
  SetLogCallback(nullptr);
  const auto delays = jt::AddedDelays(jt::Onsets(run.output, c), jt::Onsets(direct, c));
  if (delays.empty()) {
    std::printf("%s: no burst was timed\n", t.name);
    return false;
  }
  std::vector<double> sorted = delays;
  std::sort(sorted.begin(), sorted.end());
  const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size());
  const double p95 = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
  int64_t fixedDelay = 0;
  while (jt::FixedBufferConcealed(packets, arrivals, fixedDelay) > run.concealedFrames && fixedDelay < 5000) {
    fixedDelay += 10;
  }
  const int64_t floorMs = jt::FixedBufferAddedDelay(packets, arrivals, fixedDelay);
  std::printf("%s:\n", t.name);
  std::printf("  jitter node: mean added delay %.1f ms, 95th percentile %.1f ms (timed on %zu sound bursts), "
              "concealed frames %lld\n",
              mean, p95, delays.size(), static_cast<long long>(run.concealedFrames));
  std::printf("  fixed buffer: %lld ms after the first arrival (%lld ms after sending) conceals %lld frames\n",
              static_cast<long long>(fixedDelay), static_cast<long long>(floorMs),
              static_cast<long long>(jt::FixedBufferConcealed(packets, arrivals, fixedDelay)));
  std::printf("  ratio (node mean / fixed buffer's delay): %.3f\n",
              floorMs > 0 ? mean / static_cast<double>(floorMs) : 0.0);
  return true;
}

int Main(int argc, char** argv) {
  const int32_t count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 6000;
  const auto seed = static_cast<uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 20261217u);
  std::printf(
      "floor: a fixed-delay buffer on the same trace, started at the first arrival, at the smallest delay "
      "(10 ms steps) that conceals no more frames than the node; its delay counted from sending\n");
  const jt::Codec& c = jt::kSilk16;
  SetLogCallback(&Quiet);
  const auto packets = jt::EncodeAndPack(c, count);
  const auto direct = jt::DecodeDirectly(c, packets);
  SetLogCallback(nullptr);
  std::printf("%zu packets of %s, seed %u\n", packets.size(), c.name, seed);
  // The node's default minimum delay (160 ms) holds its buffer at 120 to
  // 160 ms whatever the network does; the last run sets the least the
  // setting takes, one packet, to show the delay manager's own choice.
  const TraceRun traces[] = {
      {"jitter 20-80 ms with delay spikes", jt::Trace::kSpikes, 0},
      {"jitter 20-80 ms without spikes", jt::Trace::kJitter, 0},
      {"jitter 20-80 ms without spikes, minimum delay 20 ms", jt::Trace::kJitter, 20},
  };
  bool ok = true;
  for (const TraceRun& t : traces) ok = RunTrace(t, packets, direct, seed) && ok;
  return ok ? 0 : 1;
}

}  // namespace jitterbench

int main(int argc, char** argv) { return jitterbench::Main(argc, argv); }
