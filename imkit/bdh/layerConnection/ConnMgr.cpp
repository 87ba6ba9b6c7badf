#include "imkit/bdh/layerConnection/ConnMgr.h"

#include <atomic>

namespace openbdh {

namespace {

constexpr uint32_t kDataTimeoutFloorMs = 15000;
constexpr uint32_t kDataTimeoutCeilingMs = 90000;
constexpr uint32_t kDataTimeoutFactor = 8;

std::atomic<uint32_t>& dataTimeoutHolder() {
  static std::atomic<uint32_t> value{kInitialDataTimeoutMs};
  return value;
}

}  // namespace

ConnMgr::ConnMgr(RequestWorker* owner) : owner_(owner) {}
ConnMgr::~ConnMgr() = default;

void ConnMgr::notify() { work_flag_ = 1; }

void ConnMgr::handle() {}

void ConnMgr::setConnState(uint32_t, int32_t) {}

int32_t ConnMgr::getConnState(uint32_t) const { return kConnStateUnknown; }

uint32_t ConnMgr::dataTimeoutValue() const { return dataTimeoutHolder().load(); }

void ConnMgr::updateDataTimeout(uint32_t roundTripMs) {
  // Formed in 32 bits, as the connections always have.
  uint32_t value = roundTripMs * kDataTimeoutFactor;
  if (value < kDataTimeoutFloorMs) value = kDataTimeoutFloorMs;
  if (value > kDataTimeoutCeilingMs) value = kDataTimeoutCeilingMs;
  dataTimeoutHolder().store(value);
}

}  // namespace openbdh
