#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomStateHandler.h"

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRefAssign.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomInfo.h"

CRoomStateHandler::~CRoomStateHandler() { SetRoomInfo(nullptr); }

void CRoomStateHandler::SetRoomInfo(tagRoomInfo* info) { AVGRefAssign(m_pRoomInfo, info); }

bool CRoomStateHandler::FillFromRoomState(CAVGRoomLogic* roomLogic, tagAVGAbilityOption* option) {
  return Refuse("FillFromRoomState", {roomLogic ? 1u : 0u, option ? 1u : 0u});
}

bool CRoomQuitHandler::Quit(tagRoomInfo* info, uint32_t quitFlag, IAVGRoomQuitCallback*) {
  return Refuse("Quit", {info ? 1u : 0u, quitFlag});
}

namespace Cs0x10D_0x10E {
bool CCmdCodec::EncodePBBody(CCmdCodec*, CBIBuffer&) { return false; }
bool CCmdCodec::DecodePBBody(CCmdCodec*, const unsigned char*, uint32_t) { return false; }
}  // namespace Cs0x10D_0x10E
