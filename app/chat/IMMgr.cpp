#include "app/chat/IMMgr.h"

#include <json/value.h>

#include "platform/UserDefaults.h"

namespace {
void storeImFlag(bool on, const char* key) {
  auto& defaults = plat::UserDefaults::standardUserDefaults();
  defaults.setObject(Json::Value(on ? "1" : "0"), key);
  defaults.synchronize();
}
}  // namespace

IMMgr& IMMgr::sharedInstance() {
  static IMMgr* instance = new IMMgr();
  return *instance;
}

void IMMgr::setIsSound(bool isSound) { storeImFlag(isSound, kIMIsSoundKey); }

void IMMgr::setIsShock(bool isShock) { storeImFlag(isShock, kIMIsShockKey); }
