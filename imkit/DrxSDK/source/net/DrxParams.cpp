#include "imkit/DrxSDK/source/net/DrxParams.h"

#include "imkit/DrxSDK/source/DrxGlobals.h"

const DRXParamMgr& DrxCurrentParams() {
  static const DRXParamMgr defaults;
  const DRXParamMgr* current = DrxGlobals::shared().paramMgr;
  return current ? *current : defaults;
}
