#include "app/course/SuperStudentMgr.h"

SuperStudentMgr& SuperStudentMgr::sharedInstance() {
  static SuperStudentMgr instance;
  return instance;
}

void SuperStudentMgr::showSuperStudentWithTid(const std::string& tid, plat::ui::ViewController* /*vc*/,
                                              const std::function<void()>& completionBlock) {
  lastTid_ = tid;
  if (completionBlock) completionBlock();
}
