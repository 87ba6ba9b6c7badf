#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x4F_0x50.h"

namespace Sc0x4F_0x50 {

void CCmdCodec::DecodeBody(tag_st_obj*) {
  if (!Read(m_pReply->wCount)) return;
  // Every announced entry is kept; once a read fails the rest stay zero
  // and the broken-codec lines are logged once.
  bool reading = true;
  for (uint16_t i = 0; i < m_pReply->wCount; ++i) {
    m_pReply->entries.emplace_back();
    if (!reading) continue;
    tagStateEntry& entry = m_pReply->entries.back();
    reading = bicodec::ReadField(*m_pDecPack, entry.u64Uin) && bicodec::ReadField(*m_pDecPack, entry.cFlag) &&
              bicodec::ReadField(*m_pDecPack, entry.cSecond);
  }
  if (reading) Read(m_pReply->dwLast);
}

bool CScPushJob::HandleRecvData(tagDataRecv* push, tagDataReply*) {
  if (!push) return true;
  auto sink = GetSink();
  if (!sink) return true;
  push->users.clear();
  push->users.reserve(push->entries.size());
  for (const tagStateEntry& entry : push->entries) {
    auto* user = new tagAVGUserInfo();
    user->u64Uin = entry.u64Uin;
    user->cFlag = entry.cFlag;
    user->cClientType = entry.cSecond;
    push->users.emplace_back(user);
    user->Release();
  }
  sink->OnNotify(push);
  return true;
}

}  // namespace Sc0x4F_0x50
