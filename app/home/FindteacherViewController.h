// FindteacherViewController: the discovery screen, root of the second tab.
// Its lists and the message-version check that sets "FindTabRedPoint"
// come with the home subsystem's screens; until then it is an empty screen
// with its title.
#pragma once

#include "app/core/BaseViewController.h"

class FindteacherViewController : public BaseViewController {
 public:
  bool needTabBar() override { return true; }
};
