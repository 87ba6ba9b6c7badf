#include "app/live/GiftMgr.h"

GiftMgr& GiftMgr::sharedInstance() {
  static GiftMgr* instance = new GiftMgr();
  return *instance;
}
