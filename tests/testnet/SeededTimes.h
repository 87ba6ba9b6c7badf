// The times of the project's local content as the local servers serve
// them: written as of the content's "seeded_at" and moved by whole days to
// this process's start (testnet/appserver/SeedTime.h).
#pragma once

#include <cstdint>
#include <string>

#include "testnet/appserver/SeedTime.h"

namespace seeded {

// The moment every file of the content writes its times as of.
constexpr int64_t kSeededAt = 1799539200000;  // 2027-01-10 00:00 UTC

// A time of the content's files (milliseconds, or seconds) as served.
inline int64_t servedTime(int64_t written) {
  return testnet::seedtime::shifted(written, testnet::seedtime::shiftMillis(kSeededAt));
}
inline std::string servedTimeText(int64_t written) { return std::to_string(servedTime(written)); }

}  // namespace seeded
