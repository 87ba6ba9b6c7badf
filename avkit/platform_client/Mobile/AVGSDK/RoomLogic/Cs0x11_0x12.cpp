#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x11_0x12.h"

namespace Cs0x11_0x12 {

tagDataSend* NewDataSend(uint32_t quitFlag) {
  tagDataSend* send = new tagDataSend();
  send->dwQuitMode = quitFlag == 1 ? 1 : 0;
  return send;
}

bool CCmdCodec::EncodeBody() {
  return m_pEncPack->AddDWord(m_pSend->dwQuitMode, true) &&
         m_pEncPack->AddDWord(m_pSend->dwReserved, true);
}

void CCmdCodec::DecodeBody(tag_st_obj*) { Read(m_pReply->dwReplyValue); }

}  // namespace Cs0x11_0x12
