// UdpSocket: an asynchronous UDP socket.
//
// Bound to a local port, it receives datagrams continuously once told to
// begin (until paused) and sends datagrams to a host and port with a tag
// and a send time-out. Its delegate is called on the main loop, or on the
// work queue given at creation. Any thread may use it; detaching the
// delegate (setDelegate with nothing) stops every further call.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/WorkQueue.h"

namespace plat::net {

class UdpSocket;
struct UdpEndpoint;

extern const char* const kSocketSendTimedOutText;  // "Send operation timed out"

class UdpSocketDelegate {
 public:
  virtual ~UdpSocketDelegate() = default;
  virtual void udpSocketDidSendDataWithTag(UdpSocket& sock, long tag) { (void)sock, (void)tag; }
  virtual void udpSocketDidNotSendDataWithTag(UdpSocket& sock, long tag,
                                              const std::string& error) {
    (void)sock, (void)tag, (void)error;
  }
  virtual void udpSocketDidReceiveData(UdpSocket& sock, const std::vector<uint8_t>& data,
                                       const std::string& fromHost, uint16_t fromPort) {
    (void)sock, (void)data, (void)fromHost, (void)fromPort;
  }
  // `error` is empty when this side closed the socket.
  virtual void udpSocketDidClose(UdpSocket& sock, const std::optional<std::string>& error) {
    (void)sock, (void)error;
  }
};

class UdpSocket : public std::enable_shared_from_this<UdpSocket> {
 public:
  // `delegateQueue` null: the main loop. The queue must outlive the socket.
  static std::shared_ptr<UdpSocket> create(std::weak_ptr<UdpSocketDelegate> delegate,
                                           WorkQueue* delegateQueue = nullptr);
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  void setDelegate(std::weak_ptr<UdpSocketDelegate> delegate);

  // Binds to `port` on every local address (0: any free port). False with
  // `error` when the port is taken or the socket is closed.
  bool bindToPort(uint16_t port, std::string* error);
  uint16_t localPort() const;
  bool beginReceiving(std::string* error);
  void pauseReceiving();
  // `host` is a numeric address or a name; a negative time-out waits for ever.
  void sendData(std::vector<uint8_t> data, const std::string& host, uint16_t port, double timeout,
                long tag);
  void close();
  bool isClosed() const;

 private:
  UdpSocket() = default;
  friend struct UdpEndpoint;
  template <class F>
  void dispatch(F fn);
  void sendFinished(uint64_t id, std::optional<std::string> error);

  mutable std::mutex mutex_;
  std::weak_ptr<UdpSocketDelegate> delegate_;
  WorkQueue* queue_ = nullptr;
  std::shared_ptr<UdpEndpoint> endpoint_;
  uint16_t localPort_ = 0;
  bool closed_ = false;
  uint64_t nextSend_ = 1;
  std::map<uint64_t, long> pendingSends_;  // send id -> tag
};

}  // namespace plat::net
