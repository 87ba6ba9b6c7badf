#include "imkit/interface/source/ApplyDownloadFileCallbackImpl.h"

#include "platform/WorkQueue.h"

void ApplyDownloadFileCallbackImpl::OnSuccess(const std::vector<std::string>& urls) {
  if (!hasSucc()) {
    delete this;
    return;
  }
  plat::WorkQueue::global().async([this, urls] { succeed(urls); });
}
