#include "app/money/MoneyMgr.h"

MoneyMgr& MoneyMgr::sharedInstance() {
  static MoneyMgr* instance = new MoneyMgr();
  return *instance;
}
