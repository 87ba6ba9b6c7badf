// ZELInnerRequest: the public layer's one way of sending a command on the
// transport. Bodies go out as given (callers add the length prefix);
// results come back on the main thread through a ZELInnerYORProtocol.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/Vossa/source/ZELInnerListener.h"

class ZELInnerRequest {
 public:
  // With at least one block: an adapter and time-out 0; with neither: no
  // adapter and time-out 1.
  static void request(const std::string& identifier, const std::string& cmd,
                      const std::string& body, ZELDataBlock succ, ZELFailBlock fail);
  // Always an adapter, with the given time-out.
  static void request(const std::string& identifier, const std::string& cmd,
                      const std::string& body, int32_t timeout, ZELDataBlock succ,
                      ZELFailBlock fail);
  // For the shared manager's current user (the empty identifier without one).
  static void request(const std::string& cmd, const std::string& body, int32_t timeout,
                      ZELDataBlock succ, ZELFailBlock fail);
};
