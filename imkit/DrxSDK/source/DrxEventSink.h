// DrxEventSink: the one place through which the framework's modules report
// upward. Each report becomes a dictionary for the callback object the
// facade was given (DrxSDKCallbackProtocol) or for the state cache, and is
// queued, never waited for: connection states, SSO return codes and the
// server time to the main thread, packet results to "drxsafethread". A
// background connection is reported to the state cache only. Called on
// "drxthread" only.
#pragma once

#include <json/json.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "imkit/DrxSDK/source/net/CServerListTypes.h"

class DrxSDKCallbackProtocol;
class DrxDataAdapter;

class DrxEventSink {
 public:
  // Traffic records held back before they are handed up together.
  static constexpr size_t kFlowBatch = 10;

  // Neither is owned; the callback object may be null.
  DrxEventSink(DrxSDKCallbackProtocol* callback, DrxDataAdapter* cache);
  ~DrxEventSink();
  DrxEventSink(const DrxEventSink&) = delete;
  DrxEventSink& operator=(const DrxEventSink&) = delete;

  void OnSocketHandle(int32_t handle);
  void OnNetworkState(int32_t reason, int32_t linkType, int32_t state, const std::string& ip,
                      int32_t port, int32_t connNum);
  void OnApnState(int32_t state);
  void OnPacketSuccess(const std::string& cmd, int32_t seq, int32_t totalLength, int64_t sendTime,
                       int64_t recvTime, const std::string& uin, const std::string& data,
                       int32_t sentByHttp);
  void OnPacketFail(int32_t reason, const std::string& cmd, int32_t seq, int32_t totalLength,
                    int64_t sendTime, int64_t recvTime, const std::string& errTips);
  void OnSocketFlow(int32_t type, int32_t bytes, const std::string& cmd);
  void OnSSOReturn(const std::string& uin, int32_t code, const std::string& text);
  void OnPollIpOver(int32_t flag);
  void OnServerTime(uint32_t serverTime, int64_t packetTimeCostMs, int64_t localRecvTimeMs);
  void OnPhoneNetworkType(int32_t type);
  void OnHttpIPList(const CHttpIPListRecord& record, bool wifi);

 private:
  void ToMain(void (DrxSDKCallbackProtocol::*method)(const Json::Value&), Json::Value info);
  void ToSafeThread(Json::Value info);

  // What queued reports call. The sink clears both when it ends (before the
  // state cache goes), so a report still waiting on another thread after
  // the framework was torn down finds nothing to call instead of freed
  // objects.
  struct Targets {
    std::atomic<DrxSDKCallbackProtocol*> callback;
    std::atomic<DrxDataAdapter*> cache;
  };

  DrxSDKCallbackProtocol* callback_;
  DrxDataAdapter* cache_;
  std::shared_ptr<Targets> targets_;
  Json::Value flow_{Json::arrayValue};
};
