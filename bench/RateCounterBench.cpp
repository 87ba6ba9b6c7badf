// The per-packet cost of the AV kit's rate counter and histogram: Add on a
// mode-1 CIntervalStat (one atomic add of bytes and items, then the window
// check under its lock) and AddSample on a CValueDistribution of eight
// bounds, each against its floor measured in the same run: the same number
// of plain atomic additions (two, for the counter) and of linear scans of
// the same bounds. Prints each time per call and its ratio to its floor;
// decides nothing.
//
//   rate_counter_bench [calls (5000000)]
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/IntervalStat.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/ValueDistribution.h"
#include "bench/BenchTiming.h"

int main(int argc, char** argv) {
  benchtiming::printFloor(
      "two plain atomic additions per counter call; a linear scan of the same bounds per "
      "histogram sample");
  namespace b = benchtiming;
  long calls = argc > 1 ? std::atol(argv[1]) : 5000000;
  if (calls <= 0 || calls > 1000000000) calls = 5000000;

  CIntervalStat stat(1);
  const double add = b::nanosPerCall(calls, [&](uint32_t i) { stat.Add(100 + (i & 0xFF)); });
  std::atomic<int32_t> bytes{0};
  std::atomic<int32_t> items{0};
  const double addFloor = b::nanosPerCall(calls, [&](uint32_t i) {
    bytes.fetch_add(static_cast<int32_t>(100 + (i & 0xFF)), std::memory_order_relaxed);
    items.fetch_add(1, std::memory_order_relaxed);
  });
  b::printRatio("CIntervalStat::Add", add, addFloor);

  const uint32_t bounds[] = {0, 10, 30, 50, 100, 150, 0x7FFF, 0xFFFFFFFF};
  CValueDistribution d;
  d.SetBounds(8, bounds);
  const double sample = b::nanosPerCall(calls, [&](uint32_t i) { d.AddSample(i % 200); });
  volatile uint32_t counters[8] = {};
  const double sampleFloor = b::nanosPerCall(calls, [&](uint32_t i) {
    const uint32_t v = i % 200;
    uint32_t k = 0;
    while (k < 8 && bounds[k] < v) ++k;
    if (k < 8) counters[k] = counters[k] + 1;
  });
  b::printRatio("CValueDistribution::AddSample", sample, sampleFloor);
  // Keeps the work observable.
  std::printf("totals %d %u\n", stat.GetTotalCount() + items.load(), d.GetSamples() + counters[0]);
  return 0;
}
