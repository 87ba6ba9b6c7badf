// The push families of the room that are not built yet: each handler keeps
// its processor holder and sink, records the pushes it was handed and
// answers false (the push is not decoded and not answered). The sink
// interfaces carry the one event each family raises on the room logic; the
// records they pass come with their families.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/XPlatform/xputil/tag_st_obj.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGPendingCommand.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRefAssign.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfo.h"

struct tagScPushPacketRecv;

// A pending push handler with the sink interface `TSink`.
template <class TSink>
class CAVGPendingPushHandler : public CAVGPendingCommand {
 public:
  using SinkType = TSink;
  ~CAVGPendingPushHandler() override { SetSink(nullptr); }
  void SetSink(TSink* sink) { AVGRefAssign(m_pSink, sink); }
  TSink* GetSink() const { return m_pSink; }
  bool OnRecvScPush(tagScPushPacketRecv* push);

 private:
  TSink* m_pSink = nullptr;
};

namespace Sc0x29_0x2A {
struct tagBanRecord;
}
namespace Sc0x60_0x61 {
struct tagDataRecv;
}

// The ban record of a ban notice (Sc0x29_0x2A.h).
class IBanSink : public CRefCountSafe {
 public:
  virtual void OnNotify(Sc0x29_0x2A::tagBanRecord* notice) = 0;
};

namespace Sc0x23_0x24 {
// Receives the re-assembled frame of a multi-part push.
class IMergePacketSink : public CRefCountSafe {
 public:
  virtual void OnNotify(const uint8_t* bytes, uint32_t length) = 0;
};
class CScPushHandler : public CAVGPendingPushHandler<IMergePacketSink> {};
}  // namespace Sc0x23_0x24

namespace Sc0x60_0x61 {
// The group-video security setting's on/off value.
class IGroupVideoSecuritySetNotifySink : public CRefCountSafe {
 public:
  virtual void OnNotify(uint8_t value) = 0;
};
class CScPushHandler : public CAVGPendingPushHandler<IGroupVideoSecuritySetNotifySink> {};
}  // namespace Sc0x60_0x61

template <class TSink>
bool CAVGPendingPushHandler<TSink>::OnRecvScPush(tagScPushPacketRecv* push) {
  return Refuse("OnRecvScPush", {push ? 1u : 0u});
}
