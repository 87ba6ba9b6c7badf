#include "imkit/DrxSDK/source/net/DRXNetworkMgrModule.h"

#include "imkit/DrxSDK/source/DrxLog.h"

namespace {
constexpr const char* kTag = "@XX";
}

void DRXNetworkMgrModule::Init(IDRXNetworkMgrObserver* observer, IDRXDataDelegate* delegate) {
  (void)observer, (void)delegate;
  netEnv_ = std::make_unique<DRXNetworkEnv>();
}

void DRXNetworkMgrModule::DrxConnect(bool isBgConn) {
  DRX_LOG(1, "@NC", "====## DrxConnect, isBgConn:%d", isBgConn ? 1 : 0);
}

void DRXNetworkMgrModule::DrxDisConnect() { DRX_LOG(5, kTag, "DrxDisConnect"); }

bool DRXNetworkMgrModule::reconnectCheck(int32_t reason) {
  (void)reason;
  return false;
}

bool DRXNetworkMgrModule::reconnectCheckHttp(int32_t reason) {
  (void)reason;
  return false;
}

bool DRXNetworkMgrModule::insureConnected() {
  DRX_LOG(5, kTag, "network keep disconnect, return");
  return false;
}
