#include "app/live/LiveUtil.h"

LiveUtil& LiveUtil::sharedInstance() {
  static LiveUtil util;
  return util;
}

void LiveUtil::onCourseClickWithCourseID(const std::string& courseId, plat::ui::ViewController& vc,
                                         bool isPush) {
  (void)vc;
  (void)isPush;
  requested_.push_back(courseId);
}
