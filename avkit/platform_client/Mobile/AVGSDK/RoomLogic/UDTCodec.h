// The reliable-UDP frames that travel beside the room commands, in both
// generations, and the codecs of their packet kinds.
//
// Version 1 (sub-commands 0xA1 to 0xAA): 02, length P + 32, sequence,
// sub-command, the sequence again, user number (low 32 bits), room id, room
// tag, send-start time (low 16 bits of the tick), send time, payload, 03.
// Version 2 (0x1A1 to 0x1AA): 02, length L1 + L2 + 43, sequence,
// sub-command, user number, room id, room tag, send-start time (16 bits),
// send time (64 bits), flag byte, extra value, L1, first part, payload, 03.
//
// UDTCodecBase and UDTCodecBase_V2 write and read the head around the
// record's payload; each packet kind derives from one of them and reads its
// own payload after the head into the codec's fields. Readers are lenient
// and bounded like every room codec: a hostile count stops at the end of
// the payload.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/tag_st_obj.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

// Sub-commands of version 1; version 2 adds kUdtV2Offset.
inline constexpr uint16_t kUdtSubCmdData = 0xA1;
inline constexpr uint16_t kUdtSubCmdDataOut = 0xA2;
inline constexpr uint16_t kUdtSubCmdDataIn = 0xA4;
inline constexpr uint16_t kUdtSubCmdRequest = 0xA5;
inline constexpr uint16_t kUdtSubCmdRequestReply = 0xA6;
inline constexpr uint16_t kUdtSubCmdResend = 0xA8;
inline constexpr uint16_t kUdtSubCmdEmpty = 0xA9;
inline constexpr uint16_t kUdtSubCmdEmptyReply = 0xAA;
inline constexpr uint16_t kUdtV2Offset = 0x100;
inline constexpr uint32_t kUdtHeadOverhead = 32;
inline constexpr uint32_t kUdtHeadOverheadV2 = 43;
// Bytes each retransmission request keeps (version 1: sender id and
// sequence; version 2: sender id, media subtype, sequence, flag).
inline constexpr uint32_t kUdtRequestItemSize = 8;
inline constexpr uint32_t kUdtRequestItemSizeV2 = 14;

// Whether a sub-command is one of the reliable-UDP kinds the command
// processor hands to these codecs (0xA2 ... 0xAA even, either version).
bool IsUdtReplySubCmd(uint16_t subCmd);

struct UDTCodecBaseEncode : public tag_pt_obj {
  uint8_t cStart = 0x02;
  uint16_t wLength = 0;
  uint32_t dwSeq = 0;
  uint16_t wSubCmd = 0;
  uint32_t dwUin = 0;
  uint32_t dwRoomID = 0;
  uint32_t dwRoomTag = 0;
  uint16_t wSendStartTime = 0;
  uint32_t dwSendTime = 0;
  tag_bi_buf bufPayload;
  uint8_t cEnd = 0x03;
};

struct UDTCodecBaseDecode : public UDTCodecBaseEncode {
  // The sequence number read at offset 9.
  uint32_t dwSeqAgain = 0;
};

struct UDTCodecBaseEncode_V2 : public tag_pt_obj {
  uint8_t cStart = 0x02;
  uint16_t wLength = 0;
  uint32_t dwSeq = 0;
  uint16_t wSubCmd = 0;
  uint64_t u64Uin = 0;
  uint32_t dwRoomID = 0;
  uint32_t dwRoomTag = 0;
  uint16_t wSendStartTime = 0;
  uint64_t u64SendTime = 0;
  uint8_t cFlag = 0;
  uint32_t dwExtra = 0;
  uint16_t wPart1Len = 0;
  tag_bi_buf bufPart1;
  tag_bi_buf bufPayload;
  uint8_t cEnd = 0x03;
};

struct UDTCodecBaseDecode_V2 : public UDTCodecBaseEncode_V2 {
  // The value read at offset 36 (the sender's sequence number).
  uint32_t dwSenderSeq = 0;
};

class UDTCodecBase : public CBICmdCodecBase<UDTCodecBaseEncode, UDTCodecBaseDecode> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
  // The packet kind's payload: written into the record before the head is
  // written (nothing by default: the record's payload goes out as it is),
  // read from the decoded record's payload after the head.
  virtual bool EncodePayload(tag_bi_buf& payload) {
    (void)payload;
    return true;
  }
  virtual void DecodePayload(const tag_bi_buf& payload) { (void)payload; }
};

class UDTCodecBase_V2 : public CBICmdCodecBase<UDTCodecBaseEncode_V2, UDTCodecBaseDecode_V2> {
 protected:
  bool EncodeBody() override;
  void DecodeBody(tag_st_obj* context) override;
  virtual bool EncodePayload(tag_bi_buf& payload) {
    (void)payload;
    return true;
  }
  virtual void DecodePayload(const tag_bi_buf& payload) { (void)payload; }
};

// Acknowledgement of sent data: u16 timer-resend flag, u16 count, count x
// u32 sequence numbers (kept here in host order).
template <class TBase>
class UDTDataOutCodecT : public TBase {
 public:
  uint16_t wTimerResend = 0;
  uint16_t wCount = 0;
  CBIBuffer bufSeqs;

 protected:
  bool EncodePayload(tag_bi_buf& payload) override;
  void DecodePayload(const tag_bi_buf& payload) override;
};

// Retransmission requests: u16 count, then per item (version 1) u32 sender
// id, u32 sequence, u8 dropped; (version 2) u64 sender id, u8 media
// subtype, u32 sequence, u8 flag. Kept in host order.
template <class TBase, bool bV2>
class UDTDataInRequestC2SCodecT : public TBase {
 public:
  uint16_t wCount = 0;
  CBIBuffer bufItems;

 protected:
  bool EncodePayload(tag_bi_buf& payload) override;
  void DecodePayload(const tag_bi_buf& payload) override;
};

// Empty data-out: two u32 values.
template <class TBase>
class UDTDataOutEmptyCodecT : public TBase {
 public:
  uint32_t dwValue1 = 0;
  uint32_t dwValue2 = 0;

 protected:
  bool EncodePayload(tag_bi_buf& payload) override;
  void DecodePayload(const tag_bi_buf& payload) override;
};

// Media data, first sent and sent again: the payload is opaque here.
class UDTDataInCodec : public UDTCodecBase {};
class UDTDataInResendCodec : public UDTCodecBase {};
class UDTDataInCodec_V2 : public UDTCodecBase_V2 {};
class UDTDataInResendCodec_V2 : public UDTCodecBase_V2 {};

using UDTDataOutCodec = UDTDataOutCodecT<UDTCodecBase>;
using UDTDataOutCodec_V2 = UDTDataOutCodecT<UDTCodecBase_V2>;
using UDTDataInRequestC2SCodec = UDTDataInRequestC2SCodecT<UDTCodecBase, false>;
using UDTDataInRequestC2SCodec_V2 = UDTDataInRequestC2SCodecT<UDTCodecBase_V2, true>;
using UDTDataOutEmptyCodec = UDTDataOutEmptyCodecT<UDTCodecBase>;
using UDTDataOutEmptyCodec_V2 = UDTDataOutEmptyCodecT<UDTCodecBase_V2>;

extern template class UDTDataOutCodecT<UDTCodecBase>;
extern template class UDTDataOutCodecT<UDTCodecBase_V2>;
extern template class UDTDataInRequestC2SCodecT<UDTCodecBase, false>;
extern template class UDTDataInRequestC2SCodecT<UDTCodecBase_V2, true>;
extern template class UDTDataOutEmptyCodecT<UDTCodecBase>;
extern template class UDTDataOutEmptyCodecT<UDTCodecBase_V2>;
