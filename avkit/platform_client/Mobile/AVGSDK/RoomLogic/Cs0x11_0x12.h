// The quit 0x11 and its reply 0x12: the quit mode flag and a reserved word
// out, one reply value back. The quit handler builds and sends it.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

namespace Cs0x11_0x12 {

inline constexpr uint16_t kSubCmdSend = 0x11;
inline constexpr uint16_t kSubCmdReply = 0x12;

struct tagDataSend : public tagCsCmdDataSend {
  tagDataSend() : tagCsCmdDataSend(kSubCmdSend, kSubCmdReply) {}
  // 1 when the caller's quit mode is 1, else 0.
  uint32_t dwQuitMode = 0;
  uint32_t dwReserved = 0;
};

struct tagDataReply : public tagCsCmdDataReply {
  tagDataReply() : tagCsCmdDataReply(kSubCmdReply) {}
  uint32_t dwReplyValue = 0;
};

// A new quit record for `quitFlag`, with one reference for the caller.
tagDataSend* NewDataSend(uint32_t quitFlag);

class CCmdCodec : public CBICmdCodecBase<tagDataSend, tagDataReply> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

}  // namespace Cs0x11_0x12
