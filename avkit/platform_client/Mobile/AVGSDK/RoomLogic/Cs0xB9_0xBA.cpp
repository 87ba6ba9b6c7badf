/*
 * Writes the ability option and a reserved word as the 0xB9 body, and reads a single word from the
 * 0xBA reply.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0xB9_0xBA.h"

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"

namespace Cs0xB9_0xBA {

bool CCmdCodec::EncodeBody() {
  AVGRoomLogic::CmdCodec::CAVGAbilityCodec abilityCodec;
  CBIBuffer ability;
  if (!m_pSend->pAbilityOption || !abilityCodec.Encode(m_pSend->pAbilityOption, ability)) {
    PrintBrokenCodecFail();
    // True lets the command go out although nothing was packed; the reserved word is left out as
    // well.
    return true;
  }
  return m_pEncPack->AddBuf(ability) && m_pEncPack->AddDWord(m_pSend->dwReserved, true);
}

void CCmdCodec::DecodeBody(tag_st_obj* context) {
  // A reply is only ever read for its own request: both records carry the
  // family's reply sub-command.
  if (const tagDataSend* pDataSend = dynamic_cast<const tagDataSend*>(context)) {
    const tagDataReply* m_pOutST = m_pReply;
    XP_ASSERT(m_pOutST->wSubCmdReply == pDataSend->wSubCmdReply);
  }
  Read(m_pReply->dwValue);
}

const tagAVGChangeAbilityLog kAbilityLog = {5, "platform_client/Mobile/AVGSDK/RoomLogic/Cs0xB9_0xBA"};

}  // namespace Cs0xB9_0xBA
