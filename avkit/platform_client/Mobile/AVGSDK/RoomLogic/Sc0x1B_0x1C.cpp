/*
 * Splits the push body into an ability TLV block and a closing word, then gives the decoded option
 * to the record, whose destructor releases it.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x1B_0x1C.h"

#include "avkit/XPlatform/xputil/CBIPack.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"

namespace Sc0x1B_0x1C {

namespace {
constexpr uint32_t kTrailingBytes = 4;
}  // namespace

tagDataRecv::~tagDataRecv() {
  if (pAbilityOption) pAbilityOption->Release();
}

void CCmdCodec::DecodeBody(tag_st_obj*) {
  tagDataRecv& r = *m_pReply;
  const uint32_t left = m_pDecPack->GetLeftLen();
  // With 20 bytes left, 16 go to the TLV and 4 to dwTrailing.
  const uint32_t tlvLength = left >= kTrailingBytes ? left - kTrailingBytes : left;
  const unsigned char* tlv = nullptr;
  if (tlvLength) m_pDecPack->GetBufPtr(&tlv, tlvLength);
  r.bufAbility.SetBuf(tlv, tlvLength);
  AVGRoomLogic::CmdCodec::CAVGAbilityCodec abilityCodec;
  tagAVGAbilityOption* option = nullptr;
  if (!abilityCodec.Decode(tlv, tlvLength, &option, nullptr)) {
    // The record does not hold this option yet, so its destructor would not release it.
    if (option) option->Release();
    PrintBrokenCodecFail();
    return;
  }
  r.pAbilityOption = option;
  Read(r.dwTrailing);
}

}  // namespace Sc0x1B_0x1C
