/*
 * Pops the room only when it is the top screen with another beneath it; otherwise dismisses its
 * navigation controller, or the room itself without one.
 */
#include "app/live/LiveRoomClose.h"

#include "app/live/WatchLiveViewController.h"
#include "platform/ui/NavigationController.h"

void closeLiveRoomScreen(plat::ui::ViewController& room) {
  plat::ui::NavigationController* nav = room.navigationController();
  if (nav && nav->viewControllers().size() > 1 && nav->topViewController().get() == &room) {
    nav->popViewControllerAnimated(false);
    return;
  }
  if (nav) nav->dismissViewControllerAnimated(false);
  else room.dismissViewControllerAnimated(false);
}
