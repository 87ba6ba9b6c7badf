#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGChangeAVAbilityHandler.h"

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"

uint32_t AVGAbilityFlags(const tagAVGAbilityOption* option) { return option ? option->dwFlag : 0; }
