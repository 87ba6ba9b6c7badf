#include "imkit/DrxSDK/source/net/CPacketStat.h"

#include <cinttypes>
#include <cstdio>

void CPacketStat::Reset() {
  count_ = 0;
  totalCostMs_ = 0;
  timeouts_ = 0;
}

void CPacketStat::AddReply(int64_t sendMs, int64_t recvMs) {
  ++count_;
  if (recvMs - sendMs >= 0) totalCostMs_ += recvMs - sendMs;
}

std::string CPacketStat::FormatAndReset() {
  char text[64];
  std::snprintf(text, sizeof text, "%d,%lld,%d", count_, static_cast<long long>(totalCostMs_),
                timeouts_);
  Reset();
  return text;
}

std::string BuildExtraField(const std::string& carrierCode, const std::string& bundleVersion) {
  return "|" + carrierCode + "|I" + bundleVersion;
}
