/*
 * Keeps one permission status and a list of handlers waiting for it. Requests made before the
 * answer share a single question; answer() settles them together, and replies are posted to the
 * main loop, not called from within the request.
 */
#include "platform/CameraAccess.h"

#include "platform/MainLoop.h"

namespace plat {

CameraAccess& CameraAccess::shared() {
  static CameraAccess* access = new CameraAccess();
  return *access;
}

void CameraAccess::requestAccess(std::function<void(bool granted)> handler) {
  if (!handler) handler = [](bool) {};
  if (status_ != CameraAuthorization::NotDetermined) {
    const bool granted = status_ == CameraAuthorization::Authorized;
    postToMain([handler, granted] { handler(granted); });
    return;
  }
  // Only the first waiting handler puts the question: three requests in a row raise asked_ by one.
  const bool firstAsked = waiting_.empty();
  if (firstAsked) ++asked_;
  waiting_.push_back(std::move(handler));
  if (firstAsked && observer_) postToMain([observer = observer_] { observer(true); });
}

void CameraAccess::answer(bool granted) {
  // Without a pending question the answer is ignored and the status stays as it was.
  if (waiting_.empty()) return;
  status_ = granted ? CameraAuthorization::Authorized : CameraAuthorization::Denied;
  auto handlers = std::move(waiting_);
  waiting_.clear();
  if (observer_) postToMain([observer = observer_] { observer(false); });
  for (auto& handler : handlers) postToMain([handler, granted] { handler(granted); });
}

void CameraAccess::resetForTesting() {
  status_ = CameraAuthorization::NotDetermined;
  waiting_.clear();
  observer_ = nullptr;
  asked_ = 0;
}

}  // namespace plat
