/*
 * Wraps room commands, stream packets and push replies in frames, and unwraps what arrives. The
 * room info set through SetRoomInfo supplies the room id and room word, so encoders return false
 * until it is set. Command encoders fill a frame record, let the caller's codec write the body,
 * then run the frame codec; decoders run the frame codec first, check whom the frame is for, and
 * only then pass on the contents. Temporary frames are released by a guard, while a decoded result
 * goes to the caller with one reference.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/CmdCoder.h"

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRefAssign.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/UDTCodec.h"

// Keeps the low 32 bits of the tick count, so the value wraps; compare two of them by unsigned
// subtraction, not by size.
uint32_t AVGRoomTickNow() { return static_cast<uint32_t>(xp_gettickcount()); }

namespace {

// Releases a record on scope exit.
template <class T>
struct CmdCoderRecordGuard {
  // Decoders start this at null and pass its address as the out parameter, so whatever the frame
  // codec stores is released on each return path, and nothing is released when it stores nothing.
  T* p;
  ~CmdCoderRecordGuard() {
    if (p) p->Release();
  }
};

}  // namespace

CCmdCoder::~CCmdCoder() { SetRoomInfo(nullptr); }

void CCmdCoder::SetRoomInfo(tagRoomInfo* info) { AVGRefAssign(m_pRoomInfo, info); }

// Decoders call this after their argument checks but before decoding, so a packet that is then
// rejected still counts as activity.
void CCmdCoder::TouchRoomInfo() {
  if (m_pRoomInfo) m_pRoomInfo->dwLastActiveTick = AVGRoomTickNow();
}

bool CCmdCoder::PeekCmdHead(const unsigned char* bytes, uint32_t length, uint16_t* subCmd,
                            uint32_t* seq) {
  return CAVGCsCmdPacketCodec::Peek(bytes, length, seq, subCmd);
}

// On success the record's one reference passes to the caller through *reply; on failure *reply is
// left alone. The send record goes along as context for body readers that need the request.
bool CCmdCoder::DecodeReplyBody(const unsigned char* body, uint32_t length, CBICmdCodec* codec,
                                tagCsCmdDataSend* send, tagCsCmdDataReply** reply) {
  tag_st_obj* record = nullptr;
  const bool ok = codec->DecodeRecord(body, length, &record, send);
  tagCsCmdDataReply* typed = dynamic_cast<tagCsCmdDataReply*>(record);
  // CBICmdCodecBase hands out a record even when decoding fails, so the failure path must release
  // it. The cast gives null for a missing record and for one of another type, so one test covers
  // both.
  if (!ok || !typed) {
    if (record) record->Release();
    return false;
  }
  *reply = typed;
  return true;
}

bool CCmdCoder::DecodeCsCmdReply(uint8_t mark, const unsigned char* bytes, uint32_t length,
                                 CBICmdCodec* codec, tagCsCmdDataSend* send,
                                 tagCsCmdDataReply** reply) {
  if (!bytes || !codec || !send || !reply) return false;
  TouchRoomInfo();
  CAVGCsCmdPacketCodec frameCodec;
  CmdCoderRecordGuard<tagCsCmdPacketReply> frame{nullptr};
  if (!frameCodec.Decode(bytes, length, &frame.p, nullptr)) return false;
  if (frame.p->u64Uin != AVGAPI_GetEnvUin()) return false;
  // The frame fields are copied after this call because it creates the reply, and they replace
  // what the body codec set there. A true result means the reply was readable; whether the command
  // succeeded is for the caller to see in nResult.
  if (!DecodeReplyBody(frame.p->bufBody.GetBuf(), frame.p->bufBody.GetSize(), codec, send, reply))
    return false;
  (*reply)->nResult = frame.p->nResult;
  (*reply)->strRetMsg = frame.p->strRetMsg;
  (*reply)->cChannelMark = mark;
  return true;
}

namespace {

// Has the codec write the send record's body.
bool cmdCoderEncodeBody(CBICmdCodec* codec, tagCsCmdDataSend* send, tag_bi_buf& body) {
  // The body is written in full to a scratch buffer first, as the frame codec takes it as finished
  // bytes with a known size.
  CBIBuffer scratch;
  if (!codec->EncodeRecord(send, scratch)) return false;
  return body.SetBuf(scratch.GetNativeBuf(), scratch.GetSize());
}

}  // namespace

bool CCmdCoder::EncodeCsCmd(uint32_t seq, tagCsCmdDataSend* send, CBICmdCodec* codec,
                            CBIBuffer& out) {
  if (!send || !codec || !m_pRoomInfo) return false;
  CmdCoderRecordGuard<tagCsCmdPacketSend> frame{new tagCsCmdPacketSend()};
  frame.p->dwSeq = seq;
  frame.p->wSubCmd = send->wSubCmdSend;
  frame.p->u64Uin = AVGAPI_GetEnvUin();
  frame.p->dwRoomID = m_pRoomInfo->dwRoomID;
  frame.p->dwRoomWord = m_pRoomInfo->dwRoomWord;
  // The room key is copied into the frame record for the frame codec; the push reply and reliable
  // UDP encoders in this class set no key.
  if (!frame.p->bufKey.SetBuf(m_pRoomInfo->bufKey.GetNativeBuf(), m_pRoomInfo->bufKey.GetSize()))
    return false;
  if (!cmdCoderEncodeBody(codec, send, frame.p->bufBody)) return false;
  CAVGCsCmdPacketCodec frameCodec;
  return frameCodec.Encode(frame.p, out);
}

bool CCmdCoder::DecodeStream(const unsigned char* bytes, uint32_t length,
                             tagStreamPacket** packet) {
  if (!bytes || !packet || !m_pRoomInfo) return false;
  TouchRoomInfo();
  CAVGStreamPacketCodec codec;
  tagStreamPacket* record = nullptr;
  // The room id is read only after a successful decode. A packet of another room ends like one
  // that cannot be decoded: its record is released and *packet stays untouched.
  if (!codec.Decode(bytes, length, &record, nullptr) || record->dwRoomID != m_pRoomInfo->dwRoomID) {
    if (record) record->Release();
    return false;
  }
  *packet = record;
  return true;
}

bool CCmdCoder::EncodeStream(uint32_t seq, const unsigned char* data, uint32_t length,
                             CBIBuffer& out) {
  // Null data is accepted with length 0, which gives a packet with an empty body.
  if (!m_pRoomInfo || (!data && length)) return false;
  CmdCoderRecordGuard<tagStreamPacket> frame{new tagStreamPacket()};
  frame.p->dwSeq = seq;
  frame.p->wSubCmd = kStreamSubCmdClient;
  frame.p->u64Uin = AVGAPI_GetEnvUin();
  frame.p->dwRoomID = m_pRoomInfo->dwRoomID;
  frame.p->dwRoomWord = m_pRoomInfo->dwRoomWord;
  frame.p->dwSendTick = AVGRoomTickNow();
  if (!frame.p->bufBody.SetBuf(data, length)) return false;
  CAVGStreamPacketCodec codec;
  return codec.Encode(frame.p, out);
}

bool CCmdCoder::DecodeScPush(uint8_t mark, const unsigned char* bytes, uint32_t length,
                             tagScPushPacketRecv** push) {
  if (!bytes || !push || !m_pRoomInfo) return false;
  TouchRoomInfo();
  CAVGScPushPacketCodec codec;
  tagScPushPacketRecv* record = nullptr;
  // A push must match both the own user and the current room, as the client may have changed
  // either since it was sent.
  if (!codec.Decode(bytes, length, &record, nullptr) || record->u64Uin != AVGAPI_GetEnvUin() ||
      record->dwRoomID != m_pRoomInfo->dwRoomID) {
    if (record) record->Release();
    return false;
  }
  // The mark comes from the caller, not from the packet, and records which channel delivered it.
  record->cChannelMark = mark;
  *push = record;
  return true;
}

bool CCmdCoder::EncodeScPushReply(tagScPushPacketRecv* push, tagScPushDataReply* reply,
                                  CBICmdCodec* codec, CBIBuffer& out) {
  if (!push || !reply || !m_pRoomInfo) return false;
  CmdCoderRecordGuard<tagScPushPacketReply> frame{new tagScPushPacketReply()};
  // The push's own sequence number is sent back so that the reply can be matched to it; the
  // sub-command comes from the reply record.
  frame.p->dwSeq = push->dwSeq;
  frame.p->wSubCmd = reply->wSubCmdReply;
  frame.p->u64Uin = AVGAPI_GetEnvUin();
  frame.p->dwRoomID = m_pRoomInfo->dwRoomID;
  frame.p->dwRoomWord = m_pRoomInfo->dwRoomWord;
  frame.p->nResult = reply->nResult;
  // With a codec the body is built from the reply's fields; without one the bytes already in
  // reply->bufBody are sent as they are.
  if (codec) {
    CBIBuffer body;
    if (!codec->EncodeRecord(reply, body)) return false;
    if (!frame.p->bufBody.SetBuf(body.GetNativeBuf(), body.GetSize())) return false;
  } else {
    frame.p->bufBody = reply->bufBody;
  }
  CAVGScPushPacketCodec frameCodec;
  return frameCodec.Encode(frame.p, out);
}

// ---- reliable UDP ----------------------------------------------------------

namespace {

// A version-1 head of this room, sent now, around `payload`.
UDTCodecBaseEncode* udtFrameV1(const tagRoomInfo& room, uint16_t subCmd, uint32_t seq) {
  UDTCodecBaseEncode* frame = new UDTCodecBaseEncode();
  // The clock is read once so that both time fields agree: for now = 0x00012345, dwSendTime holds
  // all of it and wSendStartTime holds 0x2345.
  const uint32_t now = AVGRoomTickNow();
  frame->dwSeq = seq;
  frame->wSubCmd = subCmd;
  frame->dwUin = static_cast<uint32_t>(AVGAPI_GetEnvUin());
  frame->dwRoomID = room.dwRoomID;
  frame->dwRoomTag = room.dwRoomWord;
  frame->wSendStartTime = static_cast<uint16_t>(now);
  frame->dwSendTime = now;
  return frame;
}

// Version 2 keeps the user id and send time at 64 bits: a tick of 0x100000005 stays whole in
// u64SendTime, where version 1 would send 5. wSendStartTime is still the low 16 bits. The caller
// owns the returned frame's reference.
UDTCodecBaseEncode_V2* udtFrameV2(const tagRoomInfo& room, uint16_t subCmd, uint32_t seq) {
  UDTCodecBaseEncode_V2* frame = new UDTCodecBaseEncode_V2();
  const uint64_t now = xp_gettickcount();
  frame->dwSeq = seq;
  frame->wSubCmd = subCmd;
  frame->u64Uin = AVGAPI_GetEnvUin();
  frame->dwRoomID = room.dwRoomID;
  frame->dwRoomTag = room.dwRoomWord;
  frame->wSendStartTime = static_cast<uint16_t>(now);
  frame->u64SendTime = now;
  return frame;
}

}  // namespace

bool CCmdCoder::EncodeUdtPacket(uint16_t subCmd, uint32_t streamSeq, const unsigned char* data,
                                uint32_t length, CBIBuffer& out) {
  if (!m_pRoomInfo || (!data && length)) return false;
  CmdCoderRecordGuard<UDTCodecBaseEncode> frame{udtFrameV1(*m_pRoomInfo, subCmd, streamSeq)};
  if (!frame.p->bufPayload.SetBuf(data, length)) return false;
  // Stream data goes through the DataIn codec, whereas commands use UDTCodecBase; both share the
  // head filled by udtFrameV1.
  UDTDataInCodec codec;
  return codec.Encode(frame.p, out);
}

bool CCmdCoder::EncodeUdtCsCmd(uint32_t seq, tagCsCmdDataSend* send, CBICmdCodec* codec,
                               CBIBuffer& out) {
  if (!send || !codec || !m_pRoomInfo) return false;
  CmdCoderRecordGuard<UDTCodecBaseEncode> frame{udtFrameV1(*m_pRoomInfo, send->wSubCmdSend, seq)};
  if (!cmdCoderEncodeBody(codec, send, frame.p->bufPayload)) return false;
  UDTCodecBase frameCodec;
  return frameCodec.Encode(frame.p, out);
}

// Unlike DecodeCsCmdReply, this copies no result code or message from the frame, so those stay as
// the body codec left them. The caller's mark is ignored, and the reply is marked as having come
// over the channel.
bool CCmdCoder::DecodeUdtCsCmdReply(uint8_t, const unsigned char* bytes, uint32_t length,
                                    CBICmdCodec* codec, tagCsCmdDataSend* send,
                                    tagCsCmdDataReply** reply) {
  if (!bytes || !codec || !send || !reply) return false;
  TouchRoomInfo();
  UDTCodecBase frameCodec;
  CmdCoderRecordGuard<UDTCodecBaseDecode> frame{nullptr};
  if (!frameCodec.Decode(bytes, length, &frame.p, nullptr)) return false;
  // Version 1 carries the low 32 bits of the user id.
  if (frame.p->dwUin != static_cast<uint32_t>(AVGAPI_GetEnvUin())) return false;
  if (!DecodeReplyBody(frame.p->bufPayload.GetBuf(), frame.p->bufPayload.GetSize(), codec, send,
                       reply))
    return false;
  (*reply)->cChannelMark = kChannelMarkChannel;
  return true;
}

bool CCmdCoder::EncodeUdtPacketV2(uint16_t subCmd, uint32_t streamSeq, const unsigned char* data,
                                  uint32_t length, CBIBuffer& out, uint8_t streamIndex,
                                  uint32_t indexCounter) {
  if (!m_pRoomInfo || (!data && length)) return false;
  CmdCoderRecordGuard<UDTCodecBaseEncode_V2> frame{udtFrameV2(*m_pRoomInfo, subCmd, streamSeq)};
  // The stream index and its counter travel in the general head fields cFlag and dwExtra, which
  // the version 2 command encoder does not set.
  frame.p->cFlag = streamIndex;
  frame.p->dwExtra = indexCounter;
  if (!frame.p->bufPayload.SetBuf(data, length)) return false;
  UDTDataInCodec_V2 codec;
  return codec.Encode(frame.p, out);
}

bool CCmdCoder::EncodeUdtCsCmdV2(uint32_t seq, tagCsCmdDataSend* send, CBICmdCodec* codec,
                                 CBIBuffer& out) {
  if (!send || !codec || !m_pRoomInfo) return false;
  CmdCoderRecordGuard<UDTCodecBaseEncode_V2> frame{
      udtFrameV2(*m_pRoomInfo, send->wSubCmdSend, seq)};
  if (!cmdCoderEncodeBody(codec, send, frame.p->bufPayload)) return false;
  UDTCodecBase_V2 frameCodec;
  return frameCodec.Encode(frame.p, out);
}

bool CCmdCoder::DecodeUdtCsCmdReplyV2(uint8_t, const unsigned char* bytes, uint32_t length,
                                      CBICmdCodec* codec, tagCsCmdDataSend* send,
                                      tagCsCmdDataReply** reply) {
  if (!bytes || !codec || !send || !reply) return false;
  TouchRoomInfo();
  UDTCodecBase_V2 frameCodec;
  CmdCoderRecordGuard<UDTCodecBaseDecode_V2> frame{nullptr};
  if (!frameCodec.Decode(bytes, length, &frame.p, nullptr)) return false;
  // The full id is compared, so 0x100000007 and 7, which version 1 cannot tell apart, are
  // different users here.
  if (frame.p->u64Uin != AVGAPI_GetEnvUin()) return false;
  if (!DecodeReplyBody(frame.p->bufPayload.GetBuf(), frame.p->bufPayload.GetSize(), codec, send,
                       reply))
    return false;
  (*reply)->cChannelMark = kChannelMarkChannel;
  return true;
}
