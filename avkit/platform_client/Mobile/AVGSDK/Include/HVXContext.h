// HVXContext: the AV kit's context: the process's one entry to rooms and
// devices, made by the lesson subsystem from the stored AV settings.
// Main thread.
//
// Until the AV kit's context is built it holds no native object; its video
// control answers as such.
#pragma once

#include <memory>
#include <string>

#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXVideoCtrl.h"

// What a context is made with: the service's application id and account
// type, the application id of the outside account system and the signed-in
// user's identifier.
struct HVXContextParam {
  std::string sdkAppId;
  std::string accountType;
  std::string appIdAt3rd;
  std::string identifier;
};

class HVXContext {
 public:
  HVXContext();
  explicit HVXContext(HVXContextParam param);
  const HVXContextParam& param() const { return param_; }
  // The context's video control (the same object each time).
  std::shared_ptr<HVXVideoCtrl> videoCtrl() const { return videoCtrl_; }

 private:
  HVXContextParam param_;
  std::shared_ptr<HVXVideoCtrl> videoCtrl_;
};
