// The audio/video state change 0x25 and its reply 0x26: the change type
// byte and a reserved word out; the change result and one more word back.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

namespace Cs0x25_0x26 {

inline constexpr uint16_t kSubCmdSend = 0x25;
inline constexpr uint16_t kSubCmdReply = 0x26;

struct tagDataSend : public tagCsCmdDataSend {
  tagDataSend() : tagCsCmdDataSend(kSubCmdSend, kSubCmdReply) {}
  uint8_t eChangeType = 0;
  uint32_t dwReserved = 0;
};

struct tagDataReply : public tagCsCmdDataReply {
  tagDataReply() : tagCsCmdDataReply(kSubCmdReply) {}
  uint32_t eChangeResult = 0;
  uint32_t dwValue = 0;
};

class CCmdCodec : public CBICmdCodecBase<tagDataSend, tagDataReply> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

}  // namespace Cs0x25_0x26

class IAVGChangeAVStateCallback : public CRefCountSafe {
 public:
  // `changeType` is the request's; `changeResult` the reply's, 0 without
  // one.
  virtual void OnCallback(int32_t result, Cs0x25_0x26::tagDataReply* reply, uint32_t changeType,
                          uint32_t changeResult) = 0;
};

namespace Cs0x25_0x26 {

class CCsCmdJob : public CAVGCsCmdJobT<tagDataSend, tagDataReply, CCmdCodec, IAVGChangeAVStateCallback> {
 public:
  // Sends the change (outcome on the main thread); false while one is
  // pending or when nothing can be sent.
  bool ChangeAVState(uint32_t changeType, IAVGChangeAVStateCallback* callback);

 protected:
  void Callback(int32_t result, tagDataSend* send, tagDataReply* reply) override;
};

}  // namespace Cs0x25_0x26
