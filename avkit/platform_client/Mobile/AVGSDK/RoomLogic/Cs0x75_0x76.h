// The mic data read 0x75 and its reply 0x76: a mask naming the wanted
// items (one bit per flag) out; back a word, an item count and the items,
// each a type, a length and its own bytes.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

namespace Cs0x75_0x76 {

inline constexpr uint16_t kSubCmdSend = 0x75;
inline constexpr uint16_t kSubCmdReply = 0x76;

struct tagDataSend : public tagCsCmdDataSend {
  tagDataSend() : tagCsCmdDataSend(kSubCmdSend, kSubCmdReply) {}
  // Bits 0x1, 0x2, 0x4, 0x8 and 0x10 for flags 1 to 5.
  uint32_t dwItemMask = 0;
  uint16_t wReserved = 0;
};

// The room's mic items; an item the reply does not carry stays 0.
struct tagMicItems {
  uint32_t dwItem2 = 0;
  uint32_t dwItem3 = 0;
  uint8_t cItem4 = 0;
  uint8_t cItem5 = 0;
  uint32_t dwItem1First = 0;
  uint32_t dwItem1Second = 0;
  tag_bi_buf bufItem1;
};

struct tagDataReply : public tagCsCmdDataReply {
  tagDataReply() : tagCsCmdDataReply(kSubCmdReply) {}
  uint16_t wFirst = 0;
  // As announced; not compared with the items found.
  uint16_t wCount = 0;
  tagMicItems items;
};

class CCmdCodec : public CBICmdCodecBase<tagDataSend, tagDataReply> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

// Reads the head and bytes of the next mic item (type u16, length u16,
// the bytes by reference into the body); false at the end of the body or
// when the item is cut (broken-codec lines then).
bool ReadMicItem(CBIPack& pack, uint16_t& type, const unsigned char*& bytes, uint16_t& length);

}  // namespace Cs0x75_0x76

class IAVMicGetDataCallback : public CRefCountSafe {
 public:
  // Without a reply (a time-out) `reply` and `items` are null; `value` is
  // always 0.
  virtual void OnMicGetData(int32_t result, Cs0x75_0x76::tagDataReply* reply, Cs0x75_0x76::tagMicItems* items,
                            uint32_t value) = 0;
};

namespace Cs0x75_0x76 {

class MicGetDataJop : public CAVGCsCmdJobT<tagDataSend, tagDataReply, CCmdCodec, IAVMicGetDataCallback> {
 public:
  // Asks for the items whose flags are non-zero; false while one is pending
  // or without a processor (the caller hears nothing then).
  bool MicGetData(int32_t flag1, int32_t flag2, int32_t flag3, int32_t flag4, int32_t flag5,
                  IAVMicGetDataCallback* callback);

 protected:
  void Callback(int32_t result, tagDataSend* send, tagDataReply* reply) override;
};

}  // namespace Cs0x75_0x76
