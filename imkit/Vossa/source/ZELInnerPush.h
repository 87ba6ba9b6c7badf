// ZELInnerPush: registers the kit's push and status-registration listeners
// with the transport at start-up. Until the push service exists nothing is
// registered: pushes and status results of the transport reach no one.
//
// ZELInnerYorLogListenerProtocol: the transport's log lines, written through
// the shared manager's log:tag:msg:.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/YORSDK/YorProtocols.h"

class ZELInnerPush {
 public:
  static ZELInnerPush& sharedInstance();
  void InitPushConfig();

 private:
  ZELInnerPush() = default;
};

class ZELInnerYorLogListenerProtocol : public YorLogListenerProtocol {
 public:
  void log(int32_t type, const std::string& tag, const std::string& msg) override;
};
