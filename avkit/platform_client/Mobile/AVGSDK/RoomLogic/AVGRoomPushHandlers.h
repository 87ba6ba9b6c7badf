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
class IMicDataSink : public CRefCountSafe {};
class IEmbedCmdSink : public CRefCountSafe {};

namespace Sc0x23_0x24 {
// Receives the re-assembled frame of a multi-part push.
class IMergePacketSink : public CRefCountSafe {
 public:
  virtual void OnNotify(const uint8_t* bytes, uint32_t length) = 0;
};
class CScPushHandler : public CAVGPendingPushHandler<IMergePacketSink> {};
}  // namespace Sc0x23_0x24

namespace Sc0x4F_0x50 {
// The members whose video state the push tells (their records held).
struct tagDataRecv : public tagScPushDataRecv {
  std::vector<CScopePtr<tagAVGUserInfo>> users;
};
// The decoded member video states.
class IUserVideoStateSink : public CRefCountSafe {
 public:
  virtual void OnNotify(tagDataRecv* states) = 0;
};
class CScPushJob : public CAVGPendingPushHandler<IUserVideoStateSink> {};
}  // namespace Sc0x4F_0x50

namespace Sc0x60_0x61 {
// The decoded group-video security setting.
class IGroupVideoSecuritySetNotifySink : public CRefCountSafe {
 public:
  virtual void OnNotify(tagDataRecv* setting) = 0;
};
class CScPushHandler : public CAVGPendingPushHandler<IGroupVideoSecuritySetNotifySink> {};
}  // namespace Sc0x60_0x61

namespace Sc0x6D_0x6E {
// An OC notice: the operation (0 stop, 1 start), the OC server's address
// (host order) and port.
class IOCNotifySink : public CRefCountSafe {
 public:
  virtual void OnOCNotify(int32_t operation, uint32_t ip, uint16_t port) = 0;
};
class CScPushHandler : public CAVGPendingPushHandler<IOCNotifySink> {};
}  // namespace Sc0x6D_0x6E

namespace Sc0x79_0x80 {
class CScPushJob : public CAVGPendingPushHandler<IMicDataSink> {};
}  // namespace Sc0x79_0x80

namespace Sc0x64_0x65 {
struct tagDataRecv : public tagScPushDataRecv {};
struct tagDataReply : public tagScPushDataReply {
  tagDataReply() : tagScPushDataReply(0x65) {}
};
// Decoding a push body answers false (nothing is known of its fields yet).
class CCmdCodec {
 public:
  bool DecodePush(const unsigned char* bytes, uint32_t length, tagDataRecv** out) {
    (void)bytes;
    (void)length;
    (void)out;
    return false;
  }
};
// Hands a decoded push and its reply to the sink (pending: records the call
// and answers false, the reply is left as prepared).
class CScPushJob : public CAVGPendingPushHandler<IEmbedCmdSink> {
 public:
  bool HandleRecvData(tagDataRecv* recv, tagDataReply* reply) {
    return Refuse("HandleRecvData", {recv ? 1u : 0u, reply ? 1u : 0u});
  }
};
}  // namespace Sc0x64_0x65

template <class TSink>
bool CAVGPendingPushHandler<TSink>::OnRecvScPush(tagScPushPacketRecv* push) {
  return Refuse("OnRecvScPush", {push ? 1u : 0u});
}
