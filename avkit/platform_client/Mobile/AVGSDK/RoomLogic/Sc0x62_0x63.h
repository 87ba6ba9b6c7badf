// The server kick-out push 0x62, answered with 0x63: of its four fields
// only the client type is passed on, to the room logic's sink.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGScPushCodec.h"

namespace Sc0x62_0x63 {

inline constexpr uint16_t kSubCmdPush = 0x62;
inline constexpr uint16_t kSubCmdReply = 0x63;

struct tagDataRecv : public tagScPushDataRecv {
  uint32_t dwFirst = 0;
  uint16_t wSecond = 0;
  uint8_t cClientType = 0;
  uint32_t dwLast = 0;
};

struct tagDataReply : public tagScPushDataReply {
  tagDataReply() : tagScPushDataReply(kSubCmdReply) {}
};

class CCmdCodec : public CAVGScPushCodecT<tagDataReply, tagDataRecv> {
 protected:
  void DecodeBody(tag_st_obj* context) override;
};

class IServerKickOutSink : public CRefCountSafe {
 public:
  virtual void OnServerKickOut(uint8_t clientType) = 0;
};

class CScPushHandler
    : public CAVGScPushHandlerT<tagDataRecv, tagDataReply, CCmdCodec, IServerKickOutSink> {
 public:
  // False when either record is null.
  bool HandleRecvData(tagDataRecv* push, tagDataReply* reply) override;
};

}  // namespace Sc0x62_0x63
