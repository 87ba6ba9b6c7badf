// TcpSocket: an asynchronous TCP client socket.
//
// connectToHost() starts a connection (false with an error when it cannot
// even start); writes and reads are queued with a tag and a time-out and
// complete in order; the delegate hears of the connection, each finished
// write, each read and the disconnection on the main loop. A read takes
// whatever bytes have arrived (at least one). A time-out (measured on
// plat::Clock from the moment the operation is the first of its queue)
// ends the connection with an error. Use from the main thread, or from the
// thread that the socket's event poster delivers to (time-outs are then
// still measured on the main loop, so such users pass negative ones).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/MainLoop.h"

namespace plat::net {

class TcpSocket;
struct TcpConnection;

extern const char* const kSocketReadTimedOutText;   // "Read operation timed out"
extern const char* const kSocketWriteTimedOutText;  // "Write operation timed out"
extern const char* const kSocketClosedByPeerText;   // "Socket closed by remote peer"

class TcpSocketDelegate {
 public:
  virtual ~TcpSocketDelegate() = default;
  virtual void socketDidConnectToHost(TcpSocket& sock, const std::string& host, uint16_t port) {
    (void)sock, (void)host, (void)port;
  }
  virtual void socketDidWriteDataWithTag(TcpSocket& sock, long tag) { (void)sock, (void)tag; }
  virtual void socketDidReadData(TcpSocket& sock, const std::vector<uint8_t>& data, long tag) {
    (void)sock, (void)data, (void)tag;
  }
  // `error` is empty when this side asked for the disconnection.
  virtual void socketDidDisconnect(TcpSocket& sock, const std::optional<std::string>& error) {
    (void)sock, (void)error;
  }
};

class TcpSocket : public std::enable_shared_from_this<TcpSocket> {
 public:
  // Carries one event of the socket to the thread its user lives on.
  using EventPoster = std::function<void(std::function<void()>)>;

  // Events on the main loop.
  static std::shared_ptr<TcpSocket> create(std::weak_ptr<TcpSocketDelegate> delegate);
  // Events through `poster`, in order.
  static std::shared_ptr<TcpSocket> create(std::weak_ptr<TcpSocketDelegate> delegate,
                                           EventPoster poster);
  ~TcpSocket();
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  void setDelegate(std::weak_ptr<TcpSocketDelegate> delegate) { delegate_ = std::move(delegate); }

  // False, with `error` set, when a connection is already made or under way
  // or the host is empty.
  bool connectToHost(const std::string& host, uint16_t port, std::string* error);
  // A negative time-out waits for ever.
  void writeData(std::vector<uint8_t> data, double timeout, long tag);
  void readDataWithTimeout(double timeout, long tag);
  bool isConnected() const { return state_ == State::Connected; }
  bool isDisconnected() const { return state_ == State::Disconnected; }
  // Drops queued reads and writes; the delegate hears socketDidDisconnect
  // without an error.
  void disconnect();

  // The system error (a negative errno value; UV_EOF when the peer closed)
  // that ended the last connection, 0 when none did, and whether it came
  // from a write.
  int lastErrorCode() const { return lastErrorCode_; }
  bool lastErrorOnWrite() const { return lastErrorOnWrite_; }

  const std::string& connectedHost() const { return host_; }
  uint16_t connectedPort() const { return port_; }

 private:
  TcpSocket() = default;
  enum class State { Disconnected, Connecting, Connected };
  struct Write {
    std::vector<uint8_t> data;
    double timeout;
    long tag;
  };
  struct Read {
    double timeout;
    long tag;
  };
  friend struct TcpConnection;
  void onConnected(uint64_t generation);
  void onWritten(uint64_t generation);
  void onData(uint64_t generation, std::vector<uint8_t> data);
  void onClosed(uint64_t generation, std::optional<std::string> error, int code, bool onWrite);
  void closeWithError(std::optional<std::string> error);
  void sendWrite(const Write& write);
  void startWriteTimer();
  void startReadTimer();
  void serveReads();

  std::weak_ptr<TcpSocketDelegate> delegate_;
  EventPoster poster_;
  int lastErrorCode_ = 0;
  bool lastErrorOnWrite_ = false;
  State state_ = State::Disconnected;
  uint64_t generation_ = 0;
  std::shared_ptr<TcpConnection> connection_;
  std::string host_;
  uint16_t port_ = 0;
  std::deque<Write> writes_;  // the first is in flight once connected
  std::deque<Read> reads_;
  std::vector<uint8_t> buffer_;
  TimerId writeTimer_ = 0;
  TimerId readTimer_ = 0;
};

}  // namespace plat::net
