/*
 * Writes the ability option and a closing zero word as the request body, and reads five u32 values
 * back.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x09_0x0A.h"

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"

namespace Cs0x09_0x0A {

bool CCmdCodec::EncodeBody() {
  AVGRoomLogic::CmdCodec::CAVGAbilityCodec abilityCodec;
  CBIBuffer ability;
  if (!m_pSend->pAbilityOption || !abilityCodec.Encode(m_pSend->pAbilityOption, ability)) {
    PrintBrokenCodecFail();
    return true;
  }
  return m_pEncPack->AddBuf(ability) && m_pEncPack->AddDWord(0, true);
}

// The values carry no field numbers, so the order of these reads is the wire layout.
void CCmdCodec::DecodeBody(tag_st_obj*) {
  Read(m_pReply->dwWord1);
  Read(m_pReply->dwRoomID);
  Read(m_pReply->dwRoomWord);
  Read(m_pReply->dwExistingRoom);
  Read(m_pReply->dwExtra);
}

}  // namespace Cs0x09_0x0A
