/*
 * Passes prepared command bodies through as raw bytes in both directions; a reply decoded without
 * a request record as context keeps sub-command 0.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0xXX_0xXX.h"

namespace Cs0xXX_0xXX {

bool CCmdCodec::EncodeBody() { return bicodec::WriteBytes(*m_pEncPack, m_pSend->bufData); }

void CCmdCodec::DecodeBody(tag_st_obj* context) {
  if (auto* send = dynamic_cast<tagCsCmdDataSend*>(context)) m_pReply->wSubCmdReply = send->wSubCmdReply;
  bicodec::ReadBytes(*m_pDecPack, m_pReply->bufData, m_pDecPack->GetLeftLen());
}

}  // namespace Cs0xXX_0xXX
