#include "imkit/DrxSDK/source/net/DRXHttpEngineEx.h"

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/NetSeqIdMgr.h"
#include "imkit/DrxSDK/source/net/CServerListModule.h"
#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "imkit/DrxSDK/source/net/DrxParams.h"
#include "imkit/DrxSDK/source/net/IDRXDataDelegate.h"
#include "imkit/DrxSDK/source/net/SsoHeartbeat.h"
#include "imkit/DrxSDK/source/service/CConfigModule.h"

namespace {
constexpr const char* kXX = "@XX";
}  // namespace

DRXHttpEngineEx::DRXHttpEngineEx(IDRXHttpEngineExEvent* event, IDRXDataDelegate* dataDelegate)
    : event_(event), engine_(std::make_unique<DRXHttpEngine>(this)), dataDelegate_(dataDelegate) {}

DRXHttpEngineEx::~DRXHttpEngineEx() = default;

void DRXHttpEngineEx::buildHttpConnect(const char* reasonName, int32_t reason, bool isWifi,
                                       bool changeIP) {
  (void)reasonName, (void)reason;
  DRX_LOG(1, kDrxTagNetwork, "Http engineEx - build connect start");
  state_ = kConnecting;
  pendingTags_.clear();
  if (event_) event_->onHttpConnectStart();
  isWifi_ = isWifi;
  helloSeq_ = 0;
  auto* lists = DrxGlobals::shared().serverList;
  if (changeIP && lists && lists->HasValidAddr_Http()) {
    lists->InvalidateCurrAddr_Http();
  } else {
    tryCount_ = 0;
    if (lists) {
      lists->ValidateAllAddrs();
      lists->ResetAddrChoice_Http();
    }
  }
  if (!doConnect()) {
    state_ = kIdle;
    pendingTags_.clear();
    if (event_) event_->onHttpConnectEnd(false);
  }
}

bool DRXHttpEngineEx::doConnect() {
  auto* lists = DrxGlobals::shared().serverList;
  auto* config = DrxGlobals::shared().configModule;
  std::string testHost;
  int32_t testPort = 0, testProtocol = 0;
  const bool testServer = config && config->GetSsoServer(&testHost, &testPort, &testProtocol);
  if ((!testServer && !(lists && lists->HasValidAddr_Http())) || tryCount_ >= kMaxTries) {
    return false;
  }
  ++tryCount_;
  DrxAddrRecord addr;
  const bool listed = lists && lists->GetAddressAndRecordIt_Http(&addr);
  if (testServer) {
    addr.ip = testHost;
    addr.port = testPort;
    addr.protocol = uint8_t(testProtocol);
    DRX_LOG(1, kDrxTagNetwork, "load sso ip and port for http from sso_config.txt ok!");
  } else if (!listed) {
    return false;
  }
  ip_ = addr.ip;
  port_ = addr.port;
  DRX_LOG(1, kDrxTagNetwork, "## [conn begin] HTTP Connecting to sso(i=%d),%s:%d-%s:%s", tryCount_,
          ip_.c_str(), port_, isWifi_ ? "wifi" : "xg",
          lists ? lists->CurrentNetName().c_str() : "");
  engine_->PrepareConns(ip_, port_, addr.connTimeout);
  DRXHttpConnect::startPrintHttpLog();
  isFirstConnPending_ = true;
  isHelloSent_ = false;
  helloSeq_ = 0;
  sendHello();
  return true;
}

void DRXHttpEngineEx::sendHello() {
  if (isHelloSent_) return;
  auto* packets = DrxGlobals::shared().packetModule;
  if (!packets) return;
  helloSeq_ = NetSeqIdMgr::shared().NextNetSeq();
  CHttpRequestSO request;
  std::string frame;
  packets->BuildHeartbeatPacket(helloSeq_, &frame);
  request.SetRequest(kRequestTypePost, std::string(), {}, frame);
  request.timeout = DrxCurrentParams().pingTimeout;
  request.cmd = kHeartbeatCommand;
  request.seq = helloSeq_;
  const int32_t tag = engine_->HttpRequest(request);
  if (tag > 0) {
    pendingTags_.insert(tag);
    isHelloSent_ = true;
  }
}

void DRXHttpEngineEx::onHttpEngineConnOk() {
  sendHello();
  if (isFirstConnPending_) {
    isFirstConnPending_ = false;
    if (event_) event_->onHttpPreSendData();
  }
  if (dataDelegate_) dataDelegate_->TriggerSend();
}

void DRXHttpEngineEx::onHttpEngineResponse(const CHttpResponseSO& response, int32_t,
                                           int32_t tag) {
  if (state_ == kIdle) {
    DRX_LOG(1, kXX, "http eingineEx is idle, no handle for resp, origSeq:%d, ret:%d, tag:%d",
            response.seq, response.errCode, tag);
    return;
  }
  if (pendingTags_.erase(tag) == 0) {
    DRX_LOG(1, kXX, "http eingineEx, no handle for resp tag, origSeq:%d, ret:%d, tag:%d",
            response.seq, response.errCode, tag);
    return;
  }
  if (checkHelloPacketResp(response)) {
    DRX_LOG(1, kXX, "http eingineEx, hello packet handle end");
    return;
  }
  if (!dataDelegate_) return;
  if (response.errCode != 0) {
    dataDelegate_->ResendPacketBySeq(response.seq);
  } else {
    dataDelegate_->onRecvPacket(kDrxLinkHttp, reinterpret_cast<const uint8_t*>(response.data.data()),
                                int32_t(response.data.size()));
  }
}

bool DRXHttpEngineEx::checkHelloPacketResp(const CHttpResponseSO& response) {
  if (helloSeq_ == 0 || helloSeq_ != response.seq) return false;
  helloSeq_ = 0;
  auto* packets = DrxGlobals::shared().packetModule;
  if (response.errCode == 0 && packets &&
      packets->CanParseRespPacket(reinterpret_cast<const uint8_t*>(response.data.data()),
                                  int32_t(response.data.size()))) {
    if (state_ == kConnecting) {
      state_ = kConnected;
      DRXHttpConnect::stopPrintHttpLog();
      DRX_LOG(1, kDrxTagNetwork, "## [conn end] HTTP Connect ok,%s:%d", ip_.c_str(), port_);
      if (event_) event_->onHttpConnectEnd(true);
    }
    return true;
  }
  DRX_LOG(1, kDrxTagNetwork, "## [conn end] HTTP Connect fail, hello packet error, ret:%d:%s",
          response.errCode, response.data.c_str());
  nextAddress();
  return true;
}

void DRXHttpEngineEx::onHttpEngineFirstConnFail(int32_t state) {
  DRX_LOG(1, kDrxTagNetwork, "## [conn end] HTTP Connect fail, conn error, state:%d", state);
  nextAddress();
}

void DRXHttpEngineEx::nextAddress() {
  state_ = kConnecting;
  pendingTags_.clear();
  engine_->ClearConns();
  if (event_) event_->onHttpSigleDisConnect();
  if (auto* lists = DrxGlobals::shared().serverList) lists->InvalidateCurrAddr_Http();
  if (!doConnect()) {
    pendingTags_.clear();
    state_ = kIdle;
    if (event_) event_->onHttpConnectEnd(false);
  }
}

void DRXHttpEngineEx::trySendPacket() {
  if (!dataDelegate_ || !dataDelegate_->GetPacketToSend() || !engine_->PrepareConn()) return;
  int32_t sendId = 0, seq = 0, timeout = 0;
  std::string frame, desc, cmd;
  if (!dataDelegate_->onToSendPacket(kDrxLinkHttp, &sendId, &frame, &desc, &seq, &cmd, &timeout) ||
      frame.empty()) {
    return;
  }
  CHttpRequestSO request;
  request.SetRequest(kRequestTypePost, std::string(), {}, frame);
  request.timeout = timeout < kMinRequestTimeout ? kMinRequestTimeout : timeout;
  request.seq = seq;
  request.cmd = cmd;
  request.extra = desc;
  const int32_t tag = engine_->HttpRequest(request);
  if (tag > 0) {
    pendingTags_.insert(tag);
    dataDelegate_->onSendPacketDone(kDrxLinkHttp, sendId, int32_t(frame.size()));
  }
}

void DRXHttpEngineEx::clearHttpConnect() {
  if (state_ == kIdle) return;
  DRX_LOG(1, kDrxTagNetwork, "## HTTP clear connect");
  engine_->ClearConns();
  helloSeq_ = 0;
  state_ = kIdle;
  if (event_) event_->onHttpDisConnect();
}
