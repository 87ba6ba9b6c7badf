// DrxParams: the parameter manager the framework runs with: the facade's
// instance (DrxGlobals), or one with the defaults while none exists.
#pragma once

#include <cstdint>

#include "imkit/DrxSDK/source/net/DRXParamMgr.h"

const DRXParamMgr& DrxCurrentParams();

// The connect time-out of a link's connection: the address's own when it
// lies in 2 to 30 s; else the WiFi or mobile one for connection number 1
// and the general one for every other number.
double DrxConnectTimeout(int32_t connId, int32_t own, bool isWifi);
