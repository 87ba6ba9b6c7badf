// ApplyDownloadFileCallbackImpl: the adapter of an element download's
// address request. The core answers inside the download call, on its
// thread: an error reaches the failure block there; a success hands the
// address list to the success block later, on the global work queue, and
// the adapter is destroyed after that block (at once without a block).
#pragma once

#include <string>
#include <vector>

#include "imkit/imcore/src/UserCallbacks.h"
#include "imkit/interface/source/ZELCallbackImpl.h"

class ApplyDownloadFileCallbackImpl final
    : public ZELCallbackImpl<imcore::IApplyDownloadFileCallback, const std::vector<std::string>&> {
 public:
  using ZELCallbackImpl::ZELCallbackImpl;
  void OnSuccess(const std::vector<std::string>& urls) override;
};
