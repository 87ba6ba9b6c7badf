/*
 * Packs and unpacks the bodies of the UDT packets in two head layouts, the second with a 64-bit
 * uin and an extra variable part. The base classes write and read the head and the closing byte,
 * and leave the middle to EncodePayload and DecodePayload of each kind: acknowledgement,
 * retransmission request and empty data-out. Encoding builds the payload first, since the head
 * carries the total length; decoding cuts the payload out first and then has the kind parse it.
 * The kinds are templates over the base, so one body serves both layouts.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDTCodec.h"

#include <cstring>

#include "avkit/XPlatform/xputil/CBIPack.h"

bool IsUdtReplySubCmd(uint16_t subCmd) {
  // The high byte may be 0 or 1 and is then ignored, so a reply code matches both as it is and
  // with 0x100 added.
  if (subCmd > 0x1FF) return false;
  const uint16_t low = subCmd & 0xFF;
  return low == kUdtSubCmdDataOut || low == kUdtSubCmdDataIn || low == kUdtSubCmdRequestReply ||
         low == kUdtSubCmdResend || low == kUdtSubCmdEmptyReply;
}

namespace {

// Packs the payload a kind writes into `payload`.
template <class Fill>
bool udtPackPayload(tag_bi_buf& payload, Fill fill) {
  CBIPack pack;
  if (!fill(pack)) return false;
  // A kind that writes nothing is valid: it yields an empty payload, and bytes left from an
  // earlier encode are cleared.
  if (pack.GetPackLen() == 0) {
    payload.Clear();
    return true;
  }
  return pack.GetPackBuf(payload);
}

// Reads a payload through a fresh pack (copied, not attached: the record
// keeps its own bytes).
template <class Read>
void udtReadPayload(const tag_bi_buf& payload, Read read) {
  CBIPack pack;
  // The reader also runs for an empty payload, on a pack with no data.
  if (payload.GetSize()) pack.SetUnpackBuf(payload.GetBuf(), payload.GetSize(), false);
  read(pack);
}

}  // namespace

bool UDTCodecBase::EncodeBody() {
  UDTCodecBaseEncode& f = *m_pSend;
  // Must come before the length is worked out, as it fills bufPayload.
  if (!EncodePayload(f.bufPayload)) return false;
  const uint32_t total = kUdtHeadOverhead + f.bufPayload.GetSize();
  // The length field has 16 bits, so a larger packet is refused instead of being sent with a
  // truncated length.
  if (total > 0xFFFF) return false;
  f.wLength = static_cast<uint16_t>(total);
  CBIPack& p = *m_pEncPack;
  // The field order is the wire format and must match DecodeBody. The sequence number goes out
  // twice, before and after the sub-command; the decoder keeps the second as dwSeqAgain. The fixed
  // fields, with start and end bytes, take 32 bytes.
  return p.AddByte(f.cStart) && p.AddWord(f.wLength, true) && p.AddDWord(f.dwSeq, true) &&
         p.AddWord(f.wSubCmd, true) && p.AddDWord(f.dwSeq, true) && p.AddDWord(f.dwUin, true) &&
         p.AddDWord(f.dwRoomID, true) && p.AddDWord(f.dwRoomTag, true) &&
         p.AddWord(f.wSendStartTime, true) && p.AddDWord(f.dwSendTime, true) &&
         bicodec::WriteBytes(p, f.bufPayload) && p.AddByte(f.cEnd);
}

void UDTCodecBase::DecodeBody(tag_st_obj*) {
  UDTCodecBaseDecode& f = *m_pReply;
  Read(f.cStart);
  Read(f.wLength);
  Read(f.dwSeq);
  Read(f.wSubCmd);
  Read(f.dwSeqAgain);
  Read(f.dwUin);
  Read(f.dwRoomID);
  Read(f.dwRoomTag);
  Read(f.wSendStartTime);
  Read(f.dwSendTime);
  // The payload has no length of its own: it is what remains before the final byte, which is left
  // for cEnd.
  bicodec::ReadRestButLast(*m_pDecPack, f.bufPayload);
  Read(f.cEnd);
  DecodePayload(f.bufPayload);
}

bool UDTCodecBase_V2::EncodeBody() {
  UDTCodecBaseEncode_V2& f = *m_pSend;
  if (!EncodePayload(f.bufPayload)) return false;
  // Part 1 has its own 16-bit length, checked before the cast; the total is checked again below
  // with the payload added.
  if (f.bufPart1.GetSize() > 0xFFFF) return false;
  f.wPart1Len = static_cast<uint16_t>(f.bufPart1.GetSize());
  const uint32_t total = kUdtHeadOverheadV2 + f.wPart1Len + f.bufPayload.GetSize();
  if (total > 0xFFFF) return false;
  f.wLength = static_cast<uint16_t>(total);
  CBIPack& p = *m_pEncPack;
  // The fixed fields take 43 bytes here. The sequence number is written once, and the four bytes
  // of dwExtra stand where the decoder reads dwSenderSeq.
  return p.AddByte(f.cStart) && p.AddWord(f.wLength, true) && p.AddDWord(f.dwSeq, true) &&
         p.AddWord(f.wSubCmd, true) && p.AddQWord(f.u64Uin, true) &&
         p.AddDWord(f.dwRoomID, true) && p.AddDWord(f.dwRoomTag, true) &&
         p.AddWord(f.wSendStartTime, true) && p.AddQWord(f.u64SendTime, true) &&
         p.AddByte(f.cFlag) && p.AddDWord(f.dwExtra, true) && p.AddWord(f.wPart1Len, true) &&
         bicodec::WriteBytes(p, f.bufPart1) && bicodec::WriteBytes(p, f.bufPayload) &&
         p.AddByte(f.cEnd);
}

void UDTCodecBase_V2::DecodeBody(tag_st_obj*) {
  UDTCodecBaseDecode_V2& f = *m_pReply;
  Read(f.cStart);
  Read(f.wLength);
  Read(f.dwSeq);
  Read(f.wSubCmd);
  Read(f.u64Uin);
  Read(f.dwRoomID);
  Read(f.dwRoomTag);
  Read(f.wSendStartTime);
  Read(f.u64SendTime);
  Read(f.cFlag);
  Read(f.dwSenderSeq);
  // Part 1 must be taken out by its length first, or its bytes would end up at the head of the
  // payload.
  if (Read(f.wPart1Len)) bicodec::ReadBytes(*m_pDecPack, f.bufPart1, f.wPart1Len);
  bicodec::ReadRestButLast(*m_pDecPack, f.bufPayload);
  Read(f.cEnd);
  DecodePayload(f.bufPayload);
}

// ---- acknowledgement -------------------------------------------------------

template <class TBase>
bool UDTDataOutCodecT<TBase>::EncodePayload(tag_bi_buf& payload) {
  // bufSeqs is a plain run of 4-byte numbers in host order; an incomplete one at the end is left
  // out, so 10 bytes give 2 numbers.
  const uint32_t n = bufSeqs.GetSize() / 4;
  if (n > 0xFFFF) return false;
  return udtPackPayload(payload, [&](CBIPack& p) {
    if (!p.AddWord(wTimerResend, true) || !p.AddWord(static_cast<uint16_t>(n), true)) return false;
    const unsigned char* at = bufSeqs.GetNativeBuf();
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t seq = 0;
      memcpy(&seq, at + 4 * i, 4);
      if (!p.AddDWord(seq, true)) return false;
    }
    return true;
  });
}

template <class TBase>
void UDTDataOutCodecT<TBase>::DecodePayload(const tag_bi_buf& payload) {
  bufSeqs.Clear();
  udtReadPayload(payload, [&](CBIPack& p) {
    bicodec::ReadField(p, wTimerResend);
    // wCount keeps the announced count, while bufSeqs holds what was really there: a count of 5
    // followed by 12 bytes leaves wCount at 5 and three numbers in bufSeqs.
    if (!bicodec::ReadField(p, wCount)) return;
    for (uint32_t i = 0; i < wCount; ++i) {
      uint32_t seq = 0;
      // A count past the payload stops at its end.
      if (!bicodec::ReadField(p, seq)) return;
      bufSeqs.Append(&seq, 4);
    }
  });
}

// ---- retransmission requests -----------------------------------------------

template <class TBase, bool bV2>
bool UDTDataInRequestC2SCodecT<TBase, bV2>::EncodePayload(tag_bi_buf& payload) {
  const uint32_t itemSize = bV2 ? kUdtRequestItemSizeV2 : kUdtRequestItemSize;
  const uint32_t n = bufItems.GetSize() / itemSize;
  if (n > 0xFFFF) return false;
  return udtPackPayload(payload, [&](CBIPack& p) {
    if (!p.AddWord(static_cast<uint16_t>(n), true)) return false;
    const unsigned char* at = bufItems.GetNativeBuf();
    for (uint32_t i = 0; i < n; ++i, at += itemSize) {
      if constexpr (bV2) {
        uint64_t sender = 0;
        uint32_t seq = 0;
        memcpy(&sender, at, 8);
        // A V2 item is packed without padding: sender at 0, subtype at 8, sequence number at 9,
        // flag at 13. The number is unaligned there, hence memcpy and not a pointer cast.
        memcpy(&seq, at + 9, 4);
        if (!p.AddQWord(sender, true) || !p.AddByte(at[8]) || !p.AddDWord(seq, true) ||
            !p.AddByte(at[13]))
          return false;
      } else {
        uint32_t sender = 0;
        uint32_t seq = 0;
        memcpy(&sender, at, 4);
        memcpy(&seq, at + 4, 4);
        // The older layout has a ninth byte on the wire that the item in memory lacks; it is
        // written as zero.
        if (!p.AddDWord(sender, true) || !p.AddDWord(seq, true) || !p.AddByte(0)) return false;
      }
    }
    return true;
  });
}

template <class TBase, bool bV2>
void UDTDataInRequestC2SCodecT<TBase, bV2>::DecodePayload(const tag_bi_buf& payload) {
  bufItems.Clear();
  udtReadPayload(payload, [&](CBIPack& p) {
    if (!bicodec::ReadField(p, wCount)) return;
    for (uint32_t i = 0; i < wCount; ++i) {
      // Sized for the larger V2 item so that it fits either layout. An item is appended only after
      // all its fields were read, so one cut short leaves nothing behind.
      unsigned char item[kUdtRequestItemSizeV2] = {};
      if constexpr (bV2) {
        uint64_t sender = 0;
        uint8_t subtype = 0;
        uint32_t seq = 0;
        uint8_t flag = 0;
        if (!bicodec::ReadField(p, sender) || !bicodec::ReadField(p, subtype) ||
            !bicodec::ReadField(p, seq) || !bicodec::ReadField(p, flag))
          return;
        memcpy(item, &sender, 8);
        item[8] = subtype;
        memcpy(item + 9, &seq, 4);
        item[13] = flag;
        bufItems.Append(item, kUdtRequestItemSizeV2);
      } else {
        uint32_t sender = 0;
        uint32_t seq = 0;
        // Read only to step over the ninth byte; without it each following item would start one
        // byte too early.
        uint8_t dropped = 0;
        if (!bicodec::ReadField(p, sender) || !bicodec::ReadField(p, seq) ||
            !bicodec::ReadField(p, dropped))
          return;
        memcpy(item, &sender, 4);
        memcpy(item + 4, &seq, 4);
        bufItems.Append(item, kUdtRequestItemSize);
      }
    }
  });
}

// ---- empty data-out --------------------------------------------------------

template <class TBase>
bool UDTDataOutEmptyCodecT<TBase>::EncodePayload(tag_bi_buf& payload) {
  // The payload is always two 32-bit values, 8 bytes in all.
  return udtPackPayload(payload, [&](CBIPack& p) {
    return p.AddDWord(dwValue1, true) && p.AddDWord(dwValue2, true);
  });
}

template <class TBase>
void UDTDataOutEmptyCodecT<TBase>::DecodePayload(const tag_bi_buf& payload) {
  udtReadPayload(payload, [&](CBIPack& p) {
    bicodec::ReadField(p, dwValue1);
    bicodec::ReadField(p, dwValue2);
  });
}

// The template bodies are visible only here, so other sources link against these instances; a new
// base needs its own lines. For the requests the flag must agree with the base, as it selects the
// item layout that goes with that head.
template class UDTDataOutCodecT<UDTCodecBase>;
template class UDTDataOutCodecT<UDTCodecBase_V2>;
template class UDTDataInRequestC2SCodecT<UDTCodecBase, false>;
template class UDTDataInRequestC2SCodecT<UDTCodecBase_V2, true>;
template class UDTDataOutEmptyCodecT<UDTCodecBase>;
template class UDTDataOutEmptyCodecT<UDTCodecBase_V2>;
