// The room's request families and push handlers in one include, for the
// room logic and its handlers.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsCmdData.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomPushHandlers.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGMicDataMgr.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x0B_0x0C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x51_0x52.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x6B_0x6C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x73_0x74.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x13_0x14.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x1B9_0x1BA.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x25_0x26.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x2B_0x2C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x71_0x72.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x77_0x78.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x7D_0x7E.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0xB9_0xBA.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x29_0x2A.h"

// A forward declaration is enough for signatures that take the buffer by reference or pointer.
// Code that reads its bytes or size needs the full type, which is why AVGRoomCmdJobs.cpp includes
// CBIBuffer.h itself.
class CBIBuffer;
// Likewise incomplete here: pointers to it can be passed on, but reading a member or releasing it
// requires the header that defines it.
struct tagAVGAbilityOption;
