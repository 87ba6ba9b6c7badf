// SpeedTestSink: the speed-test server of the local test network. A TCP
// listener on 127.0.0.1 that accepts any number of connections and counts
// the bytes it receives; it sends nothing back. Used by the tests and the
// host's local server set.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace testnet {

class SpeedTestSink {
 public:
  SpeedTestSink() = default;
  ~SpeedTestSink();
  SpeedTestSink(const SpeedTestSink&) = delete;
  SpeedTestSink& operator=(const SpeedTestSink&) = delete;

  // Listens on `bindAddress`:`port` (0: an ephemeral port).
  bool start(uint16_t port, std::string* error, const std::string& bindAddress = "127.0.0.1");
  void stop();
  bool isRunning() const { return listenFd_ >= 0; }
  uint16_t port() const { return port_; }

  uint64_t bytesReceived() const { return bytes_.load(); }
  uint64_t connectionsAccepted() const { return connections_.load(); }
  // Connections the peer has closed.
  uint64_t connectionsClosed() const { return closed_.load(); }
  void resetCounters();

 private:
  void run();
  int listenFd_ = -1;
  int wakeFd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<uint64_t> bytes_{0};
  std::atomic<uint64_t> connections_{0};
  std::atomic<uint64_t> closed_{0};
};

}  // namespace testnet
