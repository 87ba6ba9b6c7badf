// The ban notice push 0x29, answered with 0x2A: the ban type, the member,
// the time, the remaining time and a reserved word. The sink is handed a
// ban record (banned when the type is 1); the time fields are the server's
// and pass through unchanged.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomPushHandlers.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGScPushCodec.h"

namespace Sc0x29_0x2A {

inline constexpr uint16_t kSubCmdPush = 0x29;
inline constexpr uint16_t kSubCmdReply = 0x2A;

struct tagDataRecv : public tagScPushDataRecv {
  uint8_t cType = 0;
  uint64_t u64Uin = 0;
  uint32_t dwTime = 0;
  uint32_t dwRemainTime = 0;
  uint32_t dwReserve = 0;
};

struct tagDataReply : public tagScPushDataReply {
  tagDataReply() : tagScPushDataReply(kSubCmdReply) {}
};

// What the sink is told; it lives for the sink's call only.
struct tagBanRecord {
  bool bBan = false;
  uint64_t u64Uin = 0;
  uint32_t dwTime = 0;
  uint32_t dwRemainTime = 0;
  uint32_t dwReserve = 0;
};

class CCmdCodec : public CAVGScPushCodecT<tagDataReply, tagDataRecv> {
 protected:
  void DecodeBody(tag_st_obj* context) override;
};

class CScPushJob : public CAVGScPushHandlerT<tagDataRecv, tagDataReply, CCmdCodec, IBanSink> {
 public:
  // False (no reply) when either record is null.
  bool HandleRecvData(tagDataRecv* push, tagDataReply* reply) override;
};

}  // namespace Sc0x29_0x2A
