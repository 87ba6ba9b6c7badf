#include "avkit/client/AppLogic/Multi/AVMultiAppCsCmdData.h"

#include "avkit/XPlatform/xputil/CBIPack.h"

namespace AVMulti::App {

bool CCsCmdPacketCodec::EncodeBody() {
  const tagCsCmdPacketRequest& p = *m_pSend;
  CBIPack& pack = *m_pEncPack;
  // A longer block would go out with a cut length and shift the room id.
  if (p.appData.GetSize() > 0xFF) return false;
  return pack.AddWord(p.wHead1, true) && pack.AddWord(p.wHead2, true) &&
         pack.AddWord(p.seq, true) && pack.AddDWord(p.dwHead3, true) &&
         pack.AddWord(p.cmd, true) && pack.AddQWord(p.tinyId, true) &&
         pack.AddByte(static_cast<uint8_t>(p.appData.GetSize())) &&
         bicodec::WriteBytes(pack, p.appData) && pack.AddDWord(p.roomId, true) &&
         bicodec::WriteBytes(pack, p.body);
}

void CCsCmdPacketCodec::DecodeBody(tag_st_obj*) {
  tagCsCmdPacketResponse& r = *m_pReply;
  Read(r.wHead1);
  Read(r.wHead2);
  Read(r.wHead3);
  Read(r.dwHead4);
  Read(r.wHead5);
  Read(r.result);
  uint16_t messageLength = 0;
  Read(messageLength);
  if (messageLength != 0) {
    tag_bi_buf utf8;
    if (bicodec::ReadBytes(*m_pDecPack, utf8, messageLength))
      Utf8ToBIStrU16(reinterpret_cast<const char*>(utf8.GetBuf()), utf8.GetSize(), r.message);
  }
  bicodec::ReadBytes(*m_pDecPack, r.body, m_pDecPack->GetLeftLen());
}

}  // namespace AVMulti::App
