// ConnMgr: the connection manager of one request worker: it opens up to
// the connection limit of connections to the upload servers, hands them
// waiting requests and keeps them alive. It is what the request worker
// sees of the connection side: notify, the per-iteration `handle`, the
// connections' states and the time-outs shared by every connection.
//
// No connection is opened yet (the TCP connections come with their own
// layer): `handle` does nothing, every connection id is unknown (-1) and
// setting a state changes nothing, so requests stay waiting. The shared
// time-outs are the real ones.
#pragma once

#include <cstdint>

namespace openbdh {

class RequestWorker;

// Connection states.
inline constexpr int32_t kConnStateNew = 0;
inline constexpr int32_t kConnStateConnecting = 1;
inline constexpr int32_t kConnStateReady = 2;
inline constexpr int32_t kConnStateDetecting = 3;
inline constexpr int32_t kConnStateConnectFailed = 4;
inline constexpr int32_t kConnStateBroken = 5;
inline constexpr int32_t kConnStateUnknown = -1;

// The data-request time-out before any answer, and the probe's.
inline constexpr uint32_t kInitialDataTimeoutMs = 30000;
inline constexpr uint32_t kDetectTimeoutMs = 10000;

class ConnMgr {
 public:
  explicit ConnMgr(RequestWorker* owner);
  virtual ~ConnMgr();
  ConnMgr(const ConnMgr&) = delete;
  ConnMgr& operator=(const ConnMgr&) = delete;

  // Requests are waiting.
  virtual void notify();
  // Once per loop iteration, after the request worker's.
  virtual void handle();
  // Nothing for an unknown id.
  virtual void setConnState(uint32_t connId, int32_t state);
  // The connection's state, -1 for an unknown id.
  virtual int32_t getConnState(uint32_t connId) const;

  // The data-request time-out in ms, shared by every connection.
  virtual uint32_t dataTimeoutValue() const;
  // 8 x the round trip, kept between 15000 and 90000 ms.
  virtual void updateDataTimeout(uint32_t roundTripMs);
  virtual uint32_t detectTimeout() const { return kDetectTimeoutMs; }

  uint32_t workFlag() const { return work_flag_; }

 protected:
  RequestWorker* owner() const { return owner_; }

 private:
  RequestWorker* owner_ = nullptr;
  uint32_t work_flag_ = 0;
};

}  // namespace openbdh
