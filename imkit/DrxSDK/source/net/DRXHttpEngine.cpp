#include "imkit/DrxSDK/source/net/DRXHttpEngine.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/DrxRunloop.h"
#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"
#include "platform/Clock.h"

namespace {
}  // namespace

void DRXHttpConnAdapter::onHttpConnect(DRXHttpConnect& conn, int32_t state, const char*) {
  if (pOwner) pOwner->onHttpConnState(conn, state);
}

void DRXHttpConnAdapter::onHttpRecv(DRXHttpConnect& conn, const uint8_t* data, int32_t len) {
  if (pOwner) pOwner->onHttpRecv(conn, data, len);
}

DRXHttpEngine::DRXHttpEngine(IDRXHttpEngineEvent* owner) : adapter_(this), owner_(owner) {}

DRXHttpEngine::~DRXHttpEngine() {
  adapter_.pOwner = nullptr;
  for (auto& entry : conns_) entry.second.second->disConnect();
}

double DRXHttpEngine::Now() { return double(plat::Clock::current().unixMillis()) / 1000.0; }

int32_t DRXHttpEngine::CostMs(double since) {
  const double ms = std::floor((Now() - since) * 1000.0);
  // A wall clock set far ahead while a request was out gives no cost
  // beyond what the field holds.
  return ms < 0 ? 0 : int32_t(std::min(ms, double(INT32_MAX)));
}

void DRXHttpEngine::ReleaseLater(std::shared_ptr<DRXHttpConnect> conn) {
  DrxRunloop::instance().thread()->perform([conn = std::move(conn)]() mutable { conn.reset(); },
                                           false);
}

void DRXHttpEngine::PrepareConns(const std::string& ip, int32_t port, int32_t timeout) {
  DRX_LOG(1, kDrxTagHttp, "prepare conns,%s:%d:%d,cn:%d", ip.c_str(), port, timeout, int(conns_.size()));
  ip_ = ip;
  port_ = port;
  timeout_ = timeout;
  isFirstConn_ = true;
}

std::shared_ptr<DRXHttpConnect> DRXHttpEngine::PrepareConn() {
  if (ip_.empty()) return nullptr;
  for (auto& entry : conns_) {
    if (entry.second.second->getProtoState() == DRXHttpConnect::kProtoIdle) {
      return entry.second.second;
    }
  }
  if (conns_.size() >= kMaxConns) {
    DRX_LOG(1, kDrxTagHttp, "already max conn num:%d", int(conns_.size()));
    return nullptr;
  }
  const int32_t connId = ++lastConnId_;
  auto conn = DRXHttpConnect::initWithId(connId);
  conn->setDelegate(&adapter_);
  conns_[connId] = {0, conn};
  DRX_LOG(1, kDrxTagHttp, "create conn(%d),%s:%d:%d,cn:%d", connId, ip_.c_str(), port_, timeout_,
          int(conns_.size()));
  conn->connect(ip_.c_str(), port_, timeout_, true, "");
  return nullptr;
}

int32_t DRXHttpEngine::HttpRequest(const CHttpRequestSO& request) {
  std::shared_ptr<DRXHttpConnect> conn = PrepareConn();
  if (!conn) return -1;
  const int32_t tag = ++nextTag_;
  requests_[tag] = Request{request.seq, request.cmd, request.extra, Now()};
  conns_[conn->connId()].first = tag;
  conn->setPacketData(reinterpret_cast<const uint8_t*>(request.body.data()),
                      int32_t(request.body.size()), request.timeout, request.cmd.c_str(),
                      request.seq);
  conn->tryWrite();
  DRX_LOG(5, kDrxTagPacketHttp, "hSend:%s, seqId:%d, connId:%d, tag:%d - %s", request.cmd.c_str(),
          request.seq, conn->connId(), tag, DRXDeviceInfo::GetBundleVersion().c_str());
  return tag;
}

void DRXHttpEngine::onHttpConnState(DRXHttpConnect& conn, int32_t state) {
  if (state == kHttpStateConnected) {
    DRX_LOG(5, "@TT", "(%d)conn ok", conn.connId());
    isFirstConn_ = false;
    if (owner_) owner_->onHttpEngineConnOk();
    return;
  }
  if (state >= kHttpStateConnectTimeout && state <= 6) {
    const bool first = isFirstConn_;
    onHttpConnFailOrErrorHandle(conn, state);
    if (first && (state == kHttpStateConnectTimeout || state == kHttpStateConnectError) && owner_) {
      owner_->onHttpEngineFirstConnFail(state);
    }
    return;
  }
  if (state >= 8 && state <= kHttpStateAnswerWithoutRequest) onHttpConnFailOrErrorHandle(conn, state);
}

void DRXHttpEngine::onHttpConnFailOrErrorHandle(DRXHttpConnect& conn, int32_t state) {
  std::shared_ptr<DRXHttpConnect> keep = conn.shared_from_this();
  auto it = conns_.find(conn.connId());
  std::optional<std::pair<int32_t, Request>> failed;
  if (it == conns_.end()) {
    DRX_LOG(1, kDrxTagHttp, "destroy unknown conn(%d),%s:%d-%d", conn.connId(), conn.address().c_str(),
            conn.port(), state);
  } else {
    const int32_t tag = it->second.first;
    if (auto r = requests_.find(tag); tag != 0 && r != requests_.end()) {
      failed.emplace(tag, r->second);
      requests_.erase(r);
    }
    DRX_LOG(1, kDrxTagHttp, "destroy conn(%d),%s:%d-%d,cn:%d", conn.connId(), conn.address().c_str(),
            conn.port(), state, int(conns_.size()));
    conns_.erase(it);
  }
  conn.disConnect();
  ReleaseLater(keep);
  if (!failed) return;
  const Request& r = failed->second;
  CHttpResponseSO response(r.seq, kErrBase - state, std::string(), std::string());
  const int32_t cost = CostMs(r.sendTime);
  DRX_LOG(1, kDrxTagPacketHttp, "hRecvErr:%s, seqId:%d, connId:%d, err:%d:%s, tc:%d - %s", r.cmd.c_str(),
          r.seq, conn.connId(), response.errCode, r.desc.c_str(), cost,
          DRXDeviceInfo::GetBundleVersion().c_str());
  if (owner_) owner_->onHttpEngineResponse(response, cost, failed->first);
}

void DRXHttpEngine::onHttpRecv(DRXHttpConnect& conn, const uint8_t* data, int32_t len) {
  auto it = conns_.find(conn.connId());
  if (it == conns_.end()) return;
  const int32_t tag = it->second.first;
  auto r = requests_.find(tag);
  if (r == requests_.end()) return;
  const Request request = r->second;
  requests_.erase(r);
  CHttpResponseSO response(request.seq, 0, std::string(),
                           std::string(reinterpret_cast<const char*>(data), size_t(len)));
  const int32_t cost = CostMs(request.sendTime);
  DRX_LOG(5, kDrxTagPacketHttp, "hRecv:%s, seqId:%d, connId:%d, body size:%d, tc:%d - %s",
          request.cmd.c_str(), request.seq, conn.connId(), len, cost,
          DRXDeviceInfo::GetBundleVersion().c_str());
  if (owner_) owner_->onHttpEngineResponse(response, cost, tag);
}

void DRXHttpEngine::ClearConns() {
  DRX_LOG(1, kDrxTagHttp, "clear conns,cn:%d", int(conns_.size()));
  auto conns = std::move(conns_);
  conns_.clear();
  requests_.clear();
  for (auto& entry : conns) {
    entry.second.second->disConnect();
    ReleaseLater(std::move(entry.second.second));
  }
  ip_.clear();
  port_ = 0;
  timeout_ = 0;
}
