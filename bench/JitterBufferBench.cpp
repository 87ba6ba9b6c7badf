// The jitter node against a fixed-delay buffer on one network trace: a
// 16 kHz SILK tone of 6000 packets through the receive chain under a fixed
// seeded trace with jitter and delay spikes, on a manual clock. Prints the
// node's mean and 95th-percentile added delay (a burst's onset in the
// output less its onset when the same packets are decoded directly) and
// its concealed frames; then the smallest delay (10 ms steps) at which a
// fixed buffer on the same trace conceals no more frames, and the ratio of
// the node's mean added delay to it. Decides nothing.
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

void Quiet(const char*) {}

int Main(int argc, char** argv) {
  namespace jt = jitter_trace;
  const int32_t count = argc > 1 ? std::max(100, std::atoi(argv[1])) : 6000;
  const auto seed = static_cast<uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 20261217u);
  SetLogCallback(&Quiet);
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  const jt::Codec& c = jt::kSilk16;
  const auto packets = jt::EncodeAndPack(c, count);
  const auto arrivals = jt::Arrivals(packets, true, seed);
  const int64_t last = *std::max_element(arrivals.begin(), arrivals.end());
  const jt::Run run = jt::RunChain(c, packets, arrivals, last + 40, *clock);
  const auto delays = jt::AddedDelays(jt::Onsets(run.output, c), jt::Onsets(jt::DecodeDirectly(c, packets), c));
  SetLogCallback(nullptr);
  if (delays.empty()) {
    std::printf("no burst was timed\n");
    return 1;
  }
  std::vector<double> sorted = delays;
  std::sort(sorted.begin(), sorted.end());
  const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size());
  const double p95 = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
  int64_t fixedDelay = 0;
  while (jt::FixedBufferConcealed(packets, arrivals, fixedDelay) > run.concealedFrames && fixedDelay < 5000) {
    fixedDelay += 10;
  }
  std::printf("trace: %zu packets of %s, seed %u\n", packets.size(), c.name, seed);
  std::printf("jitter node: mean added delay %.1f ms, 95th percentile %.1f ms, concealed frames %lld (%zu bursts)\n",
              mean, p95, static_cast<long long>(run.concealedFrames), delays.size());
  std::printf("fixed buffer: %lld ms conceals %lld frames\n", static_cast<long long>(fixedDelay),
              static_cast<long long>(jt::FixedBufferConcealed(packets, arrivals, fixedDelay)));
  std::printf("ratio (node mean / fixed delay): %.3f\n", fixedDelay > 0 ? mean / static_cast<double>(fixedDelay) : 0.0);
  return 0;
}

}  // namespace jitterbench

int main(int argc, char** argv) { return jitterbench::Main(argc, argv); }
