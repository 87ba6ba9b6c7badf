// CNetTrafficStatistics: process-wide counters of the bytes that the AV
// kit sends and receives on its room connections, counted only while the
// access-network type is above 1, with an estimate of the IP and TCP or
// UDP headers. The AV context sets the type; the room command processor
// adds packets; the room logic and the context read and reset the totals.
//
// Made with `new` on first use and never destroyed. The counters are
// atomic: the processor's thread adds while others read.
#pragma once

#include <atomic>
#include <cstdint>

class CNetTrafficStatistics {
 public:
  static constexpr uint32_t kTcpHeaderBytes = 40;
  static constexpr uint32_t kUdpHeaderBytes = 28;
  // A total below this is reported as 0.
  static constexpr uint64_t kMinTotal = 500;

  static CNetTrafficStatistics* Instance();

  void ResetDataSize();
  void AddUploadDataSize(uint32_t length, bool tcp);
  void AddDownloadDataSize(uint32_t length, bool tcp);
  uint64_t GetUploadDataSize();
  uint64_t GetDownloadDataSize();
  // Upload plus download (0 below kMinTotal). With `reset` each size is
  // taken and set to 0 in one atomic step, so an addition made meanwhile
  // is counted in exactly one total.
  uint64_t GetTotalDataSize(bool reset);
  void SetApnType(int32_t type);
  int32_t GetApType() const { return apnType_; }
  // The room logic's name for SetApnType.
  void SetNetType(int32_t type) { SetApnType(type); }

 private:
  CNetTrafficStatistics() = default;
  ~CNetTrafficStatistics() = delete;

  std::atomic<uint64_t> upSize_{0};
  std::atomic<uint64_t> downSize_{0};
  std::atomic<int32_t> apnType_{0};
};
