#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x73_0x74.h"

namespace Cs0x73_0x74 {

bool CCmdCodec::EncodeBody() {
  const uint32_t length = m_pSend->body.GetSize();
  // A longer body would be announced with a cut length and misread.
  if (length > kMaxBodyBytes) return false;
  if (!m_pEncPack->AddWord(m_pSend->wType, true) || !m_pEncPack->AddWord(static_cast<uint16_t>(length), true))
    return false;
  return length == 0 || m_pEncPack->AddBuf(m_pSend->body.GetNativeBuf(), length);
}

void CCmdCodec::DecodeBody(tag_st_obj*) {
  Read(m_pReply->dwValue1);
  Read(m_pReply->dwValue2);
}

bool CCsCmdJob::SendEmbedCmd(uint16_t type, const CBIBuffer& body, IAVEmbedCmdCallback* callback) {
  tagDataSend* send = new tagDataSend();
  send->wType = type;
  send->body.SetData(body.GetNativeBuf(), body.GetSize());
  const bool sent = SendCmdData(send, 1, callback);
  send->Release();
  return sent;
}

void CCsCmdJob::Callback(int32_t result, tagDataSend* send, tagDataReply* reply) {
  IAVEmbedCmdCallback* callback = GetCallback();
  if (!callback) return;
  callback->AddRef();
  callback->OnCallback(result, send ? send->wType : 0, send ? send->body.GetNativeBuf() : nullptr,
                       send ? send->body.GetSize() : 0, reply);
  callback->Release();
}

}  // namespace Cs0x73_0x74
