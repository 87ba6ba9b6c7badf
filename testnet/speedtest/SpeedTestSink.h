// SpeedTestSink: the speed-test server of the local test network. A TCP
// listener on 127.0.0.1 that accepts any number of connections and counts
// the bytes it receives; it sends nothing back. With a reply set it is also
// the developer screens' test host: it keeps what it receives and answers
// every chunk with the reply. Used by the tests and the host's local server
// set.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "testnet/speedtest/SpeedTestPeer.h"

namespace testnet {

class SpeedTestSink final : public SpeedTestPeer {
 public:
  SpeedTestSink() = default;
  ~SpeedTestSink();

  // Listens on `bindAddress`:`port` (0: an ephemeral port).
  bool start(uint16_t port, std::string* error, const std::string& bindAddress = "127.0.0.1");
  void stop() { stopPeer(); }

  uint64_t bytesReceived() const { return bytes_.load(); }
  uint64_t connectionsAccepted() const { return connections_.load(); }
  // Connections the peer has closed.
  uint64_t connectionsClosed() const { return closed_.load(); }
  void resetCounters();

  // Every chunk received from then on is answered with `reply` (empty: no
  // answer, the default).
  void setReply(const std::string& reply);
  // What the connections sent, in order of arrival, while a reply is set.
  std::string received() const;

 private:
  void run() override;
  mutable std::mutex mutex_;
  std::string reply_;
  std::string received_;
  std::atomic<uint64_t> bytes_{0};
  std::atomic<uint64_t> connections_{0};
  std::atomic<uint64_t> closed_{0};
};

}  // namespace testnet
