#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x60_0x61.h"

#include "avkit/XPlatform/xputil/CBIPack.h"

namespace Sc0x60_0x61 {

void CCmdCodec::DecodeBody(tag_st_obj*) {
  tagDataRecv& r = *m_pReply;
  // The push is handled with what was read; the rest stays 0.
  uint16_t length = 0;
  if (!Read(r.cFlag1) || !Read(r.cFlag2) || !Read(r.cFlag3) || !Read(length)) return;
  if (length > 0) {
    const unsigned char* text = nullptr;
    if (!m_pDecPack->GetBufPtr(&text, length)) {
      PrintBrokenCodecFail();
      return;
    }
    // Text that is not UTF-8 is left empty.
    if (!Utf8ToBIStrU16(reinterpret_cast<const char*>(text), length, r.strText)) r.strText.Clear();
  }
  Read(r.dwValue);
}

bool CScPushHandler::HandleRecvData(tagDataRecv* push, tagDataReply* reply) {
  if (!push || !reply) return false;
  if (CScopePtr<IGroupVideoSecuritySetNotifySink> sink = GetSink())
    sink->OnNotify(static_cast<uint8_t>(push->cFlag1 & push->cFlag2 & push->cFlag3));
  return true;
}

}  // namespace Sc0x60_0x61
