// TcpConnection: one TCP connection of the transfer engine to one big-data
// server. The connection manager creates, connects, feeds and closes it; it
// writes one request frame at a time, reads the byte stream, has its codec
// cut it into answers and hands them to the request worker, and keeps the
// small state the manager polls. All I/O runs on the engine's libuv loop,
// on the worker thread; no lock. Once `disconnect` has closed the socket
// the connection deletes itself.
//
// Process-wide values live here too: the count of consecutive failed
// connects (from the eighth on, each failure holds the worker for 2 s on
// the platform clock) and the data-request time-out.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <uv.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imkit/bdh/layerConnection/ConnState.h"

namespace openbdh {

class BdhRequest;
class ConnMgr;
class TcpCodec;

// Consecutive failed connects after which each further one holds the
// worker, and for how long.
inline constexpr int32_t kConnectFailuresBeforeBackoff = 7;
inline constexpr int64_t kConnectBackoffMs = 2000;
// The prefix before the IPv4 address on an IPv6-only network.
inline constexpr const char* kNat64Prefix = "64:ff9b::";

// Codes of doConnect and disconnect.
inline constexpr int32_t kConnErrSocketInit = -1;
inline constexpr int32_t kConnErrConnectStart = -2;
inline constexpr int32_t kConnErrNoSocket = -1;
inline constexpr int32_t kConnErrNoRequest = -1;

class TcpConnection {
 public:
  TcpConnection(ConnMgr* manager, const sockaddr_in& server, uint32_t id);
  virtual ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // The id when a connect was started; -1 when the socket cannot be
  // initialised (state unchanged), -2 when the connect cannot start
  // (broken).
  virtual int32_t doConnect();
  // Stops reading and closes the socket; the connection deletes itself
  // once it is closed. 0, the error of stopping the read, or -1 when the
  // socket was never initialised (nothing deleted).
  virtual int32_t disconnect();
  // Encodes and writes the request's frame; 0 (also when it does not
  // encode: nothing is written then), -1 without a request.
  int32_t sendRequest(BdhRequest* request);
  // Bytes read: decoded, the answers handed to the request worker; 0, or
  // -1 when the stream is broken (state 5, answers dropped).
  int32_t onRecv(const uint8_t* bytes, size_t length);

  uint32_t getId() const { return id_; }
  int32_t getState() const { return state_; }
  void setState(int32_t state) { state_ = state; }
  // Last activity := the loop clock.
  void touch();

  int32_t heartbeatRun() const { return heartbeat_run_; }
  int32_t connectFailures() const { return connect_failures_; }
  int64_t sentCount() const { return sent_count_; }
  void resetSentCount() { sent_count_ = 0; }
  uint64_t lastActivity() const { return last_activity_; }
  const sockaddr_in& serverAddress() const { return server_; }
  TcpCodec& codec() { return *codec_; }

  // For the manager's destruction: a socket still open on the loop is
  // closed there and the connection deletes itself when it is (true);
  // false when the caller deletes it (no socket, or already closed).
  bool closeOnLoop();

  // The address a connect goes to on a network of `ipStack` type: the
  // server's, or on an IPv6-only network (2) the server behind the NAT64
  // prefix, whose text `text` then holds.
  static void dialAddress(const sockaddr_in& server, int32_t ipStack, sockaddr_storage* address,
                          std::string* text);

  // A connect that did not start counts as a failed one.
  static void connectBackoff();
  static int32_t failedConnectCount();
  static void resetFailedConnectsForTesting();

  // The data-request time-out in ms, shared by every connection; eight
  // round trips, kept between 15000 and 90000 ms.
  static uint32_t dataTimeoutValue();
  static void updateDataTimeout(uint32_t roundTripMs);
  static uint32_t detectTimeout() { return kDetectTimeoutMs; }
  // The stored time-out itself (30000 until first updated).
  static std::atomic<uint32_t>& dataTimeoutHolder();

 protected:
  // Starts writing `frame` (taken over until the write ends); 0 or the
  // libuv error. `write_cb` reports the write by `seq`.
  virtual int startWrite(uint32_t seq, const std::string& command, std::vector<uint8_t> frame);
  ConnMgr* manager() const { return manager_; }

 private:
  struct WriteRequest;

  static void conn_cb(uv_connect_t* request, int status);
  static void alloc_cb(uv_handle_t* handle, size_t suggested, uv_buf_t* buffer);
  static void read_cb(uv_stream_t* stream, ssize_t count, const uv_buf_t* buffer);
  static void write_cb(uv_write_t* request, int status);
  static void close_cb(uv_handle_t* handle);
  void onConnected(int status);
  // Closes a socket whose connect failed; its memory goes when it is closed.
  void retireSocket();
  // One more failed connect in the process; holds the worker from the
  // eighth in a row on.
  static void noteFailedConnect();

  uint32_t id_ = 0;
  ConnMgr* manager_ = nullptr;
  // Heap-held: a socket whose connect failed cannot connect again, so a
  // reconnect closes it and starts a new one.
  uv_tcp_t* socket_ = nullptr;
  bool closing_ = false;
  uv_connect_t connect_request_{};
  int32_t heartbeat_run_ = 0;
  int32_t connect_failures_ = 0;
  int64_t sent_count_ = 0;
  uint64_t last_activity_ = 0;
  sockaddr_in server_{};
  std::unique_ptr<TcpCodec> codec_;
  int32_t state_ = 0;
};

}  // namespace openbdh
