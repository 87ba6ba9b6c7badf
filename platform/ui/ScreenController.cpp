/*
 * Finds the front screen by following the last entry of each screensOnTop() list, and announces
 * screen changes.
 */
#include "platform/ui/ScreenController.h"

#include "platform/NotificationCenter.h"

namespace plat::ui {

const char* const kScreensDidChangeNotification = "PlatScreensDidChangeNotification";

std::shared_ptr<ScreenController> ScreenController::topScreen(
    const std::shared_ptr<ScreenController>& root) {
  std::shared_ptr<ScreenController> top = root;
  // Bounded: a screen that lists itself on top would loop.
  for (int depth = 0; top && depth < 64; ++depth) {
    auto above = top->screensOnTop();
    // Ends at a screen with nothing above it, a null last entry or itself; a null root skips the
    // loop and returns null.
    if (above.empty() || !above.back() || above.back() == top) break;
    top = above.back();
  }
  return top;
}

void ScreenController::notifyScreensChanged() {
  NotificationCenter::defaultCenter().postNotificationName(kScreensDidChangeNotification);
}

}  // namespace plat::ui
