// WatchLiveViewController: the room in which a student watches a live
// class. The room itself comes with the live classes; until then the screen
// is empty and closing it only takes it off the screen.
#pragma once

#include "app/core/BaseViewController.h"

class WatchLiveViewController : public BaseViewController {
 public:
  // Leaves the room: dismissed when presented, popped when pushed.
  virtual void closeVc();
};
