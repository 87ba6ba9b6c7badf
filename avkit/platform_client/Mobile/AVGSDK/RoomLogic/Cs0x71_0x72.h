// The room administrator change 0x71 and its reply 0x72: the target
// member, the change type byte and a reserved word out; one word back.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRightCmdJobT.h"

namespace Cs0x71_0x72 {

inline constexpr uint16_t kSubCmdSend = 0x71;
inline constexpr uint16_t kSubCmdReply = 0x72;

struct tagDataSend : public tagCsCmdDataSend {
  tagDataSend() : tagCsCmdDataSend(kSubCmdSend, kSubCmdReply) {}
  uint64_t u64Target = 0;
  uint8_t eType = 0;
  uint32_t dwReserved = 0;
  bool WriteBody(CBIPack& pack) const {
    return pack.AddQWord(u64Target, true) && pack.AddByte(eType) && pack.AddDWord(dwReserved, true);
  }
};

using tagDataReply = tagAVGValueReplyT<kSubCmdReply>;
using CCmdCodec = CAVGValueReplyCodecT<tagDataSend, tagDataReply>;

}  // namespace Cs0x71_0x72

class IAVGModifyGAdminCallback : public CRefCountSafe {
 public:
  // `type` is the request's (0 when the request is gone).
  virtual void OnCallback(int32_t result, Cs0x71_0x72::tagDataReply* reply, uint32_t type) = 0;
};

namespace Cs0x71_0x72 {

class CCsCmdJob : public CAVGCsCmdJobT<tagDataSend, tagDataReply, CCmdCodec, IAVGModifyGAdminCallback> {
 public:
  // Sends the change (outcome on the main thread); false while one is
  // pending or when nothing can be sent.
  bool ModifyGAdmin(uint64_t target, uint32_t type, IAVGModifyGAdminCallback* callback);

 protected:
  void Callback(int32_t result, tagDataSend* send, tagDataReply* reply) override;
};

}  // namespace Cs0x71_0x72
