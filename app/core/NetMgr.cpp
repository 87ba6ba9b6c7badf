#include "app/core/NetMgr.h"

NetMgr& NetMgr::sharedInstance() {
  static NetMgr* instance = new NetMgr();
  return *instance;
}
