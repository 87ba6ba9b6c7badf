#include "app/live/LiveRoomClose.h"

#include "app/live/MutilLiveViewController.h"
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

void MutilLiveViewController::closeVc() { closeLiveRoomScreen(*this); }

std::shared_ptr<MutilLiveViewController> MutilLiveViewController::initWithRoomID(int64_t roomId,
                                                                                 std::shared_ptr<LiveModel> liveinfo) {
  auto room = std::make_shared<MutilLiveViewController>();
  room->roomId_ = roomId;
  room->liveinfo_ = std::move(liveinfo);
  return room;
}
