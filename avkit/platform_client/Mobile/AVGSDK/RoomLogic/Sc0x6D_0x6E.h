// The OC notify push 0x6D and its reply 0x6E: the server asks the client
// to start (any non-zero operation) or stop probing the OC server at the
// given address and port; the reply echoes the operation.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

namespace Sc0x6D_0x6E {

inline constexpr uint16_t kSubCmdPush = 0x6D;
inline constexpr uint16_t kSubCmdReply = 0x6E;

struct tagDataRecv : public tagScPushDataRecv {
  uint8_t cOper = 0;
  uint32_t dwOCIp = 0;
  uint16_t wOCPort = 0;
  // Kept, not interpreted.
  tag_bi_buf bufExtra;
};

struct tagDataReply : public tagScPushDataReply {
  tagDataReply() : tagScPushDataReply(kSubCmdReply) {}
  uint8_t cOper = 0;
  uint32_t dwReserve1 = 0;
  uint32_t dwReserve2 = 0;
};

class CCmdCodec : public CBICmdCodecBase<tagDataReply, tagDataRecv> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

// An OC notice: 1 to start, 0 to stop probing the OC server at `ip` (host
// order) and `port`.
class IOCNotifySink : public CRefCountSafe {
 public:
  virtual void OnOCNotify(int32_t operation, uint32_t ip, uint16_t port) = 0;
};

class CScPushHandler : public CAVGScPushHandlerT<tagDataRecv, tagDataReply, CCmdCodec, IOCNotifySink> {
 public:
  // False (nothing answered) when either record is missing.
  bool HandleRecvData(tagDataRecv* push, tagDataReply* reply) override;
};

}  // namespace Sc0x6D_0x6E
