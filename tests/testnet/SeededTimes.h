// The times of the project's local content as the local servers serve
// them: written as of the content's "seeded_at" and moved by whole days to
// this process's start (testnet/appserver/SeedTime.h).
#pragma once

#include <cstdint>
#include <ctime>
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
// The day (yyyy-MM-dd, UTC) of a time of the content's files (milliseconds)
// as served; the seeded bills' days are the same from UTC to UTC+8.
inline std::string servedDay(int64_t writtenMs) {
  const std::time_t seconds = static_cast<std::time_t>(servedTime(writtenMs) / 1000);
  std::tm day{};
  gmtime_r(&seconds, &day);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &day);
  return text;
}

}  // namespace seeded
