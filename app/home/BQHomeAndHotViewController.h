// BQHomeAndHotViewController: the home screen, root of the first tab. Its
// lists, the camera post (publishPhoto) and the live and hot pages come
// with the home subsystem's screens; until then it is an empty screen with
// its title, and publishPhoto only counts that it was asked.
#pragma once

#include "app/core/BaseViewController.h"

class BQHomeAndHotViewController : public BaseViewController {
 public:
  // The root of a tab shows the tab bar on the screens it pushes.
  bool needTabBar() override { return true; }

  // The camera capture for a new post.
  void publishPhoto() { ++publishPhotoRequests_; }
  int publishPhotoRequests() const { return publishPhotoRequests_; }

 private:
  int publishPhotoRequests_ = 0;
};
