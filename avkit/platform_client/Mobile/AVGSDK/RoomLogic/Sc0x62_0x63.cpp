/*
 * Reads the kick-out push field by field in wire order and hands the client type to the sink; the
 * reply record is only null-checked.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x62_0x63.h"

namespace Sc0x62_0x63 {

void CCmdCodec::DecodeBody(tag_st_obj*) {
  Read(m_pReply->dwFirst);
  Read(m_pReply->wSecond);
  Read(m_pReply->cClientType);
  Read(m_pReply->dwLast);
}

bool CScPushHandler::HandleRecvData(tagDataRecv* push, tagDataReply* reply) {
  if (!push || !reply) return false;
  if (auto sink = GetSink()) sink->OnServerKickOut(push->cClientType);
  return true;
}

}  // namespace Sc0x62_0x63
