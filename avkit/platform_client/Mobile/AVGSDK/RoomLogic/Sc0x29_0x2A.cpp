/*
 * Decodes the ban notice and copies it into a stack record for the sink. Without a sink the record
 * goes nowhere, yet HandleRecvData still returns true, since false is kept for null arguments.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x29_0x2A.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace Sc0x29_0x2A {

void CCmdCodec::DecodeBody(tag_st_obj*) {
  Read(m_pReply->cType);
  Read(m_pReply->u64Uin);
  Read(m_pReply->dwTime);
  Read(m_pReply->dwRemainTime);
  Read(m_pReply->dwReserve);
}

bool CScPushJob::HandleRecvData(tagDataRecv* push, tagDataReply* reply) {
  if (!push || !reply) return false;
  LogWriter::Print(LogWriter::Instance(), 4, "AVGSDK", "platform_client/Mobile/AVGSDK/RoomLogic/Sc0x29_0x2A",
                   __LINE__, "HandleRecvData",
                   "HandleRecvData. type = %d, time = %u, remian time = %u, reserve = %u.",
                   static_cast<int>(push->cType), static_cast<unsigned>(push->dwTime),
                   static_cast<unsigned>(push->dwRemainTime), static_cast<unsigned>(push->dwReserve));
  tagBanRecord record;
  // Type 1 gives true; 0, 2 or any other value gives false, and the sink is still told.
  record.bBan = push->cType == 1;
  record.u64Uin = push->u64Uin;
  record.dwTime = push->dwTime;
  record.dwRemainTime = push->dwRemainTime;
  record.dwReserve = push->dwReserve;
  if (CScopePtr<IBanSink> sink = GetSink()) sink->OnNotify(&record);
  return true;
}

}  // namespace Sc0x29_0x2A
