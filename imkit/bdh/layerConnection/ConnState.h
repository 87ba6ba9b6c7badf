// The states of a transfer connection and the time-outs every connection
// shares, for the connection manager, the connections and the request
// worker.
#pragma once

#include <cstdint>

namespace openbdh {

// Connection states.
inline constexpr int32_t kConnStateNew = 0;
inline constexpr int32_t kConnStateConnecting = 1;
inline constexpr int32_t kConnStateReady = 2;
// Only a probe may be sent on it.
inline constexpr int32_t kConnStateDetecting = 3;
// The first connect failed: to be connected again.
inline constexpr int32_t kConnStateConnectFailed = 4;
inline constexpr int32_t kConnStateBroken = 5;
inline constexpr int32_t kConnStateUnknown = -1;

// The data-request time-out before any answer, and the probe's.
inline constexpr uint32_t kInitialDataTimeoutMs = 30000;
inline constexpr uint32_t kDetectTimeoutMs = 10000;

}  // namespace openbdh
