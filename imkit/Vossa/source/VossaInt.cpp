#include "imkit/Vossa/source/VossaInt.h"

#include "imkit/Vossa/source/OMCustomLogger.h"
#include "imkit/Vossa/source/ZELFennixWapper.h"
#include "imkit/Vossa/source/ZELGlobalConfig.h"

VossaInt& VossaInt::sharedInstance() {
  static VossaInt* instance = new VossaInt();
  return *instance;
}

void VossaInt::setFennixComponentIdentifier(const std::string& identifier,
                                            const std::string& version) {
  if (!ZELGlobalConfig::sharedInstance().enableCrashReport()) return;
  VOSSA_LOGI("AV_SDK_VER=%s", version.c_str());
  ZELFennixWapper::setComponentIdentifier(identifier, version);
}

void VossaInt::setAvSDKVersion(const std::string& version) {
  if (!ZELGlobalConfig::sharedInstance().enableCrashReport()) return;
  VOSSA_LOGI("AV_SDK_VER=%s", version.c_str());
  ZELFennixWapper::setSdkConfig(version, kAvSdkVersionKey);
}

void VossaInt::logFennix(int level, const std::string& tag, const std::string& text) {
  ZELFennixWapper::logFennix(level, tag, text);
}
