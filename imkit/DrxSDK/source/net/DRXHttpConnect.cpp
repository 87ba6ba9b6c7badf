#include "imkit/DrxSDK/source/net/DRXHttpConnect.h"

#include <uv.h>

#include <algorithm>

#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/DrxRunloop.h"
#include "imkit/DrxSDK/source/net/DrxParams.h"

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr size_t kIllegalTailBytes = 500;
constexpr size_t kDiscardAfterBadLength = 1000;
constexpr int32_t kDefaultHttpPort = 80;

}  // namespace

std::shared_ptr<DRXHttpConnect> DRXHttpConnect::initWithId(int32_t connId) {
  return std::shared_ptr<DRXHttpConnect>(new DRXHttpConnect(connId));
}

DRXHttpConnect::DRXHttpConnect(int32_t connId) : connId_(connId), reader_(connId) {
  connCallback_ = {&DRXHttpConnect::ConnThunk, this};
  readCallback_ = {&DRXHttpConnect::ReadThunk, this};
  idleCallback_ = {&DRXHttpConnect::IdleThunk, this};
}

DRXHttpConnect::~DRXHttpConnect() {
  connTimer_.Stop();
  httpReadTimer_.Stop();
  idleCheckTimer_.Stop();
  if (auto socket = std::move(socket_)) {
    socket->setDelegate({});
    socket->disconnect();
  }
}

void DRXHttpConnect::startPrintHttpLog() { DRXHttpAnswerReader::SetPrintHeadLines(true); }
void DRXHttpConnect::stopPrintHttpLog() { DRXHttpAnswerReader::SetPrintHeadLines(false); }
bool DRXHttpConnect::isPrintingHttpLog() { return DRXHttpAnswerReader::PrintHeadLines(); }

std::string DRXHttpConnect::BuildRequest(const std::string& address, int32_t port,
                                         const std::string& frame) {
  std::string out;
  out.reserve(frame.size() + 256);
  out += "POST / HTTP/1.1";
  out += kCrLf;
  out += "Host: " + address;
  if (port != kDefaultHttpPort) out += ":" + std::to_string(port);
  out += kCrLf;
  out += "User-Agent: IOSDrxClient";
  out += kCrLf;
  out += "Connection: keep-alive";
  out += kCrLf;
  out += "Accept: */*";
  out += kCrLf;
  out += "Content-Type: application/x-www-form-urlencoded";
  out += kCrLf;
  out += "Content-Length: " + std::to_string(frame.size());
  out += kCrLf;
  out += kCrLf;
  out += frame;
  return out;
}

void DRXHttpConnect::setState(int32_t state, const std::string& exParam) {
  state_ = state;
  if (delegate_) delegate_->onHttpConnect(*this, state, exParam.empty() ? nullptr : exParam.c_str());
}

void DRXHttpConnect::connect(const char* address, int32_t port, int32_t timeout, bool isWifi,
                             const char*) {
  address_ = address ? address : "";
  port_ = port;
  setState(kHttpStateConnecting);
  reader_.Reset();
  pending_.clear();
  pendingPos_ = 0;
  connTimer_.Stop();
  connectTimeout_ = DrxConnectTimeout(connId_, timeout, isWifi);
  connTimer_.Start(false, &connCallback_, connectTimeout_);

  std::weak_ptr<DRXHttpConnect> weak = weak_from_this();
  socket_ = plat::net::TcpSocket::create(weak, [](std::function<void()> fn) {
    DrxRunloop::instance().thread()->perform(std::move(fn), false);
  });
  std::string error;
  if (port <= 0 || port > 0xffff ||
      !socket_->connectToHost(address_, static_cast<uint16_t>(port), &error)) {
    DRX_LOG(1, "@NH", "(%d)connect %s:%d refused: %s", connId_, address_.c_str(), port,
            error.c_str());
    socket_.reset();
    // Told on the next pass, so that the pool is not re-entered inside its
    // own call.
    DrxRunloop::instance().thread()->perform(
        [weak] {
          auto self = weak.lock();
          if (self && self->state_ == kHttpStateConnecting && !self->socket_) {
            self->connTimer_.Stop();
            self->setState(kHttpStateConnectError);
          }
        },
        false);
  }
}

bool DRXHttpConnect::setPacketData(const uint8_t* data, int32_t len, int32_t timeout,
                                   const char*, int32_t) {
  if (protoState_ != kProtoIdle || writePacket_ || len < 0 || (len > 0 && !data)) return false;
  writePacket_ = BuildRequest(address_, port_,
                              std::string(reinterpret_cast<const char*>(data), size_t(len)));
  answerTimeout_ = timeout < kMinAnswerTimeout ? kMinAnswerTimeout : timeout;
  protoState_ = kProtoWaiting;
  DRX_LOG(5, kDrxTagHttpConnect, "(%d)proto <- %d, set packet", connId_, protoState_);
  idleCheckTimer_.Stop();
  idleRunning_ = false;
  return true;
}

void DRXHttpConnect::tryWrite() {
  if (state_ != kHttpStateConnected || !socket_ || isWriting_ || !writePacket_) return;
  isWriting_ = true;
  const std::string& bytes = *writePacket_;
  socket_->writeData(std::vector<uint8_t>(bytes.begin(), bytes.end()), -1, 0);
}

void DRXHttpConnect::tryRead() {
  if (isReading_ || state_ != kHttpStateConnected) return;
  std::shared_ptr<DRXHttpConnect> keep = shared_from_this();
  isReading_ = true;
  bool ok = true;
  while (ok && state_ == kHttpStateConnected && pendingPos_ < pending_.size()) {
    std::string frame;
    switch (reader_.Read(pending_, &pendingPos_, &frame)) {
      case DRXHttpAnswerReader::Step::kMore:
        break;
      case DRXHttpAnswerReader::Step::kFrame:
        frameComplete(std::move(frame));
        break;
      case DRXHttpAnswerReader::Step::kIllegalHead:
        headError(reader_.error());
        ok = false;
        break;
      case DRXHttpAnswerReader::Step::kBadLength:
        DRX_LOG(1, "@NH", "(%d)invalid packet length:%u", connId_, reader_.badLength());
        pendingPos_ += std::min(kDiscardAfterBadLength, pending_.size() - pendingPos_);
        setState(kHttpStateFrameLength);
        ok = false;
        break;
      case DRXHttpAnswerReader::Step::kNoMemory:
        pending_.clear();
        pendingPos_ = 0;
        ok = false;
        break;
    }
  }
  if (pendingPos_ >= pending_.size()) {
    pending_.clear();
    pendingPos_ = 0;
  }
  isReading_ = false;
}

void DRXHttpConnect::headError(const char* what) {
  DRX_LOG(1, "@NH", "## Http resp error(%d): %s", connId_, what);
  std::string shown = reader_.headSoFar();
  const size_t more = std::min(kIllegalTailBytes, pending_.size() - pendingPos_);
  shown.append(pending_, pendingPos_, more);
  pendingPos_ += more;
  DRX_LOG(1, "@NH", "## Illegal http response head(%d):%s", connId_, shown.c_str());
  setState(state_ == kHttpStateConnected ? kHttpStateIllegalHead : kHttpStateIllegalHeadOther);
}

void DRXHttpConnect::frameComplete(std::string frame) {
  httpReadTimer_.Stop();
  if (writePacket_ && isWriting_) {
    // The answer came before the socket told that the request went out:
    // the request is out.
    writePacket_.reset();
    isWriting_ = false;
  }
  protoState_ = kProtoIdle;
  DRX_LOG(5, kDrxTagHttpConnect, "(%d)proto <- %d, read over", connId_, protoState_);
  if (idleRunning_) {
    // The idle timer still ran: nobody asked for this answer.
    setState(kHttpStateAnswerWithoutRequest);
    return;
  }
  startIdleTimer();
  if (delegate_) {
    delegate_->onHttpRecv(*this, reinterpret_cast<const uint8_t*>(frame.data()),
                          int32_t(frame.size()));
  }
}

void DRXHttpConnect::startIdleTimer() {
  idleCheckTimer_.Start(false, &idleCallback_, kIdleSeconds);
  idleRunning_ = true;
}

void DRXHttpConnect::disConnect() {
  connTimer_.Stop();
  httpReadTimer_.Stop();
  idleCheckTimer_.Stop();
  idleRunning_ = false;
  if (auto socket = std::move(socket_)) {
    socket->setDelegate({});
    socket->disconnect();
  }
  reader_.Reset();
  pending_.clear();
  pendingPos_ = 0;
  writePacket_.reset();
  isWriting_ = false;
  isReading_ = false;
  address_.clear();
  delegate_ = nullptr;
  state_ = kHttpStateIdle;
  protoState_ = kProtoNone;
  DRX_LOG(5, kDrxTagHttpConnect, "(%d)proto <- %d, disconn", connId_, protoState_);
}

void DRXHttpConnect::socketDidConnectToHost(plat::net::TcpSocket& sock, const std::string&,
                                            uint16_t) {
  if (&sock != socket_.get() || state_ != kHttpStateConnecting) return;
  std::shared_ptr<DRXHttpConnect> keep = shared_from_this();
  connTimer_.Stop();
  protoState_ = kProtoIdle;
  DRX_LOG(5, kDrxTagHttpConnect, "(%d)proto <- %d, conn over", connId_, protoState_);
  startIdleTimer();
  sock.readDataWithTimeout(-1, 0);
  setState(kHttpStateConnected);
  if (state_ == kHttpStateConnected) tryWrite();
}

void DRXHttpConnect::socketDidWriteDataWithTag(plat::net::TcpSocket& sock, long) {
  if (&sock != socket_.get() || !writePacket_) return;
  isWriting_ = false;
  DRX_LOG(5, kDrxTagHttpConnect, "(%d)write packet, success write bytes:%d", connId_,
          int32_t(writePacket_->size()));
  writePacket_.reset();
  httpReadTimer_.Start(false, &readCallback_, answerTimeout_);
}

void DRXHttpConnect::socketDidReadData(plat::net::TcpSocket& sock,
                                       const std::vector<uint8_t>& data, long) {
  if (&sock != socket_.get()) return;
  std::shared_ptr<DRXHttpConnect> keep = shared_from_this();
  pending_.append(reinterpret_cast<const char*>(data.data()), data.size());
  tryRead();
  if (socket_ && state_ == kHttpStateConnected) socket_->readDataWithTimeout(-1, 0);
}

void DRXHttpConnect::socketDidDisconnect(plat::net::TcpSocket& sock,
                                         const std::optional<std::string>&) {
  if (&sock != socket_.get()) return;
  std::shared_ptr<DRXHttpConnect> keep = shared_from_this();
  const int code = sock.lastErrorCode();
  const bool onWrite = sock.lastErrorOnWrite();
  socket_.reset();
  connTimer_.Stop();
  httpReadTimer_.Stop();
  const std::string ex = std::to_string(-code);
  if (state_ == kHttpStateConnecting || state_ == kHttpStateHalfOpen) {
    setState(kHttpStateConnectError, ex);
  } else if (state_ == kHttpStateConnected) {
    setState(onWrite ? kHttpStateWriteError : kHttpStateBroken, ex);
  } else {
    setState(code == UV_ECONNRESET ? kHttpStateReset : kHttpStateStreamError, ex);
  }
}

void DRXHttpConnect::onConnectTimeout() {
  connTimer_.Stop();
  if (state_ != kHttpStateConnecting && state_ != kHttpStateHalfOpen) return;
  setState(kHttpStateConnectTimeout);
}

void DRXHttpConnect::onAnswerTimeout() {
  if (state_ != kHttpStateConnected) return;
  setState(kHttpStateAnswerTimeout);
}

void DRXHttpConnect::onIdleTimeout() {
  idleRunning_ = false;
  if (state_ != kHttpStateConnected) return;
  setState(kHttpStateIdleTimeout);
}

void DRXHttpConnect::ConnThunk(void* self) { static_cast<DRXHttpConnect*>(self)->onConnectTimeout(); }
void DRXHttpConnect::ReadThunk(void* self) { static_cast<DRXHttpConnect*>(self)->onAnswerTimeout(); }
void DRXHttpConnect::IdleThunk(void* self) { static_cast<DRXHttpConnect*>(self)->onIdleTimeout(); }
