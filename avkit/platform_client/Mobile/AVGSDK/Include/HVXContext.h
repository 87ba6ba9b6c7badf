// HVXContext: the AV kit's context: the process's one entry to rooms and
// devices, made by the lesson subsystem from the stored AV settings.
// Main thread.
//
// Until the AV kit's context is built it holds no native object; its video
// control answers as such.
#pragma once

#include <memory>

#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoCtrl.h"

class HVXContext {
 public:
  HVXContext();
  // The context's video control (the same object each time).
  std::shared_ptr<HVXVideoCtrl> videoCtrl() const { return videoCtrl_; }

 private:
  std::shared_ptr<HVXVideoCtrl> videoCtrl_;
};
