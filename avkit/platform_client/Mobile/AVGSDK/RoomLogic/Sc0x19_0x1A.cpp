#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x19_0x1A.h"

#include "avkit/XPlatform/xputil/CBIPack.h"

namespace Sc0x19_0x1A {

void CCmdCodec::DecodeBody(tag_st_obj*) {
  tagDataRecv& r = *m_pReply;
  Read(r.wCount);
  Read(r.dwUpdateSeq);
  CBIPack& pack = *m_pDecPack;
  // Every announced entry is kept; after the first failed read the rest
  // stay zero, and the failure is reported once for the list.
  bool reading = true;
  r.changes.reserve(r.wCount);
  for (uint16_t i = 0; i < r.wCount; ++i) {
    r.changes.emplace_back();
    if (!reading) continue;
    tagChange& c = r.changes.back();
    reading = pack.GetWord(&c.wChangeType, true) && pack.GetQWord(&c.u64Uin, true) &&
              pack.GetByte(&c.cFlag) && pack.GetByte(&c.cClientType);
    if (!reading) PrintBrokenCodecFail();
  }
  Read(r.dwQuitMode);
}

}  // namespace Sc0x19_0x1A
