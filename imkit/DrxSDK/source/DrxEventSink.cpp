#include "imkit/DrxSDK/source/DrxEventSink.h"

#include <string>

#include "imkit/DrxSDK/source/DrxDataAdapter.h"
#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxSDKCallbackProtocol.h"
#include "imkit/DrxSDK/source/DrxSafeRunloop.h"
#include "imkit/DrxSDK/source/net/IDRXNetworkMgrInterface.h"
#include "platform/MainLoop.h"

namespace {

constexpr int32_t kConnStateBackground = 2;
constexpr int32_t kReasonAppConnect = 2;
constexpr int32_t kReasonAppSwitchIP = 3;
constexpr const char* kPacketDone = "3";
constexpr const char* kPacketFailed = "4";

std::string Dec(int64_t v) { return std::to_string(v); }

}  // namespace

DrxEventSink::DrxEventSink(DrxSDKCallbackProtocol* callback, DrxDataAdapter* cache)
    : callback_(callback), cache_(cache), targets_(std::make_shared<Targets>()) {
  targets_->callback = callback;
  targets_->cache = cache;
}

DrxEventSink::~DrxEventSink() {
  targets_->callback = nullptr;
  targets_->cache = nullptr;
}

void DrxEventSink::ToMain(void (DrxSDKCallbackProtocol::*method)(const Json::Value&),
                          Json::Value info) {
  if (!callback_) return;
  plat::postToMain([targets = targets_, method, info = std::move(info)] {
    if (DrxSDKCallbackProtocol* callback = targets->callback) (callback->*method)(info);
  });
}

void DrxEventSink::ToSafeThread(Json::Value info) {
  if (!callback_) return;
  DrxSafeRunloop::instance().thread()->perform(
      [targets = targets_, info = std::move(info)] {
        if (DrxSDKCallbackProtocol* callback = targets->callback) callback->onDRXPacketState(info);
      },
      false);
}

void DrxEventSink::OnSocketHandle(int32_t handle) {
  Json::Value info;
  info["socketHandle"] = Dec(handle);
  ToMain(&DrxSDKCallbackProtocol::onDRXNetworkSocketHandle, std::move(info));
}

void DrxEventSink::OnNetworkState(int32_t reason, int32_t linkType, int32_t state,
                                  const std::string& ip, int32_t port, int32_t connNum) {
  auto* mgr = DrxGlobals::shared().networkMgr;
  const int32_t connState = mgr ? mgr->GetConnState() : 0;
  if (cache_) {
    Json::Value update;
    update["isBg"] = Dec(connState == kConnStateBackground ? 1 : 0);
    update["connType"] = Dec(linkType);
    update["state"] = Dec(state);
    cache_->onDRXNetworkStateUpdated(update);
  }
  if (connState == kConnStateBackground) return;
  Json::Value info;
  info["isShowUI"] = Dec(reason == kReasonAppConnect || reason == kReasonAppSwitchIP ? 1 : 0);
  info["connType"] = Dec(linkType);
  info["state"] = Dec(state);
  info["ssoip"] = ip;
  info["ssoport"] = Dec(port);
  info["connNum"] = Dec(connNum);
  info["isAppInvoke"] = Dec(reason == kReasonAppConnect ? 1 : 0);
  ToMain(&DrxSDKCallbackProtocol::onDRXNetworkState, std::move(info));
}

void DrxEventSink::OnApnState(int32_t state) {
  Json::Value info;
  info["state"] = Dec(state);
  ToMain(&DrxSDKCallbackProtocol::onDRXApnState, std::move(info));
}

void DrxEventSink::OnPacketSuccess(const std::string& cmd, int32_t seq, int32_t totalLength,
                                   int64_t sendTime, int64_t recvTime, const std::string& uin,
                                   const std::string& data, int32_t sentByHttp) {
  Json::Value info;
  info["state"] = kPacketDone;
  info["serviceCmd"] = cmd;
  info["seq"] = Dec(seq);
  info["totalLength"] = Dec(totalLength);
  info["sendTime"] = Dec(sendTime);
  info["recvTime"] = Dec(recvTime);
  info["recvUin"] = uin;
  info["recvData"] = data;
  info["isSendByHTTP"] = sentByHttp;
  ToSafeThread(std::move(info));
}

void DrxEventSink::OnPacketFail(int32_t reason, const std::string& cmd, int32_t seq,
                                int32_t totalLength, int64_t sendTime, int64_t recvTime,
                                const std::string& errTips) {
  Json::Value info;
  info["state"] = kPacketFailed;
  info["failReason"] = Dec(reason);
  info["serviceCmd"] = cmd;
  info["seq"] = Dec(seq);
  info["totalLength"] = Dec(totalLength);
  info["sendTime"] = Dec(sendTime);
  info["recvTime"] = Dec(recvTime);
  info["errTips"] = errTips;
  ToSafeThread(std::move(info));
}

void DrxEventSink::OnSocketFlow(int32_t type, int32_t bytes, const std::string& cmd) {
  const bool flush = flow_.size() >= kFlowBatch || (type == -1 && !flow_.empty());
  if (flush) {
    Json::Value batch(Json::arrayValue);
    batch.swap(flow_);
    ToMain(&DrxSDKCallbackProtocol::onDRXSocketFlow, std::move(batch));
    return;
  }
  if (type == -1) return;
  Json::Value record;
  record["type"] = Dec(type);
  record["bytes"] = Dec(bytes);
  record["serviceCmd"] = cmd;
  flow_.append(std::move(record));
}

void DrxEventSink::OnSSOReturn(const std::string& uin, int32_t code, const std::string& text) {
  Json::Value info;
  info["uin"] = uin;
  info["errCode"] = Dec(code);
  info["errStr"] = text;
  ToMain(&DrxSDKCallbackProtocol::onDRXSSOReturn, std::move(info));
}

void DrxEventSink::OnPollIpOver(int32_t flag) {
  if (!cache_) return;
  Json::Value info;
  info["isOver"] = Dec(flag);
  plat::postToMain([targets = targets_, info] {
    if (DrxDataAdapter* cache = targets->cache) cache->onDRXPollIpUpdated(info);
  });
}

void DrxEventSink::OnServerTime(uint32_t serverTime, int64_t packetTimeCostMs,
                                int64_t localRecvTimeMs) {
  Json::Value info;
  info["serverTime"] = serverTime;
  info["packetTimeCost"] = Json::Int64(packetTimeCostMs);
  info["localRecvTime"] = Json::Int64(localRecvTimeMs);
  plat::postToMain([targets = targets_, info] {
    if (DrxDataAdapter* cache = targets->cache) cache->onDRXServerTimeUpdated(info);
    if (DrxSDKCallbackProtocol* callback = targets->callback) {
      callback->onDRXServerTimeUpdated(info);
    }
  });
}

void DrxEventSink::OnPhoneNetworkType(int32_t type) {
  if (!cache_) return;
  Json::Value info;
  info["type"] = Dec(type);
  cache_->onDRXPhoneNetworkTypeUpdated(info);
}

void DrxEventSink::OnHttpIPList(const CHttpIPListRecord& record, bool wifi) {
  if (!cache_) return;
  std::vector<DrxIPInfo> list;
  for (const CSsoServerAddr& addr : wifi ? record.wifiList : record.mobileList) {
    list.push_back(DrxIPInfo{addr.ip, int32_t(addr.port), 0});
  }
  plat::postToMain([targets = targets_, list = std::move(list)] {
    if (DrxDataAdapter* cache = targets->cache) cache->onDRXHttpIPListUpdated(list);
  });
}
