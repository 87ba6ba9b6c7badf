// YorStatusHBAdapter: the callback of one heartbeat round's hellos. A
// reply that carries a new interval restarts the heartbeat with it.
#pragma once

#include "imkit/YORSDK/YorProtocols.h"

class YorSDKProxy;

class YorStatusHBAdapter : public YorReqCallbackProtocol {
 public:
  explicit YorStatusHBAdapter(YorSDKProxy& proxy) : proxy_(proxy) {}
  void onReqSucc(const std::string& body) override;
  void onReqFail(int32_t reason) override;

 private:
  YorSDKProxy& proxy_;
};
