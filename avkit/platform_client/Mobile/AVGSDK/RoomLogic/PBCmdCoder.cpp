#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/PBCmdCoder.h"

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRefAssign.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/CmdCoder.h"

CPBCmdCoder::~CPBCmdCoder() { SetRoomInfo(nullptr); }

void CPBCmdCoder::SetRoomInfo(tagRoomInfo* info) { AVGRefAssign(m_pRoomInfo, info); }

void CPBCmdCoder::TouchRoomInfo() {
  if (m_pRoomInfo) m_pRoomInfo->dwLastActiveTick = AVGRoomTickNow();
}

tagPBCmdPacket* CPBCmdCoder::NewPacket(uint32_t seq, uint32_t subCmd) const {
  tagPBCmdPacket* packet = new tagPBCmdPacket();
  packet->dwSeq = seq;
  packet->dwSubCmd = subCmd;
  packet->u64Uin = AVGAPI_GetEnvUin();
  packet->dwRoomID = m_pRoomInfo->dwRoomID;
  packet->dwRoomWord = m_pRoomInfo->dwRoomWord;
  packet->bufKey.SetBuf(m_pRoomInfo->bufKey.GetNativeBuf(), m_pRoomInfo->bufKey.GetSize());
  return packet;
}

bool CPBCmdCoder::DecodePacket(uint8_t mark, const unsigned char* bytes, uint32_t length,
                               tagPBCmdPacket** packet) {
  if (!bytes || length < kPBMinFrameLength || !packet) return false;
  TouchRoomInfo();
  CPBCmdPacketCodec codec;
  tagPBCmdPacket* record = nullptr;
  if (!codec.Decode(bytes, length, &record, nullptr)) {
    if (record) record->Release();
    return false;
  }
  record->cChannelMark = mark;
  *packet = record;
  return true;
}

bool CPBCmdCoder::DecodeReply(tagPBCmdPacket* packet, CBICmdCodec* codec, tagCsCmdDataSend* send,
                              tagCsCmdDataReply** reply) {
  if (!packet || !codec || !send || !reply) return false;
  TouchRoomInfo();
  // A reply without a result is not one the server meant to complete.
  if (!(packet->dwFlags & kPBFlagHasResult)) return false;
  tag_st_obj* record = nullptr;
  const bool ok =
      codec->DecodeRecord(packet->bufBody.GetBuf(), packet->bufBody.GetSize(), &record, send);
  tagCsCmdDataReply* typed = dynamic_cast<tagCsCmdDataReply*>(record);
  if (!ok || !typed) {
    if (record) record->Release();
    return false;
  }
  typed->nResult = packet->nResult;
  typed->strRetMsg = packet->strRetMsg;
  typed->cChannelMark = packet->cChannelMark;
  *reply = typed;
  return true;
}

bool CPBCmdCoder::EncodeRequest(uint32_t seq, tagCsCmdDataSend* send, CBICmdCodec* codec,
                                CBIBuffer& out) {
  if (!send || !codec || !m_pRoomInfo) return false;
  tagPBCmdPacket* packet = NewPacket(seq, send->wSubCmdSend);
  CBIBuffer body;
  bool ok = codec->EncodeRecord(send, body);
  if (ok) {
    packet->SetBodyExt(send->GetBodyExt());
    ok = packet->bufBody.SetBuf(body.GetNativeBuf(), body.GetSize());
  }
  if (ok) {
    CPBCmdPacketCodec frameCodec;
    ok = frameCodec.Encode(packet, out);
  }
  packet->Release();
  return ok;
}

bool CPBCmdCoder::EncodePushReply(tagPBCmdPacket* push, tagScPushDataReply* reply,
                                  CBICmdCodec* codec, CBIBuffer& out) {
  if (!push || !reply || !m_pRoomInfo) return false;
  tagPBCmdPacket* packet = NewPacket(push->dwSeq, reply->wSubCmdReply);
  packet->dwFlags |= kPBFlagHasResult;
  packet->nResult = reply->nResult;
  bool ok = true;
  if (codec) {
    CBIBuffer body;
    ok = codec->EncodeRecord(reply, body) &&
         packet->bufBody.SetBuf(body.GetNativeBuf(), body.GetSize());
  } else {
    packet->bufBody = reply->bufBody;
  }
  if (ok) {
    CPBCmdPacketCodec frameCodec;
    ok = frameCodec.Encode(packet, out);
  }
  packet->Release();
  return ok;
}
