// The ban of another member, 0x27, and its reply 0x28: the member's user
// id, the ban type and a duration (always 0) out; the user id, the ban
// result, the seconds and a reserved word back. A reply about another
// member than the one asked for is refused.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

namespace Cs0x27_0x28 {

inline constexpr uint16_t kSubCmdSend = 0x27;
inline constexpr uint16_t kSubCmdReply = 0x28;

struct tagDataSend : public tagCsCmdDataSend {
  tagDataSend() : tagCsCmdDataSend(kSubCmdSend, kSubCmdReply) {}
  uint64_t u64Uin = 0;
  uint8_t cBanType = 0;
  uint32_t dwDuration = 0;
};

struct tagDataReply : public tagCsCmdDataReply {
  tagDataReply() : tagCsCmdDataReply(kSubCmdReply) {}
  uint64_t u64Uin = 0;
  uint32_t dwBanResult = 0;
  uint32_t dwSecond = 0;
  uint32_t dwReserved = 0;
};

class CCmdCodec : public CBICmdCodecBase<tagDataSend, tagDataReply> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

}  // namespace Cs0x27_0x28

class IAVGBanCallback : public CRefCountSafe {
 public:
  // `uin` is the member the ban was asked for; the last three values are
  // the reply's (0 without one).
  virtual void OnBanResult(int32_t result, Cs0x27_0x28::tagDataReply* reply, uint64_t uin,
                           uint32_t banType, uint32_t banResult, uint32_t seconds) = 0;
};

namespace Cs0x27_0x28 {

class CCsCmdJob : public CAVGCsCmdJobT<tagDataSend, tagDataReply, CCmdCodec, IAVGBanCallback> {
 public:
  // Sends the ban (outcome on the main thread); false while one is pending.
  bool Ban(uint64_t uin, uint32_t banType, IAVGBanCallback* callback);

 protected:
  void HandleReplyData(int32_t& result, tagDataSend* send, tagDataReply* reply) override;
  void Callback(int32_t result, tagDataSend* send, tagDataReply* reply) override;
};

}  // namespace Cs0x27_0x28
