/*
 * Decodes the push, tells the sink to start or stop, and encodes a reply of the operation and two
 * reserved words.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x6D_0x6E.h"

namespace Sc0x6D_0x6E {

bool CCmdCodec::EncodeBody() {
  return m_pEncPack->AddByte(m_pSend->cOper) && m_pEncPack->AddDWord(m_pSend->dwReserve1, true) &&
         m_pEncPack->AddDWord(m_pSend->dwReserve2, true);
}

void CCmdCodec::DecodeBody(tag_st_obj*) {
  Read(m_pReply->cOper);
  Read(m_pReply->dwOCIp);
  Read(m_pReply->wOCPort);
  uint16_t extraLength = 0;
  if (Read(extraLength)) bicodec::ReadBytes(*m_pDecPack, m_pReply->bufExtra, extraLength);
}

bool CScPushHandler::HandleRecvData(tagDataRecv* push, tagDataReply* reply) {
  if (!push || !reply) return false;
  // Any non-zero operation reaches the sink as 1, while the reply carries the raw byte: 5 gives 1
  // here and 5 there.
  if (auto sink = GetSink()) sink->OnOCNotify(push->cOper != 0 ? 1 : 0, push->dwOCIp, push->wOCPort);
  reply->cOper = push->cOper;
  return true;
}

}  // namespace Sc0x6D_0x6E
