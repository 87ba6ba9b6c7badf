#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x51_0x52.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace Cs0x51_0x52 {

bool CCmdCodec::EncodeBody() {
  const uint32_t extraLength = m_pSend->bufExtra.GetSize();
  return m_pEncPack->AddByte(m_pSend->cOper) && m_pEncPack->AddDWord(m_pSend->dwOCIp, true) &&
         m_pEncPack->AddWord(m_pSend->wOCPort, true) && m_pEncPack->AddDWord(m_pSend->dwSelfIp, true) &&
         m_pEncPack->AddWord(m_pSend->wSelfPort, true) && extraLength <= 0xFFFF &&
         m_pEncPack->AddWord(static_cast<uint16_t>(extraLength), true) &&
         bicodec::WriteBytes(*m_pEncPack, m_pSend->bufExtra);
}

void CCmdCodec::DecodeBody(tag_st_obj*) {
  Read(m_pReply->cOper);
  Read(m_pReply->dwResult);
  Read(m_pReply->dwReserve);
}

bool CCsCmdJob::Send(uint8_t oper, uint32_t ocIp, uint16_t ocPort, uint32_t selfIp, uint16_t selfPort) {
  tagDataSend* send = new tagDataSend();
  send->cOper = oper;
  send->dwOCIp = ocIp;
  send->wOCPort = ocPort;
  send->dwSelfIp = selfIp;
  send->wSelfPort = selfPort;
  const bool sent = SendCmdData(send, 1);
  send->Release();
  return sent;
}

void CCsCmdJob::HandleReplyData(int32_t&, tagDataSend*, tagDataReply* reply) {
  // The outcome stays as the processor delivered it.
  if (!reply) return;
  LogWriter::Print(LogWriter::Instance(), 4, "CmdCode", "platform_client/Mobile/AVGSDK/RoomLogic/Cs0x51_0x52",
                   __LINE__, "HandleReplyData", "HandleOC 0x51 ReplyData cOper[%d] dwResult[%u] dwReserve[%u]",
                   static_cast<int>(reply->cOper), static_cast<unsigned>(reply->dwResult),
                   static_cast<unsigned>(reply->dwReserve));
}

}  // namespace Cs0x51_0x52
