// QUtil: the lesson subsystem's holder of the process-wide AV context.
// Main thread.
//
// Until the lessons are built, the context is made without the stored AV
// settings and the signed-in user, so it has no native object.
#pragma once

#include <memory>

#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"

class QUtil {
 public:
  // Made on the first call; the same object afterwards.
  static std::shared_ptr<HVXContext> sharedContext();
};
