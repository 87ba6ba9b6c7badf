// DRXTcpConnection: one TCP connection of the transport to an SSO access
// point, on the platform's asynchronous TCP socket, living on "drxthread".
//
// It connects with a time-out, reads length-framed records (a 4-byte
// big-endian length that counts itself, 4 to 2048000), writes frames in
// order, and, once connected, writes a "Heartbeat.Alive" ping at its ping
// interval; a ping whose answer does not arrive within the block-check
// time-out breaks the connection. Errors of a connected connection are its
// error states:
//   12 reset by the peer (ECONNRESET)
//   13 another stream error (ETIMEDOUT, EHOSTUNREACH, ENETUNREACH,
//      ENETDOWN, ECONNABORTED, EPIPE)
//   14 the peer ended the stream
//   15 any other read error
//   16 a write error
//   17 a record length outside 4 to 2048000
//   18 no answer to a ping within the block-check time-out
// Owned by the TCP engine or a checker, which it tells through Listener.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "imkit/DrxSDK/source/base/CDRXTimer.h"
#include "imkit/DrxSDK/source/net/DRXFrameReader.h"
#include "platform/net/TcpSocket.h"

inline constexpr int32_t kTcpErrReset = 12;
inline constexpr int32_t kTcpErrStream = 13;
inline constexpr int32_t kTcpErrStreamEnd = 14;
inline constexpr int32_t kTcpErrRead = 15;
inline constexpr int32_t kTcpErrWrite = 16;
inline constexpr int32_t kTcpErrFrameLength = 17;
inline constexpr int32_t kTcpErrPingBlocked = 18;

inline constexpr uint32_t kTcpMinFrameLength = 4;
inline constexpr uint32_t kTcpMaxFrameLength = 2048000;

// The error state of a connected connection that the socket ended with the
// libuv error `uvCode` (a negative Linux errno value, or UV_EOF).
int32_t DRXTcpErrorStateOf(int uvCode, bool onWrite);

class DRXTcpConnection : public plat::net::TcpSocketDelegate,
                         public std::enable_shared_from_this<DRXTcpConnection> {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void onTcpConnected(DRXTcpConnection& conn) = 0;
    // The connect failed or timed out; `error` is the socket's text.
    virtual void onTcpConnectFailed(DRXTcpConnection& conn, const std::string& error) = 0;
    virtual void onTcpError(DRXTcpConnection& conn, int32_t state) = 0;
    // One whole record, its length included.
    virtual void onTcpFrame(DRXTcpConnection& conn, const std::string& frame) = 0;
    virtual void onTcpWritten(DRXTcpConnection& conn, long tag) { (void)conn, (void)tag; }
    virtual void onTcpPingAnswer(DRXTcpConnection& conn, const std::string& frame) {
      (void)conn, (void)frame;
    }
  };

  // Builds the next ping frame and tells its sequence number.
  using PingBuilder = std::function<std::string(int32_t* seq)>;

  static std::shared_ptr<DRXTcpConnection> create(int32_t connId, Listener* listener);
  ~DRXTcpConnection() override;

  int32_t connId() const { return connId_; }
  const std::string& ip() const { return ip_; }
  int32_t port() const { return port_; }
  uint8_t protocol() const { return protocol_; }
  void setProtocol(uint8_t v) { protocol_ = v; }
  bool isConnected() const { return connected_; }
  // A ping is written and its answer has not come yet.
  bool isPingPending() const { return pingSeq_ != 0; }
  // Milliseconds from connect() to the end of the connect.
  int64_t connectCostMs() const { return connectCostMs_; }

  // Pings every `interval` seconds once connected; an answer must come
  // within `blockTimeout` seconds.
  void setPing(PingBuilder builder, double interval, double blockTimeout);

  bool connect(const std::string& ip, int32_t port, double timeoutSeconds);
  void write(std::string frame, long tag);
  // Drops the socket and the timers; the listener hears nothing more.
  void close();

  // The tag of the connection's own ping writes.
  static constexpr long kPingTag = -1;

 private:
  DRXTcpConnection(int32_t connId, Listener* listener);
  void socketDidConnectToHost(plat::net::TcpSocket& sock, const std::string& host,
                              uint16_t port) override;
  void socketDidWriteDataWithTag(plat::net::TcpSocket& sock, long tag) override;
  void socketDidReadData(plat::net::TcpSocket& sock, const std::vector<uint8_t>& data,
                         long tag) override;
  void socketDidDisconnect(plat::net::TcpSocket& sock,
                           const std::optional<std::string>& error) override;
  void fail(int32_t state);
  void onConnectTimeout();
  void onPingTimer();
  void onPingBlocked();
  static void ConnectTimeoutThunk(void* self);
  static void PingThunk(void* self);
  static void PingBlockedThunk(void* self);

  const int32_t connId_;
  Listener* listener_;
  std::shared_ptr<plat::net::TcpSocket> socket_;
  std::string ip_;
  int32_t port_ = 0;
  uint8_t protocol_ = 0;
  bool connecting_ = false;
  bool connected_ = false;
  bool closed_ = false;
  int64_t startMs_ = 0;
  int64_t connectCostMs_ = 0;
  DRXFrameReader reader_;

  CDRXTimer connectTimer_;
  TTimerCallBack connectCallback_;
  PingBuilder pingBuilder_;
  double pingInterval_ = 0;
  double pingBlockTimeout_ = 0;
  int32_t pingSeq_ = 0;
  CDRXTimer pingTimer_;
  TTimerCallBack pingCallback_;
  CDRXTimer pingBlockTimer_;
  TTimerCallBack pingBlockCallback_;
};
