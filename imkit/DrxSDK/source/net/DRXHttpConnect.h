// DRXHttpConnect: one keep-alive connection of the HTTP link to an SSO
// server, on the platform's asynchronous TCP socket, living on
// "drxthread". It writes one request at a time ("POST / HTTP/1.1" whose
// body is an SSO frame) and reads its answer through its DRXHttpAnswerReader:
// an HTTP head, checked line by line, then one SSO frame read by its own
// 4-byte length. Between requests
// it stays open; 60 s without a request ends it. The socket goes straight
// to the server: the platform layer has no system proxy settings.
//
// Its states, each told to the delegate as it is entered (the extra text is
// the socket's error code in decimal where there is one):
//   0 idle (created, disconnected)      1 connecting        3 connected
//   4 connect time-out                  5 socket error while connecting
//   9 socket or read error while connected
//   11 illegal answer head while connected (18 in any other state)
//   12 reset by the peer, 13 another socket error, in any other state
//   16 write error                      17 frame length outside 4..2048000
//   19 no complete answer within the answer time-out
//   20 idle for 60 s                    21 an answer came without a request
// Owned by the HTTP pool (DRXHttpEngine).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "imkit/DrxSDK/source/base/CDRXTimer.h"
#include "imkit/DrxSDK/source/net/DRXHttpAnswerReader.h"
#include "platform/net/TcpSocket.h"

class DRXHttpConnect;

// Receiver of a connection's state changes and answers (the pool's adapter).
class DRXHttpStateDelegate {
 public:
  virtual ~DRXHttpStateDelegate() = default;
  virtual void onHttpConnect(DRXHttpConnect& conn, int32_t state, const char* exParam) = 0;
  // One whole SSO frame, its length prefix included.
  virtual void onHttpRecv(DRXHttpConnect& conn, const uint8_t* data, int32_t len) = 0;
};

inline constexpr int32_t kHttpStateIdle = 0;
inline constexpr int32_t kHttpStateConnecting = 1;
inline constexpr int32_t kHttpStateHalfOpen = 2;
inline constexpr int32_t kHttpStateConnected = 3;
inline constexpr int32_t kHttpStateConnectTimeout = 4;
inline constexpr int32_t kHttpStateConnectError = 5;
inline constexpr int32_t kHttpStateBroken = 9;
inline constexpr int32_t kHttpStateIllegalHead = 11;
inline constexpr int32_t kHttpStateReset = 12;
inline constexpr int32_t kHttpStateStreamError = 13;
inline constexpr int32_t kHttpStateReadError = 15;
inline constexpr int32_t kHttpStateWriteError = 16;
inline constexpr int32_t kHttpStateFrameLength = 17;
inline constexpr int32_t kHttpStateIllegalHeadOther = 18;
inline constexpr int32_t kHttpStateAnswerTimeout = 19;
inline constexpr int32_t kHttpStateIdleTimeout = 20;
inline constexpr int32_t kHttpStateAnswerWithoutRequest = 21;

class DRXHttpConnect : public plat::net::TcpSocketDelegate,
                       public std::enable_shared_from_this<DRXHttpConnect> {
 public:
  // Protocol states.
  static constexpr int32_t kProtoNone = 0;
  static constexpr int32_t kProtoIdle = 1;
  static constexpr int32_t kProtoWaiting = 2;

  static constexpr int32_t kMinAnswerTimeout = 20;
  static constexpr double kIdleSeconds = 60;
  static constexpr size_t kMaxHeadLine = DRXHttpAnswerReader::kMaxHeadLine;
  static constexpr uint32_t kMaxFrameLength = DRXHttpAnswerReader::kMaxFrameLength;

  static std::shared_ptr<DRXHttpConnect> initWithId(int32_t connId);
  ~DRXHttpConnect() override;

  // The request bytes of one frame to `address`:`port`.
  static std::string BuildRequest(const std::string& address, int32_t port,
                                  const std::string& frame);

  void connect(const char* address, int32_t port, int32_t timeout, bool isWifi, const char* info);
  // False unless the connection is idle and no request waits.
  bool setPacketData(const uint8_t* data, int32_t len, int32_t timeout, const char* cmd,
                     int32_t seqId);
  void tryWrite();
  void tryRead();
  void disConnect();
  int32_t getProtoState() const { return protoState_; }

  int32_t connId() const { return connId_; }
  int32_t state() const { return state_; }
  void setDelegate(DRXHttpStateDelegate* delegate) { delegate_ = delegate; }
  const std::string& address() const { return address_; }
  int32_t port() const { return port_; }
  // The request is written whole and its answer awaited.
  bool isAwaitingAnswer() const { return protoState_ == kProtoWaiting && !writePacket_; }
  // The answer time-out of the request set last, seconds.
  int32_t answerTimeout() const { return answerTimeout_; }
  // The connect time-out of the last connect, seconds.
  double connectTimeout() const { return connectTimeout_; }

  // Every received head line is logged while this is on.
  static void startPrintHttpLog();
  static void stopPrintHttpLog();
  static bool isPrintingHttpLog();

 private:
  explicit DRXHttpConnect(int32_t connId);

  void socketDidConnectToHost(plat::net::TcpSocket& sock, const std::string& host,
                              uint16_t port) override;
  void socketDidWriteDataWithTag(plat::net::TcpSocket& sock, long tag) override;
  void socketDidReadData(plat::net::TcpSocket& sock, const std::vector<uint8_t>& data,
                         long tag) override;
  void socketDidDisconnect(plat::net::TcpSocket& sock,
                           const std::optional<std::string>& error) override;

  void setState(int32_t state, const std::string& exParam = std::string());
  // Refuses the answer with the head rule it broke.
  void headError(const char* what);
  void frameComplete(std::string frame);
  void startIdleTimer();
  void onConnectTimeout();
  void onAnswerTimeout();
  void onIdleTimeout();
  static void ConnThunk(void* self);
  static void ReadThunk(void* self);
  static void IdleThunk(void* self);

  const int32_t connId_;
  int32_t state_ = kHttpStateIdle;
  DRXHttpStateDelegate* delegate_ = nullptr;
  int32_t protoState_ = kProtoNone;
  std::string address_;
  int32_t port_ = 0;
  std::shared_ptr<plat::net::TcpSocket> socket_;
  bool isWriting_ = false;
  bool isReading_ = false;
  // The request waiting to be written, and its answer time-out.
  std::optional<std::string> writePacket_;
  int32_t answerTimeout_ = 0;
  double connectTimeout_ = 0;

  // Bytes received and not yet taken by a reader.
  std::string pending_;
  size_t pendingPos_ = 0;
  DRXHttpAnswerReader reader_;

  CDRXTimer connTimer_;
  TTimerCallBack connCallback_;
  CDRXTimer httpReadTimer_;
  TTimerCallBack readCallback_;
  CDRXTimer idleCheckTimer_;
  TTimerCallBack idleCallback_;
  bool idleRunning_ = false;
};
