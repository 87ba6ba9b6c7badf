// SpeedTestPeer: what the speed-test peers share: one socket bound on a
// loopback address (ephemeral or given port), a wake-up descriptor, and the
// thread that serves the socket until stopped. A peer derives from it,
// serves in run() until the wake descriptor is readable, and calls
// stopPeer() in its destructor.
#pragma once

#include <cstdint>
#include <string>
#include <thread>

namespace testnet {

class SpeedTestPeer {
 public:
  SpeedTestPeer(const SpeedTestPeer&) = delete;
  SpeedTestPeer& operator=(const SpeedTestPeer&) = delete;

  bool isRunning() const { return fd_ >= 0; }
  uint16_t port() const { return port_; }

 protected:
  SpeedTestPeer() = default;
  ~SpeedTestPeer() = default;

  // A socket of `type` (SOCK_STREAM listens) on `bindAddress`:`port`, then
  // the serving thread.
  bool startPeer(int type, uint16_t port, std::string* error, const std::string& bindAddress);
  // Wakes the thread, joins it and closes both descriptors.
  void stopPeer();
  virtual void run() = 0;

  int fd_ = -1;
  int wakeFd_ = -1;

 private:
  uint16_t port_ = 0;
  std::thread thread_;
};

}  // namespace testnet
