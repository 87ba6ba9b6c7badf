// YorPackInfo: one request held back for a later send: a "yor.http"
// request waiting for a tiny id, or a status registration that may be
// resent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imkit/YORSDK/YorProtocols.h"

struct YorPackInfo {
  std::string identifier;
  std::string cmd;
  std::string body;
  int32_t timeout = 0;
  std::shared_ptr<YorReqCallbackProtocol> cb;
  int32_t ResendNum = 0;
};
