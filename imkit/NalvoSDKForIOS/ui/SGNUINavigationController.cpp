/*
 * Walks a copy of the stack from the top, so the nearest match wins; no match pops nothing.
 */
#include "imkit/NalvoSDKForIOS/ui/SGNUINavigationController.h"

std::vector<SGNUINavigationController::Ptr> SGNUINavigationController::popToFirstFromTop(
    const std::function<bool(const Ptr&)>& match, bool animated) {
  const auto stack = viewControllers();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (match(*it)) return popToViewController(*it, animated);
  }
  return {};
}
