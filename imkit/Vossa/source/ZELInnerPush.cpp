#include "imkit/Vossa/source/ZELInnerPush.h"

#include "imkit/Vossa/source/ZELManager.h"

ZELInnerPush& ZELInnerPush::sharedInstance() {
  static ZELInnerPush* push = new ZELInnerPush();
  return *push;
}

void ZELInnerPush::InitPushConfig() {}

void ZELInnerYorLogListenerProtocol::log(int32_t type, const std::string& tag,
                                         const std::string& msg) {
  ZELManager::sharedInstance().log(type, tag, msg);
}
