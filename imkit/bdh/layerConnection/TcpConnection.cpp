/*
 * Runs a connection as a chain of libuv callbacks around state_. doConnect makes the socket and
 * starts the connect, onConnected starts reading, read_cb passes the bytes through onRecv to the
 * codec and the request worker, and sendRequest starts writes whose end write_cb reports by
 * sequence number. A failed read, decode or write sets state_ to broken and closes nothing itself;
 * the socket stays until disconnect or closeOnLoop is called. Both set closing_, after which late
 * connect and write callbacks return early, and close_cb finally deletes the object.
 */
#include "imkit/bdh/layerConnection/TcpConnection.h"

#include <arpa/inet.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstring>
#include <mutex>

#include "imkit/bdh/codec/TcpCodec.h"
#include "imkit/bdh/config/ServerConf.h"
#include "imkit/bdh/layerConnection/ConnMgr.h"
#include "imkit/bdh/layerConnection/IpStackDetector.h"
#include "imkit/bdh/layerRequest/BdhRequest.h"
#include "imkit/bdh/layerRequest/BdhResponse.h"
#include "imkit/bdh/layerRequest/RequestWorker.h"
#include "imkit/bdh/utils/BdhLog.h"
#include "imkit/bdh/utils/UVLoop.h"
#include "platform/Clock.h"

namespace openbdh {

namespace {

constexpr const char* kTcpConnectionSource =
    "projects/imcore/third_party/bdh/layerConnection/tcpConnection";

constexpr uint32_t kDataTimeoutFloorMs = 15000;
constexpr uint32_t kDataTimeoutCeilingMs = 90000;
constexpr uint32_t kDataTimeoutFactor = 8;

// Touched on the worker threads only; atomic because two managers run two
// worker threads.
std::atomic<int32_t>& failedConnects() {
  static std::atomic<int32_t> count{0};
  return count;
}

// Held on the heap and not deleted, so that a worker still waiting in it while the process exits
// does not lose it.
plat::ClockCondition& backoffCondition() {
  static plat::ClockCondition* condition = new plat::ClockCondition();
  return *condition;
}

// A frame written to a server that has gone would raise SIGPIPE and end
// the process: the write is to fail with EPIPE instead, as a phone's
// sockets do.
void ignoreBrokenPipes() {
  // The signal's handling belongs to the whole process, so setting it once covers every
  // connection.
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

}  // namespace

// One write in flight. startWrite creates it and libuv's callback hands it back through
// request.data; write_cb, or startWrite when the write does not start, deletes it.
struct TcpConnection::WriteRequest {
  uv_write_t request{};
  uint32_t seq = 0;
  std::string command;
  // The frame lives with its write: a request dropped meanwhile (its
  // transaction cancelled) cannot take the bytes away from under libuv.
  std::vector<uint8_t> frame;
  TcpConnection* connection = nullptr;
};

TcpConnection::TcpConnection(ConnMgr* manager, const sockaddr_in& server, uint32_t id)
    : id_(id),
      manager_(manager),
      server_(server),
      codec_(std::make_unique<TcpCodec>(this, manager != nullptr ? manager->sessionKeys() : nullptr,
                                        manager != nullptr ? manager->serverConf() : nullptr)),
      state_(kConnStateNew) {}

TcpConnection::~TcpConnection() {
  // Only a socket that libuv has closed already is left here.
  delete socket_;
}

// Detaches a used socket from the connection so that doConnect can start a fresh one. The handle
// may be freed only in its close callback, which libuv runs later from the loop, so the callback
// frees the handle alone and does not look at the connection.
void TcpConnection::retireSocket() {
  if (socket_ == nullptr) return;
  auto* handle = reinterpret_cast<uv_handle_t*>(socket_);
  handle->data = nullptr;
  if (!uv_is_closing(handle)) {
    uv_close(handle, [](uv_handle_t* closed) { delete reinterpret_cast<uv_tcp_t*>(closed); });
  }
  socket_ = nullptr;
}

void TcpConnection::dialAddress(const sockaddr_in& server, int32_t ipStack,
                                sockaddr_storage* address, std::string* text) {
  std::memset(address, 0, sizeof *address);
  if (ipStack != kIpStackIPv6) {
    std::memcpy(address, &server, sizeof server);
    return;
  }
  char dotted[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &server.sin_addr, dotted, sizeof dotted);
  const std::string synthesised = std::string(kNat64Prefix) + dotted;
  auto* six = reinterpret_cast<sockaddr_in6*>(address);
  six->sin6_family = AF_INET6;
  six->sin6_port = server.sin_port;
  inet_pton(AF_INET6, synthesised.c_str(), &six->sin6_addr);
  if (text != nullptr) *text = synthesised;
}

int32_t TcpConnection::doConnect() {
  UVLoop* loop = manager_ != nullptr ? manager_->uvLoop() : nullptr;
  ignoreBrokenPipes();
  // A reconnect after a failure needs a new handle. A first connect has no socket yet and goes
  // straight to the initialisation below.
  if (socket_ != nullptr && connect_failures_ > 0) retireSocket();
  if (socket_ == nullptr) {
    auto* fresh = new uv_tcp_t();
    // Without a manager or a running loop object the initialisation counts as failed and the
    // method returns here, which is why manager_ is used unchecked further down.
    const int rc = loop != nullptr && loop->loop() != nullptr ? uv_tcp_init(loop->loop(), fresh)
                                                              : UV_EINVAL;
    if (rc != 0) {
      delete fresh;
      BDH_LOGE(kTcpConnectionSource, "doConnect", "uv_tcp_init error:%d\n", rc);
      return kConnErrSocketInit;
    }
    socket_ = fresh;
    socket_->data = this;
  }
  state_ = kConnStateConnecting;

  sockaddr_storage address{};
  std::string text;
  // The network type is asked for at each connect, not stored, so a reconnect follows a change of
  // network. The detection runs synchronously and may resolve a host name, which holds the loop
  // for that time.
  dialAddress(server_, manager_->ipStack().detect(), &address, &text);
  if (!text.empty()) {
    BDH_LOG(::imcore::kLogWarning, kTcpConnectionSource, "doConnect", "connect to ipv6:%s\n",
            text.c_str());
  }
  connect_request_.data = this;
  // libuv keeps a pointer to the connect request until conn_cb has run, so the request is a member
  // and not a local variable.
  const int rc = uv_tcp_connect(&connect_request_, socket_,
                                reinterpret_cast<const sockaddr*>(&address), conn_cb);
  if (rc != 0) {
    // libuv's codes are the system's error numbers, negated.
    const int error = -rc;
    BDH_LOGE(kTcpConnectionSource, "doConnect",
             "conn:%u connect to server return %d| errno: %d(%s)\n", id_, rc, error,
             std::strerror(error));
    state_ = kConnStateBroken;
    return kConnErrConnectStart;
  }
  return static_cast<int32_t>(id_);
}

void TcpConnection::conn_cb(uv_connect_t* request, int status) {
  static_cast<TcpConnection*>(request->data)->onConnected(status);
}

void TcpConnection::onConnected(int status) {
  // A connect cancelled by the close is no failure of the server's.
  if (closing_ || status == UV_ECANCELED) return;
  if (status < 0) {
    BDH_LOGE(kTcpConnectionSource, "conn_cb", "connect to server error:%d(%s)\n", status,
             uv_strerror(status));
    // The first failure leaves a state that allows another attempt, the second in a row marks the
    // connection broken. The rotation does not touch server_, so a reconnect of this object goes
    // to the same server again.
    ++connect_failures_;
    if (connect_failures_ == 1) {
      // New connections try the next server.
      if (ServerConf* servers = manager_->serverConf()) servers->rotate();
      state_ = kConnStateConnectFailed;
    } else {
      state_ = kConnStateBroken;
    }
    // This call may hold the thread for the whole backoff, so the loop is notified only after the
    // wait; state_ already shows the failure by then.
    noteFailedConnect();
    if (UVLoop* loop = manager_->uvLoop()) loop->notifyUVChange();
    return;
  }
  state_ = kConnStateReady;
  connect_failures_ = 0;
  // One success ends the run of failures for the whole process, not just for this connection.
  failedConnects().store(0);
  touch();
  // Every frame is written whole as soon as it is encoded; holding a
  // frame back until the previous one is acknowledged only stalls the
  // window of requests in flight.
  uv_tcp_nodelay(socket_, 1);
  const int rc = uv_read_start(reinterpret_cast<uv_stream_t*>(socket_), alloc_cb, read_cb);
  if (rc != 0) {
    BDH_LOGE(kTcpConnectionSource, "conn_cb", "uv_read_start error:%d\n", rc);
    // Ready, it would never answer: broken, it is closed and its requests
    // go out again.
    state_ = kConnStateBroken;
  }
}

void TcpConnection::noteFailedConnect() {
  // The deadline is fixed before the count shows the failure.
  const plat::MonoTime deadline =
      plat::Clock::current().monotonicNow() + plat::millis(kConnectBackoffMs);
  // fetch_add returns the count before the addition. The first seven failures see 0 to 6 and
  // return; the eighth sees 7 and waits, and so does each later one until a success resets the
  // count.
  const int32_t before = failedConnects().fetch_add(1);
  if (before < kConnectFailuresBeforeBackoff) return;
  plat::ClockCondition& condition = backoffCondition();
  std::unique_lock<std::mutex> lock(condition.mutex());
  // No event is waited for: the predicate is constantly false, so the deadline is what ends the
  // wait.
  condition.waitUntil(lock, deadline, [] { return false; });
}

void TcpConnection::connectBackoff() { noteFailedConnect(); }

int32_t TcpConnection::failedConnectCount() { return failedConnects().load(); }

void TcpConnection::resetFailedConnectsForTesting() { failedConnects().store(0); }

// The buffer passes to read_cb, which releases it on each of its paths.
void TcpConnection::alloc_cb(uv_handle_t*, size_t suggested, uv_buf_t* buffer) {
  buffer->base = new char[suggested];
  buffer->len = suggested;
}

void TcpConnection::read_cb(uv_stream_t* stream, ssize_t count, const uv_buf_t* buffer) {
  auto* self = static_cast<TcpConnection*>(stream->data);
  // Negative counts include the end of the stream, so a server that closes normally also makes the
  // connection broken.
  if (count < 0) {
    BDH_LOGE(kTcpConnectionSource, "read_cb", "conn:%u read tcp error:%d(%s)\n", self->id_,
             static_cast<int>(count), uv_strerror(static_cast<int>(count)));
    delete[] buffer->base;
    self->state_ = kConnStateBroken;
    return;
  }
  // A count of zero means that nothing was there to read, not that the stream ended; only the
  // buffer is released.
  if (count > 0) {
    const int32_t rc =
        self->onRecv(reinterpret_cast<const uint8_t*>(buffer->base), static_cast<size_t>(count));
    if (rc != 0) BDH_LOGE(kTcpConnectionSource, "read_cb", "read_cb, recv data error:%d\n", rc);
  }
  delete[] buffer->base;
}

int32_t TcpConnection::onRecv(const uint8_t* bytes, size_t length) {
  const int32_t rc = codec_->decode(bytes, static_cast<uint32_t>(length));
  if (rc < 0) {
    // The codec has dropped the answers decoded before the failure.
    state_ = kConnStateBroken;
    return -1;
  }
  if (!codec_->responses().empty()) {
    if (RequestWorker* worker = manager_ != nullptr ? manager_->requestWorker() : nullptr) {
      worker->addResponses(&codec_->responses());
    }
  }
  // Reached only after a successful decode, so bytes that break the stream do not count as
  // activity.
  touch();
  return 0;
}

// Stamps the request, lets it encode its frame and starts the write. A write that cannot start
// still returns 0, so the caller learns of it from getState and not from the result.
int32_t TcpConnection::sendRequest(BdhRequest* request) {
  if (request == nullptr) return kConnErrNoRequest;
  request->start_tick = manager_ != nullptr ? manager_->now() : 0;
  const uint8_t* frame = nullptr;
  uint32_t frameLength = 0;
  const int32_t rc = request->prepareData(*codec_, &frame, &frameLength);
  // Nothing has been counted yet, so a request that does not encode leaves the heartbeat run and
  // the sent count as they were.
  if (rc != 0 || frame == nullptr || frameLength == 0) return 0;
  // Counts heartbeats in a row: three of them give 3, and the next request of another kind sets it
  // back to 0.
  if (request->kind == kReqKindHeartBeat) {
    ++heartbeat_run_;
  } else {
    heartbeat_run_ = 0;
  }
  ++sent_count_;
  std::vector<uint8_t> bytes;
  // The swap moves the bytes out without copying them and leaves the request with an empty frame,
  // so sending it again needs a new encoding.
  bytes.swap(request->frame);
  if (startWrite(request->seq, request->command, std::move(bytes)) != 0) state_ = kConnStateBroken;
  touch();
  return 0;
}

int TcpConnection::startWrite(uint32_t seq, const std::string& command,
                              std::vector<uint8_t> frame) {
  if (socket_ == nullptr) return UV_EBADF;
  auto* write = new WriteRequest();
  write->seq = seq;
  write->command = command;
  write->frame = std::move(frame);
  write->connection = this;
  write->request.data = write;
  uv_buf_t buffer = uv_buf_init(reinterpret_cast<char*>(write->frame.data()),
                                static_cast<unsigned int>(write->frame.size()));
  // libuv copies the buffer descriptor but not the bytes it points to. The local buffer may
  // therefore go out of scope, while the frame has to stay alive in the write request until
  // write_cb.
  const int rc =
      uv_write(&write->request, reinterpret_cast<uv_stream_t*>(socket_), &buffer, 1, write_cb);
  // A write that did not start gets no callback, so it has to be freed here.
  if (rc != 0) delete write;
  return rc;
}

void TcpConnection::write_cb(uv_write_t* request, int status) {
  // Taking ownership first frees the request and its frame on each return below.
  std::unique_ptr<WriteRequest> write(static_cast<WriteRequest*>(request->data));
  TcpConnection* self = write->connection;
  // A write cancelled by our own close: its request went back to waiting.
  if (self->closing_) return;
  if (RequestWorker* worker = self->manager_ != nullptr ? self->manager_->requestWorker() : nullptr) {
    // The request is named by its sequence number and not by a pointer, since it may have been
    // removed while the write was under way.
    worker->updateRequestAfterSend(write->seq);
  }
  BDH_LOG(::imcore::kLogDebug, kTcpConnectionSource, "write_cb", "conn:%u wrote %s seq:%u.\n",
          self->id_, write->command.c_str(), write->seq);
  if (status < 0) {
    BDH_LOGE(kTcpConnectionSource, "write_cb", "libuv conn:%u write error: %d(%s)\n", self->id_,
             status, uv_strerror(status));
    self->state_ = kConnStateBroken;
  }
}

int32_t TcpConnection::disconnect() {
  if (socket_ == nullptr) {
    BDH_LOGE(kTcpConnectionSource, "disconnect", "uv_socket.data is NULL\n");
    return kConnErrNoSocket;
  }
  if (closing_) return 0;
  auto* handle = reinterpret_cast<uv_handle_t*>(socket_);
  const int rc = uv_read_stop(reinterpret_cast<uv_stream_t*>(socket_));
  // Has to be set before libuv delivers the callbacks of cancelled writes and connects. They run
  // before close_cb, so the connection still exists then, and they return on seeing the flag.
  closing_ = true;
  if (!uv_is_closing(handle)) {
    uv_close(handle, close_cb);
  }
  if (rc != 0) {
    BDH_LOGE(kTcpConnectionSource, "disconnect", "stop read for conn %u error:%d\n", id_, rc);
    return rc;
  }
  return 0;
}

// Ends the connection's life: the handle is freed and socket_ cleared first, because the
// destructor deletes socket_ and would otherwise free it twice. No pointer to the connection may
// be used after this.
void TcpConnection::close_cb(uv_handle_t* handle) {
  auto* self = static_cast<TcpConnection*>(handle->data);
  BDH_LOGE(kTcpConnectionSource, "close_cb", "connection %u close_cb, delete it now\n", self->id_);
  delete reinterpret_cast<uv_tcp_t*>(handle);
  self->socket_ = nullptr;
  delete self;
}

// After true the object belongs to the loop, which has to keep running until close_cb has been
// called; the caller must not delete it.
bool TcpConnection::closeOnLoop() {
  if (socket_ == nullptr) return false;
  auto* handle = reinterpret_cast<uv_handle_t*>(socket_);
  if (uv_is_closing(handle)) return false;
  closing_ = true;
  // The manager is going away while the socket closes, so the pointer is dropped before any later
  // callback could follow it.
  manager_ = nullptr;
  uv_close(handle, close_cb);
  return true;
}

void TcpConnection::touch() { last_activity_ = manager_ != nullptr ? manager_->now() : 0; }

std::atomic<uint32_t>& TcpConnection::dataTimeoutHolder() {
  static std::atomic<uint32_t> value{kInitialDataTimeoutMs};
  return value;
}

uint32_t TcpConnection::dataTimeoutValue() { return dataTimeoutHolder().load(); }

void TcpConnection::updateDataTimeout(uint32_t roundTripMs) {
  // Formed in 32 bits.
  uint32_t value = roundTripMs * kDataTimeoutFactor;
  // A round trip of 1000 ms gives 8000 and is raised to 15000; 5000 ms gives 40000 and stays;
  // 20000 ms gives 160000 and is cut to 90000.
  if (value < kDataTimeoutFloorMs) value = kDataTimeoutFloorMs;
  if (value > kDataTimeoutCeilingMs) value = kDataTimeoutCeilingMs;
  dataTimeoutHolder().store(value);
}

}  // namespace openbdh
