// SpeedTestEcho: an interface machine of the AV service for the network
// speed test, on UDP at 127.0.0.1. Each probe (0x02, a 41-byte head, the
// data length and the data, 0x03) is answered with its head alone: 0x02,
// the head as received, a data length of 0, 0x03. Datagrams too short for
// a head are counted and dropped. Used by the tests and the host's local
// server set.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "testnet/speedtest/SpeedTestPeer.h"

namespace testnet {

// The echo of one probe: 0x02, the probe's head, 00 00 00 00, 0x03; none
// (empty) for a datagram that holds no whole head behind its first byte.
std::string speedTestEchoOf(const std::string& probe);

class SpeedTestEcho final : public SpeedTestPeer {
 public:
  static constexpr size_t kHeadSize = 41;

  SpeedTestEcho() = default;
  ~SpeedTestEcho();

  // Listens on `bindAddress`:`port` (0: an ephemeral port).
  bool start(uint16_t port, std::string* error, const std::string& bindAddress = "127.0.0.1");
  void stop() { stopPeer(); }

  // Off: probes are still recorded but get no echo.
  void setAnswering(bool answering) { answering_.store(answering); }
  // Every probe received (datagrams with a whole head), as received, and
  // their dwSeq, in order of arrival.
  std::vector<std::string> probes() const;
  std::vector<uint32_t> probeTags() const;
  uint64_t datagramsReceived() const { return received_.load(); }
  uint64_t echoesSent() const { return echoed_.load(); }
  void resetCounters();

 private:
  void run() override;
  std::atomic<bool> answering_{true};
  std::atomic<uint64_t> received_{0};
  std::atomic<uint64_t> echoed_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> probes_;
};

}  // namespace testnet
