/*
 * Turns room-channel packets into bytes and back. Each encoder works out the frame's total size
 * first, refuses one its length fields cannot carry, stores the lengths in the packet and then
 * writes the fields in wire order. Each decoder reads in the same strict order, and a short frame
 * or a bad part does not stop it, so callers see whatever was filled in. Command, push and stream
 * frames share one 17-byte start, while the protobuf packet carries its sequence and sub-command
 * inside a serialised head.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"

#include <string>

#include "GroupVideoAccess.pb.h"
#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"

namespace pbaccess = corvane::im::groupvideo::access;

// Takes its own reference on the send record and the callback, but takes over the codec outright:
// the destructor deletes it, so the caller must not.
tagCsCmdPacketInfo::tagCsCmdPacketInfo(tagCsCmdDataSend* send, CBICmdCodec* codec, int32_t safe,
                                       IAVGCsCmdCallback* callback)
    : pSend(send), pCodec(codec), nSafe(safe), pCallback(callback) {
  if (pSend) pSend->AddRef();
  if (pCallback) pCallback->AddRef();
}

tagCsCmdPacketInfo::~tagCsCmdPacketInfo() {
  delete pCodec;
  if (pCallback) pCallback->Release();
  if (pSend) pSend->Release();
}

namespace {

// The 17-byte start every frame of kind 0x02 shares: start byte, length,
// sequence, sub-command, user id.
bool cmdFrameWriteStart(CBIPack& p, uint8_t start, uint16_t length, uint32_t seq,
                        uint16_t subCmd, uint64_t uin) {
  // Widths are 1 + 2 + 4 + 2 + 8 = 17 bytes. The chain stops at the first write that fails, and
  // the caller's own chain then stops too.
  return p.AddByte(start) && p.AddWord(length, true) && p.AddDWord(seq, true) &&
         p.AddWord(subCmd, true) && p.AddQWord(uin, true);
}

// A template because the frame structs share these field names but no base that declares them. The
// field types set how many bytes are read, so changing a type shifts everything after it.
template <class Frame>
void cmdFrameReadStart(CBIPack& p, Frame& f) {
  bicodec::ReadField(p, f.cStart);
  bicodec::ReadField(p, f.wLength);
  bicodec::ReadField(p, f.dwSeq);
  bicodec::ReadField(p, f.wSubCmd);
  bicodec::ReadField(p, f.u64Uin);
}

}  // namespace

// ---- room-command frames ------------------------------------------------

bool CAVGCsCmdPacketCodec::Peek(const unsigned char* bytes, uint32_t length, uint32_t* seq,
                                uint16_t* subCmd) {
  // 22 bytes is a push with an empty body: the 17-byte start, a 4-byte room id and the end byte.
  // It also keeps the fixed indexes up to 8 in range.
  if (!bytes || !seq || !subCmd || length < kCmdHeadPeekLength) return false;
  *seq = (uint32_t{bytes[3]} << 24) | (uint32_t{bytes[4]} << 16) | (uint32_t{bytes[5]} << 8) |
         uint32_t{bytes[6]};
  *subCmd = static_cast<uint16_t>((bytes[7] << 8) | bytes[8]);
  return true;
}

bool CAVGCsCmdPacketCodec::EncodeBody() {
  tagCsCmdPacketSend& f = *m_pSend;
  const uint32_t keyLength = f.bufKey.GetSize();
  // A 16-byte ticket and a 100-byte body give 27 + 16 + 100 = 143.
  const uint32_t total = kCsCmdFrameOverhead + keyLength + f.bufBody.GetSize();
  // The one-byte key length and the two-byte total cannot announce more.
  if (keyLength > kMaxRoomKeyLength || total > 0xFFFF) return false;
  f.wLength = static_cast<uint16_t>(total);
  CBIPack& p = *m_pEncPack;
  return cmdFrameWriteStart(p, f.cStart, f.wLength, f.dwSeq, f.wSubCmd, f.u64Uin) &&
         p.AddDWord(f.dwRoomID, true) && p.AddDWord(f.dwRoomWord, true) &&
         p.AddByte(static_cast<uint8_t>(keyLength)) && bicodec::WriteBytes(p, f.bufKey) &&
         bicodec::WriteBytes(p, f.bufBody) && p.AddByte(f.cEnd);
}

void CAVGCsCmdPacketCodec::DecodeBody(tag_st_obj*) {
  tagCsCmdPacketReply& f = *m_pReply;
  CBIPack& p = *m_pDecPack;
  // The request's room id and room word have no place in a reply: the result code follows the user
  // id directly.
  cmdFrameReadStart(*m_pDecPack, f);
  Read(f.nResult);
  uint16_t textLength = 0;
  if (Read(textLength) && textLength > 0) {
    const unsigned char* text = nullptr;
    if (p.GetBufPtr(&text, textLength)) {
      // Invalid UTF-8 leaves the text empty; its bytes are still passed.
      if (!Utf8ToBIStrU16(reinterpret_cast<const char*>(text), textLength, f.strRetMsg))
        f.strRetMsg.Clear();
    } else {
      PrintBrokenCodecFail();
    }
  }
  // No body length is on the wire, so the body is whatever remains before the final byte, which is
  // left for cEnd.
  bicodec::ReadRestButLast(p, f.bufBody);
  Read(f.cEnd);
}

// ---- push frames -----------------------------------------------------------

bool CAVGScPushPacketCodec::EncodeBody() {
  // Directions are swapped against the command codec: what is sent here is the reply to a push,
  // and what is decoded is the push itself.
  tagScPushPacketReply& f = *m_pSend;
  const uint32_t total = kScPushReplyOverhead + f.bufBody.GetSize();
  if (total > 0xFFFF) return false;
  f.wLength = static_cast<uint16_t>(total);
  CBIPack& p = *m_pEncPack;
  return cmdFrameWriteStart(p, f.cStart, f.wLength, f.dwSeq, f.wSubCmd, f.u64Uin) &&
         p.AddDWord(f.dwRoomID, true) && p.AddDWord(f.dwRoomWord, true) &&
         p.AddDWord(f.nResult, true) && bicodec::WriteBytes(p, f.bufBody) && p.AddByte(f.cEnd);
}

void CAVGScPushPacketCodec::DecodeBody(tag_st_obj*) {
  tagScPushPacketRecv& f = *m_pReply;
  cmdFrameReadStart(*m_pDecPack, f);
  // A push carries the room id alone; only the reply adds a room word, so reading one here would
  // eat four bytes of the body.
  Read(f.dwRoomID);
  bicodec::ReadRestButLast(*m_pDecPack, f.bufBody);
  Read(f.cEnd);
}

// ---- stream frames ---------------------------------------------------------

bool CAVGStreamPacketCodec::EncodeBody() {
  // One struct serves both ways, so encode and decode must list the same fields in the same order.
  // The send tick sits where a push reply has its result code.
  tagStreamPacket& f = *m_pSend;
  const uint32_t total = kStreamFrameOverhead + f.bufBody.GetSize();
  if (total > 0xFFFF) return false;
  f.wLength = static_cast<uint16_t>(total);
  CBIPack& p = *m_pEncPack;
  return cmdFrameWriteStart(p, f.cStart, f.wLength, f.dwSeq, f.wSubCmd, f.u64Uin) &&
         p.AddDWord(f.dwRoomID, true) && p.AddDWord(f.dwRoomWord, true) &&
         p.AddDWord(f.dwSendTick, true) && bicodec::WriteBytes(p, f.bufBody) &&
         p.AddByte(f.cEnd);
}

void CAVGStreamPacketCodec::DecodeBody(tag_st_obj*) {
  tagStreamPacket& f = *m_pReply;
  cmdFrameReadStart(*m_pDecPack, f);
  Read(f.dwRoomID);
  Read(f.dwRoomWord);
  Read(f.dwSendTick);
  bicodec::ReadRestButLast(*m_pDecPack, f.bufBody);
  Read(f.cEnd);
}

// ---- protobuf packets ------------------------------------------------------

bool CPBCmdPacketCodec::EncodeBody() {
  tagPBCmdPacket& f = *m_pSend;
  pbaccess::GroupVideoHead head;
  head.set_uint32_head_type(kPBHeadTypeAccess);
  pbaccess::AccessHead* access = head.mutable_msg_access_head();
  access->set_uint32_seq(f.dwSeq);
  access->set_uint32_sub_cmd(f.dwSubCmd);
  access->set_uint64_uin(f.u64Uin);
  access->set_uint32_room_id(f.dwRoomID);
  access->set_uint32_room_tag(f.dwRoomWord);
  access->set_bytes_room_ticket(reinterpret_cast<const char*>(f.bufKey.GetBuf()),
                                f.bufKey.GetSize());
  access->set_uint32_sdk_type(AVGAPI_GetEnvType());
  access->set_uint32_sdk_ver(AVGAPI_GetEnvVer());
  // The result is written only when flagged, so the receiver can tell an absent result from a zero
  // one.
  if (f.dwFlags & kPBFlagHasResult) access->set_int32_result(static_cast<int32_t>(f.nResult));
  if (f.pBodyExt) {
    pbaccess::SimpleBodyExt* ext = access->mutable_msg_simple_body_ext();
    const tagSimpleBodyExt& in = *f.pBodyExt;
    // Only values whose mask bit is set are sent; a masked-in zero still goes out as present.
    if (in.dwMask & kSimpleBodyExtValue1) ext->set_uint32_value1(in.dwValue1);
    if (in.dwMask & kSimpleBodyExtValue2) ext->set_uint32_value2(in.dwValue2);
    if (in.dwMask & kSimpleBodyExtValue3) ext->set_uint32_value3(in.dwValue3);
  }
  // The head must be serialised before anything is written, because its length precedes it in the
  // frame.
  std::string headBytes;
  if (!head.SerializeToString(&headBytes) || headBytes.empty()) {
    PrintBrokenCodecFail();
    return false;
  }
  // Summed in 64 bits so that large sizes cannot wrap past the limit. A 40-byte head and a
  // 100-byte body give 150. The limit also keeps the body length from turning negative when
  // DecodeBody reads it as signed.
  const uint64_t total =
      uint64_t{kPBFrameOverhead} + headBytes.size() + uint64_t{f.bufBody.GetSize()};
  if (total > 0x7FFFFFFF) return false;
  f.dwHeadLen = static_cast<uint32_t>(headBytes.size());
  f.dwBodyLen = f.bufBody.GetSize();
  CBIPack& p = *m_pEncPack;
  return p.AddByte(f.cStart) && p.AddDWord(f.dwHeadLen, true) && p.AddDWord(f.dwBodyLen, true) &&
         p.AddBuf(headBytes.data(), f.dwHeadLen) && bicodec::WriteBytes(p, f.bufBody) &&
         p.AddByte(f.cEnd);
}

namespace {

// Fills the packet from a head that parses, carries head type 1 and an
// access head with sequence and sub-command; false leaves it untouched.
bool pbPacketReadHead(const unsigned char* bytes, uint32_t length, tagPBCmdPacket& f) {
  pbaccess::GroupVideoHead head;
  if (!head.ParseFromArray(bytes, static_cast<int>(length))) return false;
  if (!head.has_uint32_head_type() || !head.has_msg_access_head()) return false;
  if (head.uint32_head_type() != kPBHeadTypeAccess) return false;
  const pbaccess::AccessHead& access = head.msg_access_head();
  // The last check before the first write to the packet, which is what leaves it untouched on
  // failure. Fields read below are optional and keep their earlier value when absent.
  if (!access.has_uint32_seq() || !access.has_uint32_sub_cmd()) return false;
  f.dwSeq = access.uint32_seq();
  f.dwSubCmd = access.uint32_sub_cmd();
  if (access.has_uint64_uin()) f.u64Uin = access.uint64_uin();
  if (access.has_uint32_room_id()) f.dwRoomID = access.uint32_room_id();
  if (access.has_uint32_room_tag()) f.dwRoomWord = access.uint32_room_tag();
  if (access.has_bytes_room_ticket()) {
    const std::string& key = access.bytes_room_ticket();
    f.bufKey.SetBuf(key.data(), static_cast<uint32_t>(key.size()));
  }
  // Without a result in the head, nResult stays as it was, 1 in a new packet, and the flag is not
  // set.
  if (access.has_int32_result()) {
    f.nResult = static_cast<uint32_t>(access.int32_result());
    f.dwFlags |= kPBFlagHasResult;
  }
  if (access.has_str_ret_msg() && !access.str_ret_msg().empty()) {
    const std::string& text = access.str_ret_msg();
    // The server writes this text in GBK.
    GbkToBIStrU16(text.data(), static_cast<uint32_t>(text.size()), f.strRetMsg);
  }
  return true;
}

}  // namespace

void CPBCmdPacketCodec::DecodeBody(tag_st_obj*) {
  tagPBCmdPacket& f = *m_pReply;
  CBIPack& p = *m_pDecPack;
  Read(f.cStart);
  Read(f.dwHeadLen);
  Read(f.dwBodyLen);
  // A missing or unreadable head does not end the decode: the body is still read, and the sequence
  // and sub-command keep their prior values.
  if (f.dwHeadLen != 0) {
    const unsigned char* head = nullptr;
    // A head length past the frame reads nothing.
    if (!p.GetBufPtr(&head, f.dwHeadLen) || !pbPacketReadHead(head, f.dwHeadLen, f))
      PrintBrokenCodecFail();
  }
  const int32_t bodyLength = static_cast<int32_t>(f.dwBodyLen);
  // A length with the top bit set, such as 0xFFFFFFFF read as -1, takes everything left, end byte
  // included, so nothing remains for cEnd. A zero length skips both branches.
  if (bodyLength < 0) bicodec::ReadBytes(p, f.bufBody, p.GetLeftLen());
  else if (bodyLength > 0) bicodec::ReadBytes(p, f.bufBody, static_cast<uint32_t>(bodyLength));
  Read(f.cEnd);
}
