// The sink interfaces of the room's push families that raise one event on
// the room logic, and the handlers that carry them: the ban notice's sink
// (its family is Sc0x29_0x2A.h), the multi-part push (Sc0x23_0x24.h) and
// the security push (Sc0x60_0x61.h).
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x23_0x24.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x60_0x61.h"

namespace Sc0x29_0x2A {
struct tagBanRecord;
}

// The ban record of a ban notice (Sc0x29_0x2A.h).
class IBanSink : public CRefCountSafe {
 public:
  virtual void OnNotify(Sc0x29_0x2A::tagBanRecord* notice) = 0;
};
