// CPacketStat: the packet module's reply statistics (replies counted, their
// summed round-trip milliseconds, receive time-outs counted), reported in
// the extra field of some requests; and the extra-field text every request
// content carries.
#pragma once

#include <cstdint>
#include <string>

class CPacketStat {
 public:
  void Reset();
  // One reply: count + 1, and recvMs - sendMs added when it is not negative.
  void AddReply(int64_t sendMs, int64_t recvMs);
  void AddRecvTimeout() { ++timeouts_; }
  // "%d,%lld,%d" of count, total and time-outs; then all three are 0.
  std::string FormatAndReset();

  int32_t count() const { return count_; }
  int64_t totalCostMs() const { return totalCostMs_; }
  int32_t timeouts() const { return timeouts_; }

 private:
  int32_t count_ = 0;
  int64_t totalCostMs_ = 0;
  int32_t timeouts_ = 0;
};

// The extra field of a request content: "|%s|I%s" of the carrier code
// (mobile country code and mobile network code) and the bundle version.
std::string BuildExtraField(const std::string& carrierCode, const std::string& bundleVersion);
