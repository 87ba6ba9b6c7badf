#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x79_0x80.h"

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x75_0x76.h"

namespace Sc0x79_0x80 {

namespace {
// Item 1: a byte, a word, a long word and a counted list of entries. A
// failed entry is kept zeroed and ends the list.
void readItem1(CBIPack& pack, tagItem1& item) {
  uint16_t count = 0;
  if (!bicodec::ReadField(pack, item.cValue) || !bicodec::ReadField(pack, item.dwValue) ||
      !bicodec::ReadField(pack, item.u64Value) || !bicodec::ReadField(pack, count))
    return;
  for (uint16_t i = 0; i < count; ++i) {
    item.entries.emplace_back();
    tagMemberEntry& entry = item.entries.back();
    if (!bicodec::ReadField(pack, entry.u64Uin) || !bicodec::ReadField(pack, entry.wValue1) ||
        !bicodec::ReadField(pack, entry.wValue2)) {
      entry = tagMemberEntry();
      return;
    }
  }
}

// One known item read inside its own bytes; false for an unknown type.
bool readItem(uint16_t type, const unsigned char* bytes, uint32_t length, tagDataRecv& record) {
  CBIPack pack;
  if (bytes && length) pack.SetUnpackBuf(bytes, length, true);
  switch (type) {
    case 1: readItem1(pack, record.item1); return true;
    case 2: bicodec::ReadField(pack, record.dwItem2); return true;
    case 3: bicodec::ReadField(pack, record.dwItem3); return true;
    case 4: bicodec::ReadField(pack, record.cItem4); return true;
    case 5: bicodec::ReadField(pack, record.cItem5); return true;
    default: return false;
  }
}
}  // namespace

void CCmdCodec::DecodeBody(tag_st_obj*) {
  if (!Read(m_pReply->wCount)) return;
  uint32_t known = 0;
  uint16_t type = 0;
  uint16_t length = 0;
  const unsigned char* bytes = nullptr;
  while (Cs0x75_0x76::ReadMicItem(*m_pDecPack, type, bytes, length)) {
    if (!readItem(type, bytes, length, *m_pReply)) continue;
    m_pReply->dwPresence |= type;
    // A count of 0 still takes the first known item.
    if (++known >= m_pReply->wCount) return;
  }
}

bool CScPushJob::HandleRecvData(tagDataRecv* push, tagDataReply*) {
  if (!push) return true;
  if (auto sink = GetSink()) sink->OnMicData(push->dwPresence, push);
  return true;
}

}  // namespace Sc0x79_0x80
