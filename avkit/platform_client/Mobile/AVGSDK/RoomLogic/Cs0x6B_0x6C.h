// The work mode change 0x6B and its reply 0x6C: the mode left and the mode
// entered (u16 each) and a reserved word out, the server's answer value
// back.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRightCmdJobT.h"

namespace Cs0x6B_0x6C {
inline constexpr uint16_t kSubCmdSend = 0x6B;
inline constexpr uint16_t kSubCmdReply = 0x6C;

struct tagDataSend : public tagCsCmdDataSend {
  tagDataSend() : tagCsCmdDataSend(kSubCmdSend, kSubCmdReply) {}
  uint16_t eSrcMode = 0;
  uint16_t eDstMode = 0;
  uint32_t dwReserved = 0;
  bool WriteBody(CBIPack& pack) const {
    return pack.AddWord(eSrcMode, true) && pack.AddWord(eDstMode, true) && pack.AddDWord(dwReserved, true);
  }
};
using tagDataReply = tagAVGValueReplyT<kSubCmdReply>;
using CCmdCodec = CAVGValueReplyCodecT<tagDataSend, tagDataReply>;
}  // namespace Cs0x6B_0x6C

class IAVGChangeWorkModeCallback : public CRefCountSafe {
 public:
  // The modes are the request's (0 when there is none).
  virtual void OnCallback(int32_t result, Cs0x6B_0x6C::tagDataReply* reply, uint32_t eSrcMode,
                          uint32_t eDstMode) = 0;
};

namespace Cs0x6B_0x6C {
class CCsCmdJob : public CAVGCsCmdJobT<tagDataSend, tagDataReply, CCmdCodec, IAVGChangeWorkModeCallback> {
 public:
  // Sends the change (outcome on the main thread); false while one is
  // pending or without a processor.
  bool ChangeWorkMode(uint32_t eSrcMode, uint32_t eDstMode, IAVGChangeWorkModeCallback* callback);

 protected:
  void Callback(int32_t result, tagDataSend* send, tagDataReply* reply) override;
};
}  // namespace Cs0x6B_0x6C
