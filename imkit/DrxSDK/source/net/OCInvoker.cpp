#include "imkit/DrxSDK/source/net/OCInvoker.h"

#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"
#include "imkit/DrxSDK/source/net/CConnModeInfo.h"
#include "imkit/DrxSDK/source/net/CServerListInfo.h"
#include "imkit/DrxSDK/source/net/DRXRDMEventReporter.h"
#include "imkit/DrxSDK/source/net/IDRXNetworkMgrInterface.h"
#include "imkit/DrxSDK/source/net/SSIDMgr.h"
#include "platform/Clock.h"

namespace {
constexpr int kNameLength = 33;
}

std::string OCInvoker::GetWifiNameOfBssid(const std::string& bssid) {
  char name[kNameLength] = {0};
  auto* mgr = DrxGlobals::shared().networkMgr;
  SSIDMgr::instance().getNameStringOfBSSID(bssid.c_str(), mgr && mgr->IsWifi(), name, kNameLength);
  name[kNameLength - 1] = 0;
  return std::string(name);
}

void OCInvoker::SaveWifiName(const std::string& bssid, const std::string& name) {
  SSIDMgr::instance().saveSSID(bssid.c_str(), name.c_str());
}

void OCInvoker::RemoveServerListInfos() {
  SSIDMgr::instance().removeServerListInfos();
  if (auto* info = DrxGlobals::shared().serverListInfo) info->Clear();
  if (auto* mode = DrxGlobals::shared().connModeInfo) mode->ResetStoredMode();
}

void OCInvoker::ReportHttpRequestResult(int32_t result) {
  DRXRDMEventReporter::instance().updateConnAndRecvEvent_HttpRequestRes(result);
}

std::string OCInvoker::GetBundleVersion() { return DRXDeviceInfo::GetBundleVersion(); }

int64_t OCInvoker::GetCurrentTimeMs() { return plat::Clock::current().unixMillis(); }
