/*
 * Adapts the IM kit's crash-report calls to the linked kit, which is fetched anew for each call,
 * so no pointer to it is stored between calls.
 */
#include "imkit/Vossa/source/ZELFennixWapper.h"

#include "platform/CrashReportKit.h"

void ZELFennixWapper::setSdkConfig(const std::string& value, const std::string& key) {
  if (auto kit = plat::CrashReportKit::linked()) kit->setSdkConfig(value, key);
}

void ZELFennixWapper::setComponentIdentifier(const std::string& identifier,
                                             const std::string& version) {
  if (auto kit = plat::CrashReportKit::linked()) kit->setComponentIdentifier(identifier, version);
}

// Level 0 stays 0 and a level n from 1 to 4 becomes the single bit 1 << (n - 1), so 3 gives 4. The
// default also takes negative levels: -1 and 5 both give 16.
int ZELFennixWapper::kitLevel(int level) {
  switch (level) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 8;
    default: return 16;
  }
}

void ZELFennixWapper::logFennix(int level, const std::string& tag, const std::string& text) {
  if (auto kit = plat::CrashReportKit::linked()) kit->log(kitLevel(level), tag, text);
}

void ZELFennixWapper::startWithAppId(const std::string& appId) {
  if (auto kit = plat::CrashReportKit::linked()) kit->startWithAppId(appId);
}

void ZELFennixWapper::setUserIdentifier(const std::string& identifier) {
  if (auto kit = plat::CrashReportKit::linked()) kit->setUserIdentifier(identifier);
}
