// The group-video security push 0x60, answered with 0x61 (one u32, 0): three
// flag bytes, a UTF-8 text and a 32-bit value. The sink is told one on/off
// value, the bitwise AND of the three flags; the text and the value are
// read and not used.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGScPushCodec.h"

namespace Sc0x60_0x61 {

inline constexpr uint16_t kSubCmdPush = 0x60;
inline constexpr uint16_t kSubCmdReply = 0x61;

struct tagDataRecv : public tagScPushDataRecv {
  uint8_t cFlag1 = 0;
  uint8_t cFlag2 = 0;
  uint8_t cFlag3 = 0;
  tag_bi_stru16 strText;
  uint32_t dwValue = 0;
};

struct tagDataReply : public tagScPushDataReply {
  tagDataReply() : tagScPushDataReply(kSubCmdReply) {}
};

class CCmdCodec : public CAVGScPushCodecT<tagDataReply, tagDataRecv> {
 protected:
  void DecodeBody(tag_st_obj* context) override;
};

// Takes the room's video security setting: non-zero is on.
class IGroupVideoSecuritySetNotifySink : public CRefCountSafe {
 public:
  virtual void OnNotify(uint8_t value) = 0;
};

class CScPushHandler
    : public CAVGScPushHandlerT<tagDataRecv, tagDataReply, CCmdCodec, IGroupVideoSecuritySetNotifySink> {
 public:
  // False (no reply) when either record is missing.
  bool HandleRecvData(tagDataRecv* push, tagDataReply* reply) override;
};

}  // namespace Sc0x60_0x61
