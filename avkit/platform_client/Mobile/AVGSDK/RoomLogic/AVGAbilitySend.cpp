/*
 * Both paths go through AVGRefAssign: the setter swaps the held option, and destruction assigns
 * null to drop it.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilitySend.h"

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRefAssign.h"

tagAVGAbilitySend::~tagAVGAbilitySend() { SetAbilityOption(nullptr); }

void tagAVGAbilitySend::SetAbilityOption(tagAVGAbilityOption* option) {
  AVGRefAssign(pAbilityOption, option);
}
