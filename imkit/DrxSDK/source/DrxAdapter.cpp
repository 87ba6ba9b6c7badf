#include "imkit/DrxSDK/source/DrxAdapter.h"

#include <cstdlib>

#include "imkit/DrxSDK/source/DrxDataAdapter.h"
#include "imkit/DrxSDK/source/DrxEventSink.h"
#include "imkit/DrxSDK/source/DrxDict.h"
#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/NetSeqIdMgr.h"
#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"
#include "imkit/DrxSDK/source/net/CConnModeInfo.h"
#include "imkit/DrxSDK/source/net/CServerListInfo.h"
#include "imkit/DrxSDK/source/net/CServerListModule.h"
#include "imkit/DrxSDK/source/net/DRXHttpSysEngine.h"
#include "imkit/DrxSDK/source/net/DRXNetworkMgrModule.h"
#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "imkit/DrxSDK/source/net/DRXParamMgr.h"
#include "imkit/DrxSDK/source/net/DRXWifiWebAuthDetector.h"
#include "imkit/DrxSDK/source/service/AuthModule.h"
#include "imkit/DrxSDK/source/service/CConfigModule.h"

namespace {

constexpr int32_t kTypeSend = 1;
constexpr int32_t kTypeSendWithSigs = 2;
constexpr int32_t kTypeSendOther = 3;
constexpr int32_t kTypeAfterLogout = 4;
constexpr int32_t kMaxTimeout = 480;
constexpr int32_t kMinOwnTimeout = 2;

bool Has(const Json::Value& info, const char* key) { return info.isObject() && info.isMember(key); }

}  // namespace

DrxAdapter::DrxAdapter(uint32_t appId, DrxSDKCallbackProtocol* callback, int32_t* firstAppSeqId) {
  DRX_LOG(1, kDrxTagGeneral, "drx sdk version:%s", kVersion);
  DrxGlobals& g = DrxGlobals::shared();
  g.appId = appId;
  dataAdapter_ = std::make_unique<DrxDataAdapter>();
  g.dataAdapter = dataAdapter_.get();
  // Created once, on the main thread, with the transport: from now on it
  // hears the application's launch, background and foreground notices.
  DRXWifiWebAuthDetector::instance();
  eventSink_ = std::make_unique<DrxEventSink>(callback, dataAdapter_.get());
  g.eventSink = eventSink_.get();
  packetModule_ = std::make_unique<DRXPacketModule>();
  g.packetModule = packetModule_.get();
  networkMgr_ = std::make_unique<DRXNetworkMgrModule>();
  g.networkMgr = networkMgr_.get();
  serverList_ = std::make_unique<CServerListModule>();
  g.serverList = serverList_.get();
  DrxEventSink* sink = eventSink_.get();
  serverList_->setHttpIPListHook(
      [sink](const CHttpIPListRecord& list, bool wifi) { sink->OnHttpIPList(list, wifi); });
  serverList_->setWifiQuery([] {
    auto* mgr = DrxGlobals::shared().networkMgr;
    return mgr && mgr->IsWifi();
  });
  serverListInfo_ = std::make_unique<CServerListInfo>();
  g.serverListInfo = serverListInfo_.get();
  connModeInfo_ = std::make_unique<CConnModeInfo>();
  g.connModeInfo = connModeInfo_.get();
  configModule_ = std::make_unique<CConfigModule>();
  g.configModule = configModule_.get();
  authModule_ = std::make_unique<AuthModule>();
  g.authModule = authModule_.get();
  paramMgr_ = std::make_unique<DRXParamMgr>();
  g.paramMgr = paramMgr_.get();
  httpSysEngine_ = std::make_unique<DRXHttpSysEngine>();
  g.httpSysEngine = httpSysEngine_.get();
  g.regProxy = RegProxyCommands();
  g.idle = DrxIdleMarker();
  g.languageId = 2052;
  g.openAppId = 0;
  *firstAppSeqId = NetSeqIdMgr::shared().GetFirstAppSeq();
}

DrxAdapter::~DrxAdapter() { DrxGlobals::shared().reset(); }

void DrxAdapter::doInitImpl() {
  packetModule_->OnInit();
  networkMgr_->Init(packetModule_.get(), packetModule_.get());
  DrxGlobals::shared().netEnv = networkMgr_->netEnv();
  DRX_LOG(1, kDrxTagGeneral, "#################### drx sdk init finished!!! App:%s-%s",
          DRXDeviceInfo::GetBundleIdentifier().c_str(), DRXDeviceInfo::GetBundleVersion().c_str());
}

void DrxAdapter::sendPacketImpl(const Json::Value& packet) {
  const int32_t type = int32_t(DrxDictInt(packet, "type"));
  if (type == kTypeAfterLogout) {
    DRX_LOG(1, kDrxTagGeneral, "sendPacketImpl, afterLogoutEnd");
    if (DrxDictStr(packet, "uin").empty()) DRX_LOG(1, kDrxTagGeneral, "send packet after logout end, uin null error");
    return;
  }
  if (type != kTypeSend && type != kTypeSendWithSigs && type != kTypeSendOther) return;
  const std::string uin = DrxDictStr(packet, "uin");
  const std::string cmd = DrxDictStr(packet, "cmd");
  const std::string data = DrxDictStr(packet, "data");
  const int32_t seq = int32_t(DrxDictInt(packet, "seqId"));
  const int32_t timeout = int32_t(DrxDictInt(packet, "timeout"));
  const int32_t priority = int32_t(DrxDictInt(packet, "sendPriority"));
  const int32_t answer = int32_t(DrxDictInt(packet, "answerFlag"));
  const int32_t resend = int32_t(DrxDictInt(packet, "resendNum"));
  const int32_t notResend = int32_t(DrxDictInt(packet, "isNotResend"));
  const bool abortWhenNoNet = DrxDictInt(packet, "abortWhenNoNet") != 0;
  DRX_LOG(5, kDrxTagGeneral,
          "sendPacketImpl, type:%d, uin:%s, ssocmd:%s, data:%d, seq:%d, timeout:%d, pri:%d, ans:%d, "
          "resend:%d, isNotResend:%d, abortWhenNoNet:%d",
          type, uin.c_str(), cmd.c_str(), int(data.size()), seq, timeout, priority, answer, resend,
          notResend, abortWhenNoNet ? 1 : 0);
  if (cmd.empty() || data.empty()) {
    DRX_LOG(1, kDrxTagGeneral, "send packet, param error: cmd or data is nil");
    return;
  }
  if (type == kTypeSendWithSigs) {
    const std::string a2 = DrxDictStr(packet, "a2"), d2 = DrxDictStr(packet, "d2"), key = DrxDictStr(packet, "key");
    if (uin.empty() || a2.empty() || d2.empty() || key.empty()) {
      DRX_LOG(1, kDrxTagGeneral, "send packet with uin, auth error, a2:%d, d2:%d, key:%d", int(a2.size()),
              int(d2.size()), int(key.size()));
      return;
    }
    authModule_->SetSendSigs(uin, a2, d2, key);
  }
  CNetworkRequestSO request;
  request.event = CNetworkEvent(cmd, CAccountUin(CAccountUin::kDefaultType, uin), data);
  request.seq = seq;
  if (timeout > kMaxTimeout) {
    request.timeout = kMaxTimeout;
  } else if (timeout >= kMinOwnTimeout) {
    request.timeout = timeout;
  } else {
    const bool wifi = networkMgr_->IsWifi();
    request.timeout = wifi ? paramMgr_->wifiPkgTimeout : paramMgr_->xgPkgTimeout;
  }
  request.retryTimeout = request.timeout;
  request.sendPriority = int8_t(priority);
  request.answerFlag = timeout < 0 ? 0 : uint8_t(answer);
  request.resendNum = int8_t(resend);
  request.isNotResend = uint8_t(notResend);
  request.msgLogStr = DrxDictStr(packet, "msgLogStr");
  packetModule_->DrxSendPacket(request, abortWhenNoNet);
}

void DrxAdapter::notifyPreLoginImpl(const Json::Value& info) {
  const std::string account = DrxDictStr(info, "account");
  DRX_LOG(1, kDrxTagGeneral, "notifyPreLoginImpl, account:%s", account.c_str());
  if (!account.empty()) authModule_->NotifyPreLogin(account);
}

void DrxAdapter::notifyLoginSuccessImpl(const Json::Value& info) {
  const std::string uin = DrxDictStr(info, "uin"), a2 = DrxDictStr(info, "a2"), d2 = DrxDictStr(info, "d2"),
                    key = DrxDictStr(info, "key"), ksid = DrxDictStr(info, "ksid");
  DRX_LOG(1, kDrxTagGeneral, "notifyLoginSuccessImpl, uin=%s,%d:%d:%d:%d", uin.c_str(), int(a2.size()),
          int(d2.size()), int(key.size()), int(ksid.size()));
  if (uin.empty() || a2.empty() || d2.empty() || key.empty()) return;
  authModule_->NotifyLoginSuccess(uin, a2, d2, key, ksid);
  packetModule_->OnAccountReady();
}

void DrxAdapter::notifyRefreshSigsImpl(const Json::Value& info) {
  const std::string uin = DrxDictStr(info, "uin"), a2 = DrxDictStr(info, "a2"), d2 = DrxDictStr(info, "d2"),
                    key = DrxDictStr(info, "key");
  DRX_LOG(1, kDrxTagGeneral, "notifyRefreshSigsImpl, uin=%s,%d:%d:%d", uin.c_str(), int(a2.size()),
          int(d2.size()), int(key.size()));
  if (uin.empty() || a2.empty() || d2.empty() || key.empty()) return;
  authModule_->notifyRefreshSigs(uin, a2, d2, key);
  packetModule_->ResetHeadState();
}

void DrxAdapter::notifyClearSigsImpl(const Json::Value& info) {
  const std::string uin = DrxDictStr(info, "uin");
  DRX_LOG(1, kDrxTagGeneral, "notifyClearSigsImpl, uin=%s", uin.c_str());
  authModule_->NotifyClearSigs(uin);
}

void DrxAdapter::notifyLogoutImpl() {
  DRX_LOG(1, kDrxTagGeneral, "notifyLogoutImpl");
  authModule_->NotifyLogout();
  packetModule_->CancelAllPackets();
}

void DrxAdapter::assignAuthForQuickReplyImpl(const Json::Value& info) {
  const std::string uin = DrxDictStr(info, "uin"), a2 = DrxDictStr(info, "a2"), d2 = DrxDictStr(info, "d2"),
                    key = DrxDictStr(info, "key"), ksid = DrxDictStr(info, "ksid");
  DRX_LOG(5, kDrxTagGeneral,
          "quick reply assignAuthForQuick a2's len=%d, d2's len=%d, key's len=%d, ksid's len=%d",
          int(a2.size()), int(d2.size()), int(key.size()), int(ksid.size()));
  authModule_->NotifyLoginSuccess(uin, a2, d2, key, ksid);
}

void DrxAdapter::updateDRXParamImpl(const Json::Value& p) {
  auto i = [&](const char* key) { return int32_t(DrxDictInt(p, key)); };
  if (i("connTimeout") + i("pingTimeout") + i("param3") > 0) {
    paramMgr_->DrxUpdateParams(i("connTimeout"), i("pingTimeout"), i("param3"));
  }
  if (i("wifiConnTimeout") + i("xgConnTimeout") > 0) {
    paramMgr_->DrxUpdateConnTimeout(i("wifiConnTimeout"), i("xgConnTimeout"));
  }
  if (i("wifiPkgTimeout") + i("xgPkgTimeout") > 0) {
    paramMgr_->DrxUpdateRecvPkgTimeout(i("wifiPkgTimeout"), i("xgPkgTimeout"));
  }
  if (i("tcpCheck1") + i("tcpCheck2") > 0) {
    paramMgr_->DrxUpdateTcpCheckParams(i("tcpCheck1"), i("tcpCheck2"));
  }
  if (i("pingBlockCheckTimeout") > 0) paramMgr_->DrxUpdatePingBlockCheckTimeout(i("pingBlockCheckTimeout"));
  if (i("networkChangeTimeout") > 0) {
    paramMgr_->DrxUpdateDelayNetworkChangeTimeout(i("networkChangeTimeout"));
  }
  if (Has(p, "openQuickHttp")) paramMgr_->DrxUpdateOpenQuickHttp(i("openQuickHttp"));
  if (Has(p, "updateTelephonyNetworkInfoInstance")) {
    paramMgr_->DrxUpdateTelephonyNetworkInfoInstance(i("updateTelephonyNetworkInfoInstance"));
  }
  if (Has(p, "networkDelayConfig")) networkMgr_->config(DrxDictStr(p, "networkDelayConfig"));
  if (Has(p, "packageCombineConfig")) packetModule_->SetPackageCombineConfig(DrxDictStr(p, "packageCombineConfig"));
  if (Has(p, "packageCombineCmdList")) {
    packetModule_->SetPackageCombineCmdList(DrxDictStr(p, "packageCombineCmdList"));
  }
  if (Has(p, "packageCombineSwitch")) packetModule_->SetPackageCombineSwitch(DrxDictStr(p, "packageCombineSwitch"));
}

void DrxAdapter::updateRegProxyInDRXImpl(const Json::Value& commands) {
  if (!commands.isObject() || commands.empty()) {
    DRX_LOG(1, kDrxTagGeneral, "FATAL ERROR: regProxy Dictionary is nil!!!!!");
    return;
  }
  RegProxyCommands& reg = DrxGlobals::shared().regProxy;
  for (const std::string& name : commands.getMemberNames()) {
    const std::string type = commands[name].isString() ? commands[name].asString() : std::string();
    if (type == "TCP") {
      reg.tcp.insert(name);
    } else if (type == "HTTP") {
      reg.http.insert(name);
    } else {
      DRX_LOG(1, kDrxTagGeneral, "unknown type!!!!!");
    }
  }
}
