#include "imkit/DrxSDK/source/net/DRXHttpEngineEx.h"

#include "imkit/DrxSDK/source/DrxLog.h"

void DRXHttpEngineEx::buildHttpConnect(const char* reasonName, int32_t reason, bool isWifi,
                                       bool isChangeIP) {
  (void)reasonName, (void)reason, (void)isChangeIP;
  DRX_LOG(1, "@NN", "Http engineEx - build connect start");
  isWifi_ = isWifi;
  tryCount_ = 0;
  state_ = kConnecting;
  if (event_) event_->onHttpConnectStart();
  state_ = kIdle;
  if (event_) event_->onHttpConnectEnd(false);
}

void DRXHttpEngineEx::clearHttpConnect() {
  if (state_ == kIdle) return;
  DRX_LOG(1, "@NN", "## HTTP clear connect");
  state_ = kIdle;
  if (event_) event_->onHttpDisConnect();
}
