// The engine's process-wide counters (transaction ids, request sequence
// numbers, connection ids): signed 32-bit, 0 at start; each draw takes
// the counter plus one, or 1 where that sum would turn negative.
#pragma once

#include <atomic>
#include <cstdint>

namespace openbdh {

inline uint32_t nextPositiveId(std::atomic<int32_t>& counter) {
  int32_t current = counter.load();
  int32_t next = 0;
  do {
    // Formed in unsigned 32 bits: past 2147483647 the signed sum is
    // negative.
    next = static_cast<int32_t>(static_cast<uint32_t>(current) + 1u);
    if (next < 0) next = 1;
  } while (!counter.compare_exchange_weak(current, next));
  return static_cast<uint32_t>(next);
}

}  // namespace openbdh
