// The embedded command 0x73 and its reply 0x74: a small command of its own
// (a 16-bit type and the bytes its sender packed) inside one room command.
// The job is reusable: several embedded commands may wait for their
// replies at once, and every outcome goes to the callback given last.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

namespace Cs0x73_0x74 {

inline constexpr uint16_t kSubCmdSend = 0x73;
inline constexpr uint16_t kSubCmdReply = 0x74;
// The body's length travels in 16 bits.
inline constexpr uint32_t kMaxBodyBytes = 0xFFFF;

struct tagDataSend : public tagCsCmdDataSend {
  tagDataSend() : tagCsCmdDataSend(kSubCmdSend, kSubCmdReply) {}
  uint16_t wType = 0;
  CBIBuffer body;
};

struct tagDataReply : public tagCsCmdDataReply {
  tagDataReply() : tagCsCmdDataReply(kSubCmdReply) {}
  uint32_t dwValue1 = 0;
  uint32_t dwValue2 = 0;
};

class CCmdCodec : public CBICmdCodecBase<tagDataSend, tagDataReply> {
 protected:
  // Refuses a body too long for its length field.
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

}  // namespace Cs0x73_0x74

class IAVEmbedCmdCallback : public CRefCountSafe {
 public:
  // `type`, `body` and `length` are the request's; the reply is null on a
  // time-out.
  virtual void OnCallback(int32_t result, uint16_t type, const uint8_t* body, uint32_t length,
                          Cs0x73_0x74::tagDataReply* reply) = 0;
};

namespace Cs0x73_0x74 {

class CCsCmdJob : public CAVGCsCmdJobT<tagDataSend, tagDataReply, CCmdCodec, IAVEmbedCmdCallback> {
 public:
  CCsCmdJob() { m_cReusable = 1; }
  // Sends one embedded command with `callback` in place of the one held;
  // true when the processor took it (a refusal reaches nobody).
  bool SendEmbedCmd(uint16_t type, const CBIBuffer& body, IAVEmbedCmdCallback* callback);

 protected:
  void Callback(int32_t result, tagDataSend* send, tagDataReply* reply) override;
};

}  // namespace Cs0x73_0x74
