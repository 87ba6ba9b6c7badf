// QUtil: the lesson subsystem's holder of the process-wide AV context.
// Main thread.
//
// The context is made on the first call from the stored AV settings
// (UserConfig: the service application id, the outside account system's
// application id, the account type) and the current user's identifier.
// Until the AV kit's context is built it has no native object.
#pragma once

#include <memory>

#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXContext.h"

class QUtil {
 public:
  // Made on the first call; the same object afterwards.
  static std::shared_ptr<HVXContext> sharedContext();
  // Forgets the context, so that the next call makes one again (tests).
  static void resetForTesting();
};
