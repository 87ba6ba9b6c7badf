// The share-right release 0x7D and its reply 0x7E: the right's type and a
// reserved word out, the server's answer value back.
#pragma once

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x7B_0x7C.h"

namespace Cs0x7D_0x7E {
inline constexpr uint16_t kSubCmdSend = 0x7D;
inline constexpr uint16_t kSubCmdReply = 0x7E;
using tagDataSend = tagAVGShareRightSendT<kSubCmdSend, kSubCmdReply>;
using tagDataReply = tagAVGValueReplyT<kSubCmdReply>;
using CCmdCodec = CAVGValueReplyCodecT<tagDataSend, tagDataReply>;
extern const char kName[];
}  // namespace Cs0x7D_0x7E

class IAVGReleaseShareRightCallback : public CRefCountSafe {
 public:
  virtual void OnCallback(int32_t result, Cs0x7D_0x7E::tagDataReply* reply, uint32_t eType) = 0;
};

namespace Cs0x7D_0x7E {
class CCsCmdJob : public CAVGShareRightJobT<tagDataSend, tagDataReply, IAVGReleaseShareRightCallback, kName> {
 public:
  bool ReleaseShareRight(uint32_t eType, IAVGReleaseShareRightCallback* callback) { return Start(eType, callback); }
};
}  // namespace Cs0x7D_0x7E
