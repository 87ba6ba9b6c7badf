/*
 * Counts packet bytes in two atomic totals, one per direction, and hands them out singly or
 * summed. The add calls leave the totals alone while the access type is 0 or 1, and it starts at
 * 0, so SetApnType with a higher value must come before the first packet that is to count. No lock
 * is used; the reading methods also log what they return.
 */
#include "avkit/platform_client/Mobile/Common/NetTrafficStatistics/NetTrafficStatistics.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace nettraffic_detail {
constexpr const char* kSource = "platform_client/Mobile/Common/NetTrafficStatistics/NetTrafficStatistics";
constexpr const char* kResetLine = "CNetTrafficStatistics::ResetDataSize.";
#define NETTRAFFIC_LOG(function, ...) \
  LogWriter::Print(LogWriter::Instance(), 4, "unnamed", nettraffic_detail::kSource, __LINE__, \
                   function, __VA_ARGS__)
}  // namespace nettraffic_detail

CNetTrafficStatistics* CNetTrafficStatistics::Instance() {
  static CNetTrafficStatistics* const instance = [] {
    auto* made = new CNetTrafficStatistics();
    NETTRAFFIC_LOG("Instance", "CNetTrafficStatistics s_statsitics = %x.",
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(made)));
    return made;
  }();
  return instance;
}

void CNetTrafficStatistics::ResetDataSize() {
  NETTRAFFIC_LOG("ResetDataSize", "%s", nettraffic_detail::kResetLine);
  upSize_ = 0;
  downSize_ = 0;
}

// A 100-byte packet adds 140 over TCP and 128 over UDP. The length is widened to 64 bits before
// the sum, so a large one cannot wrap.
void CNetTrafficStatistics::AddUploadDataSize(uint32_t length, bool tcp) {
  if (apnType_ <= 1) return;
  upSize_ += static_cast<uint64_t>(length) + (tcp ? kTcpHeaderBytes : kUdpHeaderBytes);
}

void CNetTrafficStatistics::AddDownloadDataSize(uint32_t length, bool tcp) {
  if (apnType_ <= 1) return;
  downSize_ += static_cast<uint64_t>(length) + (tcp ? kTcpHeaderBytes : kUdpHeaderBytes);
}

uint64_t CNetTrafficStatistics::GetUploadDataSize() {
  // Read once, so that the logged and the returned size come from the same moment while packets
  // are being added.
  uint64_t size = upSize_;
  NETTRAFFIC_LOG("GetUploadDataSize",
                 "CNetTrafficStatistics::GetUploadDataSize. m_apnType = %d, m_upSize = %d.",
                 apnType_.load(), static_cast<int>(size));
  return size;
}

uint64_t CNetTrafficStatistics::GetDownloadDataSize() {
  uint64_t size = downSize_;
  NETTRAFFIC_LOG("GetDownloadDataSize",
                 "CNetTrafficStatistics::GetDownloadDataSize. m_apnType = %d, m_downSize = %d.",
                 apnType_.load(), static_cast<int>(size));
  return size;
}

uint64_t CNetTrafficStatistics::GetTotalDataSize(bool reset) {
  // With reset, each size is taken and zeroed in one atomic step: a packet
  // added while the total is taken lands either in this total or in what
  // stays for the next one, never in both and never nowhere.
  const uint64_t up = reset ? upSize_.exchange(0) : upSize_.load();
  const uint64_t down = reset ? downSize_.exchange(0) : downSize_.load();
  uint64_t total = up + down;
  // With reset the counters are already taken, so a small total is not carried over: 200 up and
  // 250 down answer 0, and the next count starts without them.
  if (total < kMinTotal) total = 0;
  NETTRAFFIC_LOG("GetTotalDataSize",
                 "CNetTrafficStatistics::GetTotalDataSize. m_apnType = %d, totalSize = %d",
                 apnType_.load(), static_cast<int>(total));
  if (reset) NETTRAFFIC_LOG("ResetDataSize", "%s", nettraffic_detail::kResetLine);
  return total;
}

// Bytes counted under the old type stay in the totals.
void CNetTrafficStatistics::SetApnType(int32_t type) {
  apnType_ = type;
  NETTRAFFIC_LOG("SetApnType", "CNetTrafficStatistics::SetApnType. m_apnType = %d", type);
}
