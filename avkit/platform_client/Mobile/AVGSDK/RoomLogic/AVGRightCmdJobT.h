// What the share-right request pair (0x7B/0x7C and 0x7D/0x7E), the work
// mode change (0x6B/0x6C), the room option change (0x2B/0x2C) and the
// administrator change (0x71/0x72) have in common: a request that writes
// its own body and a reply of one u32 (the server's answer value; 0 when
// the reply is shorter). The first three also log start, error and
// callback lines that name the family's operation at one level.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

// The one-word reply of these families.
template <uint16_t kSubCmdReply>
struct tagAVGValueReplyT : public tagCsCmdDataReply {
  tagAVGValueReplyT() : tagCsCmdDataReply(kSubCmdReply) {}
  uint32_t dwValue = 0;
};

// The codec of a family whose request carries `TSend`'s own writer
// (`WriteBody`) and whose reply is the one word.
template <class TSend, class TReply>
class CAVGValueReplyCodecT : public CBICmdCodecBase<TSend, TReply> {
 protected:
  bool EncodeBody() override { return this->m_pSend->WriteBody(*this->m_pEncPack); }
  void DecodeBody(tag_st_obj*) override { this->Read(this->m_pReply->dwValue); }
};

// The lines these families log (level 5, module "AVGSDK"): `text` is the
// whole line, already formatted.
void AVGRightCmdLog(const char* function, const char* text);
