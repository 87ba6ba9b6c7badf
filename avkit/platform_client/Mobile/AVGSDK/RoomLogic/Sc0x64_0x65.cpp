/*
 * Decodes a type and two byte strings, each preceded by a 16-bit length, and passes pointers into
 * the push record's own buffers to the sink.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x64_0x65.h"

namespace Sc0x64_0x65 {

void CCmdCodec::DecodeBody(tag_st_obj*) {
  Read(m_pReply->wType);
  uint16_t length = 0;
  // A failed or zero length leaves the buffer untouched.
  if (Read(length) && length) bicodec::ReadBytes(*m_pDecPack, m_pReply->bufFirst, length);
  length = 0;
  if (Read(length) && length) bicodec::ReadBytes(*m_pDecPack, m_pReply->bufSecond, length);
}

bool CScPushJob::HandleRecvData(tagDataRecv* push, tagDataReply*) {
  if (!push) return false;
  if (CScopePtr<IEmbedCmdSink> sink = GetSink())
    sink->OnEmbedCmd(push->wType, push->bufFirst.GetBuf(), push->bufFirst.GetSize(), push->bufSecond.GetBuf(),
                     push->bufSecond.GetSize());
  return true;
}

}  // namespace Sc0x64_0x65
