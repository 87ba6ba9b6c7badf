#include "app/course/TagsMgr.h"

TagsMgr& TagsMgr::sharedInstance() {
  static TagsMgr* instance = new TagsMgr();
  return *instance;
}
