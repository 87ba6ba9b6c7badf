// The mic data push 0x79, answered with 0x80 and an empty body: an item
// count, then items (type, length, their own bytes) until that many known
// items are read or the body ends. Unknown types are skipped and not
// counted.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

namespace Sc0x79_0x80 {

inline constexpr uint16_t kSubCmdPush = 0x79;
inline constexpr uint16_t kSubCmdReply = 0x80;

struct tagMemberEntry {
  uint64_t u64Uin = 0;
  uint16_t wValue1 = 0;
  uint16_t wValue2 = 0;
};

struct tagItem1 {
  uint8_t cValue = 0;
  uint32_t dwValue = 0;
  uint64_t u64Value = 0;
  std::vector<tagMemberEntry> entries;
};

struct tagDataRecv : public tagScPushDataRecv {
  uint16_t wCount = 0;
  // The bitwise OR of the type numbers of the known items read.
  uint32_t dwPresence = 0;
  uint32_t dwItem2 = 0;
  uint32_t dwItem3 = 0;
  uint8_t cItem4 = 0;
  uint8_t cItem5 = 0;
  tagItem1 item1;
};

struct tagDataReply : public tagScPushDataReply {
  tagDataReply() : tagScPushDataReply(kSubCmdReply) {}
};

class CCmdCodec : public CBICmdCodecBase<tagDataReply, tagDataRecv> {
 protected:
  // The reply has no body.
  bool EncodeBody() override { return true; }
  void DecodeBody(tag_st_obj* context) override;
};

}  // namespace Sc0x79_0x80

// Would hear the pushed items; the room sets none.
class IMicDataSink : public CRefCountSafe {
 public:
  virtual void OnMicData(uint32_t presence, Sc0x79_0x80::tagDataRecv* items) = 0;
};

namespace Sc0x79_0x80 {

class CScPushJob : public CAVGScPushHandlerT<tagDataRecv, tagDataReply, CCmdCodec, IMicDataSink> {
 public:
  bool HandleRecvData(tagDataRecv* push, tagDataReply* reply) override;
};

}  // namespace Sc0x79_0x80
