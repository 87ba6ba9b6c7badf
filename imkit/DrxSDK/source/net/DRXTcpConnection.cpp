#include "imkit/DrxSDK/source/net/DRXTcpConnection.h"

#include <uv.h>

#include <chrono>

#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/DrxRunloop.h"
#include "imkit/DrxSDK/source/net/SsoHeartbeat.h"
#include "platform/Clock.h"

namespace {

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             plat::Clock::current().monotonicNow())
      .count();
}

}  // namespace

int32_t DRXTcpErrorStateOf(int uvCode, bool onWrite) {
  if (onWrite) return kTcpErrWrite;
  switch (uvCode) {
    case UV_EOF:
      return kTcpErrStreamEnd;
    case UV_ECONNRESET:
      return kTcpErrReset;
    case UV_ETIMEDOUT:
    case UV_EHOSTUNREACH:
    case UV_ENETUNREACH:
    case UV_ENETDOWN:
    case UV_ECONNABORTED:
    case UV_EPIPE:
      return kTcpErrStream;
    default:
      return kTcpErrRead;
  }
}

std::shared_ptr<DRXTcpConnection> DRXTcpConnection::create(int32_t connId, Listener* listener) {
  return std::shared_ptr<DRXTcpConnection>(new DRXTcpConnection(connId, listener));
}

DRXTcpConnection::DRXTcpConnection(int32_t connId, Listener* listener)
    : connId_(connId), listener_(listener) {
  connectCallback_ = {&DRXTcpConnection::ConnectTimeoutThunk, this};
  pingCallback_ = {&DRXTcpConnection::PingThunk, this};
  pingBlockCallback_ = {&DRXTcpConnection::PingBlockedThunk, this};
}

DRXTcpConnection::~DRXTcpConnection() { close(); }

void DRXTcpConnection::setPing(PingBuilder builder, double interval, double blockTimeout) {
  pingBuilder_ = std::move(builder);
  pingInterval_ = interval;
  pingBlockTimeout_ = blockTimeout;
}

bool DRXTcpConnection::connect(const std::string& ip, int32_t port, double timeoutSeconds) {
  ip_ = ip;
  port_ = port;
  std::weak_ptr<DRXTcpConnection> weak = weak_from_this();
  socket_ = plat::net::TcpSocket::create(weak, [](std::function<void()> fn) {
    DrxRunloop::instance().thread()->perform(std::move(fn), false);
  });
  std::string error;
  startMs_ = nowMs();
  if (port <= 0 || port > 0xffff ||
      !socket_->connectToHost(ip, static_cast<uint16_t>(port), &error)) {
    DRX_LOG(1, "@NC", "(%d)connect %s:%d refused: %s", connId_, ip.c_str(), port, error.c_str());
    socket_.reset();
    return false;
  }
  connecting_ = true;
  connectTimer_.Start(false, &connectCallback_, timeoutSeconds);
  return true;
}

void DRXTcpConnection::write(std::string frame, long tag) {
  if (!connected_ || !socket_) return;
  socket_->writeData(std::vector<uint8_t>(frame.begin(), frame.end()), -1, tag);
}

void DRXTcpConnection::close() {
  closed_ = true;
  connecting_ = false;
  connected_ = false;
  connectTimer_.Stop();
  pingTimer_.Stop();
  pingBlockTimer_.Stop();
  if (auto socket = std::move(socket_)) {
    socket->setDelegate({});
    socket->disconnect();
  }
}

void DRXTcpConnection::socketDidConnectToHost(plat::net::TcpSocket& sock, const std::string&,
                                              uint16_t) {
  if (closed_ || &sock != socket_.get()) return;
  connectTimer_.Stop();
  connecting_ = false;
  connected_ = true;
  connectCostMs_ = nowMs() - startMs_;
  sock.readDataWithTimeout(-1, 0);
  if (pingBuilder_ && pingInterval_ > 0) pingTimer_.Start(true, &pingCallback_, pingInterval_);
  listener_->onTcpConnected(*this);
}

void DRXTcpConnection::socketDidWriteDataWithTag(plat::net::TcpSocket& sock, long tag) {
  if (closed_ || &sock != socket_.get() || tag == kPingTag) return;
  listener_->onTcpWritten(*this, tag);
}

void DRXTcpConnection::socketDidReadData(plat::net::TcpSocket& sock,
                                         const std::vector<uint8_t>& data, long) {
  if (closed_ || &sock != socket_.get()) return;
  std::shared_ptr<DRXTcpConnection> keep = shared_from_this();
  std::vector<std::string> frames;
  if (!reader_.Append(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                      &frames)) {
    DRX_LOG(1, "@NC", "(%d)invalid packet length:%u", connId_, reader_.badLength());
  }
  const bool broken = reader_.badLength() != 0;
  for (const std::string& frame : frames) {
    if (closed_) return;
    CResponseContent content;
    if (pingSeq_ != 0 && ParsePlainResponse(frame, &content) && content.seq() == pingSeq_ &&
        content.cmd() == kHeartbeatCommand) {
      pingSeq_ = 0;
      pingBlockTimer_.Stop();
      listener_->onTcpPingAnswer(*this, frame);
    } else {
      listener_->onTcpFrame(*this, frame);
    }
  }
  if (closed_) return;
  if (broken) {
    fail(kTcpErrFrameLength);
    return;
  }
  if (!closed_ && socket_) socket_->readDataWithTimeout(-1, 0);
}

void DRXTcpConnection::socketDidDisconnect(plat::net::TcpSocket& sock,
                                           const std::optional<std::string>& error) {
  if (closed_ || &sock != socket_.get()) return;
  std::shared_ptr<DRXTcpConnection> keep = shared_from_this();
  if (connecting_) {
    connectTimer_.Stop();
    connecting_ = false;
    connectCostMs_ = nowMs() - startMs_;
    socket_.reset();
    closed_ = true;
    listener_->onTcpConnectFailed(*this, error.value_or(""));
    return;
  }
  fail(DRXTcpErrorStateOf(sock.lastErrorCode(), sock.lastErrorOnWrite()));
}

void DRXTcpConnection::fail(int32_t state) {
  DRX_LOG(1, "@NC", "(%d)tcp connection error:%d, %s:%d", connId_, state, ip_.c_str(), port_);
  close();
  listener_->onTcpError(*this, state);
}

void DRXTcpConnection::onConnectTimeout() {
  if (!connecting_) return;
  DRX_LOG(1, "@NC", "(%d)connect timeout, %s:%d", connId_, ip_.c_str(), port_);
  connectCostMs_ = nowMs() - startMs_;
  close();
  listener_->onTcpConnectFailed(*this, "connect timeout");
}

void DRXTcpConnection::onPingTimer() {
  if (!connected_ || pingSeq_ != 0 || !pingBuilder_) return;
  int32_t seq = 0;
  std::string frame = pingBuilder_(&seq);
  if (frame.empty()) return;
  pingSeq_ = seq;
  pingBlockTimer_.Start(false, &pingBlockCallback_, pingBlockTimeout_);
  write(std::move(frame), kPingTag);
}

void DRXTcpConnection::onPingBlocked() {
  if (!connected_ || pingSeq_ == 0) return;
  DRX_LOG(1, "@NC", "(%d)ping no answer, seq:%d", connId_, pingSeq_);
  fail(kTcpErrPingBlocked);
}

void DRXTcpConnection::ConnectTimeoutThunk(void* self) {
  static_cast<DRXTcpConnection*>(self)->onConnectTimeout();
}
void DRXTcpConnection::PingThunk(void* self) { static_cast<DRXTcpConnection*>(self)->onPingTimer(); }
void DRXTcpConnection::PingBlockedThunk(void* self) {
  static_cast<DRXTcpConnection*>(self)->onPingBlocked();
}
