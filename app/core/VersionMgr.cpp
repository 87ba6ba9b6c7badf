#include "app/core/VersionMgr.h"

#include "platform/Bundle.h"

namespace {
constexpr const char* kShortVersionKey = "CFBundleShortVersionString";
}

VersionMgr& VersionMgr::sharedInstance() {
  static VersionMgr* instance = new VersionMgr();
  return *instance;
}

std::string VersionMgr::getAppCurrentVersion() const {
  const Json::Value v = plat::Bundle::main().objectForInfoDictionaryKey(kShortVersionKey);
  return v.isString() ? v.asString() : "";
}

void VersionMgr::checkUpdateWithUrl(const std::string& /*url*/) {}
