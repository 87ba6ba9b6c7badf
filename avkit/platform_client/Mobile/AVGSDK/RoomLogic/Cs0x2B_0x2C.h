// The room option change 0x2B and its reply 0x2C: the security, video and
// audio flags (one byte each) and a reserved word out; one word back. The
// flags' meanings are the server's and pass through unchanged.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRightCmdJobT.h"

namespace Cs0x2B_0x2C {

inline constexpr uint16_t kSubCmdSend = 0x2B;
inline constexpr uint16_t kSubCmdReply = 0x2C;

struct tagDataSend : public tagCsCmdDataSend {
  tagDataSend() : tagCsCmdDataSend(kSubCmdSend, kSubCmdReply) {}
  uint8_t eSecurityFlag = 0;
  uint8_t eVideoFlag = 0;
  uint8_t eAudioFlag = 0;
  uint32_t dwReserved = 0;
  bool WriteBody(CBIPack& pack) const {
    return pack.AddByte(eSecurityFlag) && pack.AddByte(eVideoFlag) && pack.AddByte(eAudioFlag) &&
           pack.AddDWord(dwReserved, true);
  }
};

using tagDataReply = tagAVGValueReplyT<kSubCmdReply>;
using CCmdCodec = CAVGValueReplyCodecT<tagDataSend, tagDataReply>;

}  // namespace Cs0x2B_0x2C

class IAVGModifyOptionCallback : public CRefCountSafe {
 public:
  // The three flags are the request's (non-zero is true), false when the
  // request is gone.
  virtual void OnCallback(int32_t result, Cs0x2B_0x2C::tagDataReply* reply, bool securityFlag,
                          bool videoFlag, bool audioFlag) = 0;
};

namespace Cs0x2B_0x2C {

class CCsCmdJob : public CAVGCsCmdJobT<tagDataSend, tagDataReply, CCmdCodec, IAVGModifyOptionCallback> {
 public:
  // Sends the low byte of each flag (outcome on the main thread); false
  // while one is pending or when nothing can be sent.
  bool ModifyOption(uint32_t securityFlag, uint32_t videoFlag, uint32_t audioFlag,
                    IAVGModifyOptionCallback* callback);

 protected:
  void Callback(int32_t result, tagDataSend* send, tagDataReply* reply) override;
};

}  // namespace Cs0x2B_0x2C
