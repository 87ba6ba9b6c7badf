#include "imkit/DrxSDK/source/net/DRXHttpSysEngine.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/DrxRunloop.h"
#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/net/HttpRequest.h"

namespace {

constexpr int kStatusOkFirst = 200;
constexpr int kStatusOkLast = 299;

double Now() { return double(plat::Clock::current().unixMillis()) / 1000.0; }

void OnDrx(std::function<void()> fn) { DrxRunloop::instance().thread()->perform(std::move(fn), false); }

}  // namespace

DRXHttpSysEngineImpl::DRXHttpSysEngineImpl(IDRXHttpSysEngineImplEvent* event)
    : implEvent_(event), alive_(std::make_shared<DRXHttpSysEngineImpl*>(this)) {}

DRXHttpSysEngineImpl::~DRXHttpSysEngineImpl() {
  *alive_ = nullptr;
  for (auto& entry : connPool_) {
    std::shared_ptr<plat::net::HttpRequest> conn = entry.second.conn;
    plat::postToMain([conn] { conn->cancel(); });
  }
}

int32_t DRXHttpSysEngineImpl::httpRequest(const std::string& method, const std::string& url,
                                          const std::vector<std::string>& head,
                                          const std::string& body, int32_t tag, int32_t timeout) {
  if (method != "GET" && method != "POST") return -1;
  auto conn = plat::net::HttpRequest::requestWithURL(url);
  conn->setRequestMethod(method);
  conn->setTimeOutSeconds(timeout < kMinTimeout ? kMinTimeout : timeout);
  for (size_t i = 0; i + 1 < head.size(); i += 2) conn->addRequestHeader(head[i], head[i + 1]);
  conn->setPostBody(std::vector<uint8_t>(body.begin(), body.end()));

  // The platform's blocks run on the main loop; the answer comes back here.
  std::weak_ptr<DRXHttpSysEngineImpl*> alive = alive_;
  const plat::net::HttpRequest* key = conn.get();
  auto deliver = [alive, key](int32_t errCode, std::string bytes) {
    OnDrx([alive, key, errCode, bytes = std::move(bytes)] {
      auto self = alive.lock();
      if (self && *self) (*self)->finish(key, errCode, bytes);
    });
  };
  conn->setCompletionBlock([deliver](plat::net::HttpRequest& r) {
    const int status = r.responseStatusCode();
    if (status < kStatusOkFirst || status > kStatusOkLast) {
      deliver(status, "HTTP status " + std::to_string(status));
      return;
    }
    const auto& data = r.responseData();
    deliver(0, std::string(data.begin(), data.end()));
  });
  conn->setFailedBlock([deliver](plat::net::HttpRequest& r) {
    const int code = r.error() ? r.error()->code : 0;
    DRX_LOG(1, "@XX", "DRX HTTP error:%d:%s", code, "plat::net");
    deliver(code == 0 ? -1 : code, r.error() ? r.error()->description : std::string());
  });
  connPool_[key] = Item{tag, conn};
  plat::postToMain([conn] { conn->startAsynchronous(); });
  if (implEvent_) implEvent_->onReqComplete(key, tag, int32_t(body.size()));
  return tag;
}

double DRXHttpSysEngineImpl::timeoutOf(int32_t tag) const {
  for (const auto& entry : connPool_) {
    if (entry.second.tag == tag) return entry.second.conn->timeOutSeconds();
  }
  return 0;
}

void DRXHttpSysEngineImpl::finish(const plat::net::HttpRequest* conn, int32_t errCode,
                                  const std::string& bytes) {
  auto it = connPool_.find(conn);
  if (it == connPool_.end()) return;
  const int32_t tag = it->second.tag;
  connPool_.erase(it);
  if (implEvent_) implEvent_->onResp(conn, tag, errCode, bytes);
}

DRXHttpSysEngine::DRXHttpSysEngine() = default;
DRXHttpSysEngine::~DRXHttpSysEngine() = default;

int32_t DRXHttpSysEngine::HttpRequest(const CHttpRequestSO& request,
                                      IDRXHttpSysEngineEvent* listener) {
  const int32_t tag = ++lastTag_;
  const std::string method = request.requestType != kRequestTypeGet ? "POST" : "GET";
  std::vector<std::string> head;
  for (const auto& [name, value] : request.headers) {
    head.push_back(name);
    head.push_back(value);
  }
  requests_[tag] = Record{request.seq, request.cmd, request.extra, listener, Now()};
  if (!impl_) impl_ = std::make_unique<DRXHttpSysEngineImpl>(this);
  const int32_t result =
      impl_->httpRequest(method, request.url, head, request.body, tag, request.timeout);
  if (result < 0) requests_.erase(tag);
  return result;
}

void DRXHttpSysEngine::onReqComplete(const void* conn, int32_t tag, int32_t) {
  auto it = requests_.find(tag);
  if (it == requests_.end()) return;
  DRX_LOG(5, kDrxTagPacketHttp, "hSend:%s, seqId:%d, connId:%p, tag:%d - %s", it->second.cmd.c_str(),
          it->second.seq, conn, tag, DRXDeviceInfo::GetBundleVersion().c_str());
}

void DRXHttpSysEngine::onResp(const void* conn, int32_t tag, int32_t errCode,
                              const std::string& bytes) {
  auto it = requests_.find(tag);
  if (it == requests_.end()) return;
  const Record record = it->second;
  requests_.erase(it);
  if (!record.listener) return;
  const double ms = std::floor((Now() - record.sendTime) * 1000.0);
  // A wall clock set far ahead while the request was out gives no cost
  // beyond what the field holds.
  const int32_t cost = ms < 0 ? 0 : int32_t(std::min(ms, double(INT32_MAX)));
  CHttpResponseSO response;
  response.seq = record.seq;
  if (errCode != 0) {
    response.errCode = errCode;
    response.extra = bytes;
    DRX_LOG(5, kDrxTagPacketHttp, "hRecvError:%s, seqId:%d, connId:%p, errCode:%d, errDesp:%s, tc:%d - %s",
            record.cmd.c_str(), record.seq, conn, errCode, bytes.c_str(), cost,
            DRXDeviceInfo::GetBundleVersion().c_str());
  } else {
    response.data = bytes;
    DRX_LOG(5, kDrxTagPacketHttp, "hRecv:%s, seqId:%d, connId:%p, body size:%d, tc:%d - %s",
            record.cmd.c_str(), record.seq, conn, int32_t(bytes.size()), cost,
            DRXDeviceInfo::GetBundleVersion().c_str());
  }
  record.listener->onHttpSysEngineResponse(response, cost, tag);
}
