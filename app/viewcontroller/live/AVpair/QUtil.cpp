#include "app/viewcontroller/live/AVpair/QUtil.h"

std::shared_ptr<HVXContext> QUtil::sharedContext() {
  static const std::shared_ptr<HVXContext> context = std::make_shared<HVXContext>();
  return context;
}
