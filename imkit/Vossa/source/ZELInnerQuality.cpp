#include "imkit/Vossa/source/ZELInnerQuality.h"

bool ZELInnerQuality::onUserAction(const std::string&, bool, int64_t, int64_t,
                                   const Json::Value&) {
  return true;
}

void ZELInnerQuality::initAnalytics(const std::string&, const std::string&, const std::string&,
                                    int32_t) {}
