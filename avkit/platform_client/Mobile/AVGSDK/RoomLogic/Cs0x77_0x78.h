// The mic data change 0x77 and its reply 0x78: the mic value (u32) and two
// 16-byte data blocks out; back a list of numbered items, of which items 1
// to 5 fill the reply's five slots and set bits of its presence mask.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdJobT.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

namespace Cs0x77_0x78 {

inline constexpr uint16_t kSubCmdSend = 0x77;
inline constexpr uint16_t kSubCmdReply = 0x78;
inline constexpr uint32_t kBlockBytes = 16;
inline constexpr uint32_t kItemSlots = 5;
// Presence mask bits: item 1, item 2, items 4 and 5 (item 3 sets none).
inline constexpr uint32_t kMaskItem1 = 0x01;
inline constexpr uint32_t kMaskItem2 = 0x02;
inline constexpr uint32_t kMaskItem4And5 = 0x10;

struct tagDataSend : public tagCsCmdDataSend {
  tagDataSend() : tagCsCmdDataSend(kSubCmdSend, kSubCmdReply) {}
  uint32_t dwMicValue = 0;
  uint8_t cData1[kBlockBytes] = {};
  uint8_t cData2[kBlockBytes] = {};
};

struct tagItem {
  uint32_t dwValue = 0;
  tag_bi_stru16 strText;
};

struct tagDataReply : public tagCsCmdDataReply {
  tagDataReply() : tagCsCmdDataReply(kSubCmdReply) {}
  uint32_t dwMask = 0;
  // Not carried by this reply.
  uint16_t wReserved = 0;
  uint32_t dwReserved = 0;
  // Slot i holds item i + 1.
  tagItem items[kItemSlots];
};

class CCmdCodec : public CBICmdCodecBase<tagDataSend, tagDataReply> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
};

}  // namespace Cs0x77_0x78

class IAVMicChangeDataCallback : public CRefCountSafe {
 public:
  // `items` are the reply's five slots (empty without a reply), `mask` its
  // presence mask.
  virtual void OnMicChangeData(int32_t result, Cs0x77_0x78::tagDataReply* reply,
                               const Cs0x77_0x78::tagItem* items, uint32_t mask) = 0;
};

namespace Cs0x77_0x78 {

class MicSetDataJop
    : public CAVGCsCmdJobT<tagDataSend, tagDataReply, CCmdCodec, IAVMicChangeDataCallback> {
 public:
  // Sends the mic value with the first and the next 16 bytes of `data`;
  // true when the processor took it.
  bool SetData(int32_t micValue, const uint8_t (&data)[32]);
  // SetData, and on success the callback hears the outcome.
  bool MicChangeData(int32_t micValue, const uint8_t (&data)[32],
                     IAVMicChangeDataCallback* callback);

 private:
  static tagDataSend* NewDataSend(int32_t micValue, const uint8_t (&data)[32]);

 protected:
  void Callback(int32_t result, tagDataSend* send, tagDataReply* reply) override;
};

}  // namespace Cs0x77_0x78
