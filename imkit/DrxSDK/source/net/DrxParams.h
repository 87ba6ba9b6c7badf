// DrxParams: the parameter manager the framework runs with: the facade's
// instance (DrxGlobals), or one with the defaults while none exists.
#pragma once

#include "imkit/DrxSDK/source/net/DRXParamMgr.h"

const DRXParamMgr& DrxCurrentParams();
