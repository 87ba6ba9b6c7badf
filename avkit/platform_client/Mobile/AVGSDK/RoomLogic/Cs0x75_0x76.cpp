#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x75_0x76.h"

namespace Cs0x75_0x76 {

namespace {
// One item, read inside its own bytes; a short item leaves the rest of
// its fields as they were.
void readItem(uint16_t type, const unsigned char* bytes, uint32_t length, tagMicItems& items) {
  CBIPack pack;
  if (bytes && length) pack.SetUnpackBuf(bytes, length, true);
  switch (type) {
    case 1: {
      uint16_t textLength = 0;
      if (bicodec::ReadField(pack, items.dwItem1First) && bicodec::ReadField(pack, items.dwItem1Second) &&
          bicodec::ReadField(pack, textLength))
        bicodec::ReadBytes(pack, items.bufItem1, textLength);
      break;
    }
    case 2: bicodec::ReadField(pack, items.dwItem2); break;
    case 3: bicodec::ReadField(pack, items.dwItem3); break;
    case 4: bicodec::ReadField(pack, items.cItem4); break;
    case 5: bicodec::ReadField(pack, items.cItem5); break;
    default: break;
  }
}
}  // namespace

bool CCmdCodec::EncodeBody() {
  return m_pEncPack->AddDWord(m_pSend->dwItemMask, true) && m_pEncPack->AddWord(m_pSend->wReserved, true);
}

void CCmdCodec::DecodeBody(tag_st_obj*) {
  if (!Read(m_pReply->wFirst) || !Read(m_pReply->wCount)) return;
  uint16_t type = 0;
  uint16_t length = 0;
  const unsigned char* bytes = nullptr;
  while (ReadMicItem(*m_pDecPack, type, bytes, length)) readItem(type, bytes, length, m_pReply->items);
}

bool ReadMicItem(CBIPack& pack, uint16_t& type, const unsigned char*& bytes, uint16_t& length) {
  // The end of the body is no fault, so it is looked at before reading.
  if (pack.GetLeftLen() == 0) return false;
  bytes = nullptr;
  if (!bicodec::ReadField(pack, type) || !bicodec::ReadField(pack, length)) return false;
  if (length && !pack.GetBufPtr(&bytes, length)) {
    PrintBrokenCodecFail();
    return false;
  }
  return true;
}

bool MicGetDataJop::MicGetData(int32_t flag1, int32_t flag2, int32_t flag3, int32_t flag4, int32_t flag5,
                               IAVMicGetDataCallback* callback) {
  tagDataSend* send = new tagDataSend();
  const int32_t flags[] = {flag1, flag2, flag3, flag4, flag5};
  for (uint32_t i = 0; i < 5; ++i)
    if (flags[i]) send->dwItemMask |= 1u << i;
  const bool sent = SendCmdData(send, 1, callback);
  send->Release();
  return sent;
}

void MicGetDataJop::Callback(int32_t result, tagDataSend*, tagDataReply* reply) {
  IAVMicGetDataCallback* callback = GetCallback();
  if (!callback) return;
  callback->AddRef();
  SetCallback(nullptr);
  callback->OnMicGetData(result, reply, reply ? &reply->items : nullptr, 0);
  callback->Release();
}

}  // namespace Cs0x75_0x76
