// DrxAdapter: the facade's implementation. Its initialiser creates the
// framework's process-wide module instances, in order (state cache, event
// sink, packet module, connection manager, server lists, server-list info,
// connection-mode info, configuration module, account signature store,
// parameter manager, system HTTP engine), records them in DrxGlobals and lives, with them, for
// the process. Every operation that touches a module runs on "drxthread"
// (the facade carries it there).
#pragma once

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>

class DrxSDKCallbackProtocol;
class DrxDataAdapter;
class DrxEventSink;
class DRXPacketModule;
class DRXNetworkMgrModule;
class CServerListModule;
class CServerListInfo;
class CConnModeInfo;
class CConfigModule;
class AuthModule;
class DRXParamMgr;
class DRXHttpSysEngine;

class DrxAdapter {
 public:
  static constexpr const char* kVersion = "2.0.0.0319";

  // On the main thread; answers the first application sequence number.
  DrxAdapter(uint32_t appId, DrxSDKCallbackProtocol* callback, int32_t* firstAppSeqId);
  ~DrxAdapter();
  DrxAdapter(const DrxAdapter&) = delete;
  DrxAdapter& operator=(const DrxAdapter&) = delete;

  // On "drxthread".
  void doInitImpl();
  void sendPacketImpl(const Json::Value& packet);
  void notifyPreLoginImpl(const Json::Value& info);
  void notifyLoginSuccessImpl(const Json::Value& info);
  void notifyRefreshSigsImpl(const Json::Value& info);
  void notifyClearSigsImpl(const Json::Value& info);
  void notifyLogoutImpl();
  void assignAuthForQuickReplyImpl(const Json::Value& info);
  void updateDRXParamImpl(const Json::Value& params);
  void updateRegProxyInDRXImpl(const Json::Value& commands);

  DrxDataAdapter& dataAdapter() { return *dataAdapter_; }

 private:
  std::unique_ptr<DrxDataAdapter> dataAdapter_;
  std::unique_ptr<DrxEventSink> eventSink_;
  std::unique_ptr<DRXPacketModule> packetModule_;
  std::unique_ptr<DRXNetworkMgrModule> networkMgr_;
  std::unique_ptr<CServerListModule> serverList_;
  std::unique_ptr<CServerListInfo> serverListInfo_;
  std::unique_ptr<CConnModeInfo> connModeInfo_;
  std::unique_ptr<CConfigModule> configModule_;
  std::unique_ptr<AuthModule> authModule_;
  std::unique_ptr<DRXParamMgr> paramMgr_;
  std::unique_ptr<DRXHttpSysEngine> httpSysEngine_;
};
