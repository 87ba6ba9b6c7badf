// Helpers of the benches: the first line every bench prints (what its
// floor is); the monotonic time stamp; for those that measure one call against a floor, the mean
// time of a loop body and the line that prints it beside its floor with
// their ratio; for those that set several steps against each other, the
// best of many short rounds in which the steps take turns.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace benchtiming {

// A bench's first line: "floor: " and what the floor is, printed before
// anything else (also before the libraries' own console lines).
inline void printFloor(const char* what) {
  std::printf("floor: %s\n", what);
  std::fflush(stdout);
}

// The steady clock's nanoseconds (CLOCK_MONOTONIC): the time stamps of
// benches whose peers in other processes stamp with the same clock.
inline int64_t monoNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Mean nanoseconds of `body(i)` over `calls` rounds (i = 0, 1, ...).
template <class Body>
double nanosPerCall(long calls, Body body) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (long i = 0; i < calls; ++i) body(static_cast<uint32_t>(i));
  const auto end = Clock::now();
  return std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(calls);
}

inline void printRatio(const char* what, double measured, double floor) {
  std::printf("%-34s %8.2f ns/call  floor %8.2f ns/call  ratio %6.2f\n", what, measured, floor,
              floor > 0 ? measured / floor : 0.0);
}

// Best of `rounds` rounds of `calls` calls of each step, microseconds per
// call; the steps take turns within a round, so that the machine's other
// work disturbs them alike, and the best round is the least disturbed.
inline std::vector<double> bestMicros(int rounds, int calls, const std::vector<std::function<void()>>& steps) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> best(steps.size(), 1e30);
  for (int round = 0; round < rounds; ++round) {
    for (size_t s = 0; s < steps.size(); ++s) {
      const auto start = Clock::now();
      for (int c = 0; c < calls; ++c) steps[s]();
      const double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
      best[s] = std::min(best[s], micros);
    }
  }
  return best;
}

}  // namespace benchtiming
