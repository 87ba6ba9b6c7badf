// BQRecentMsgViewController: the recent-conversations screen, root of the
// third tab. The conversation list and the unread badge it puts on its tab
// item ("MESSAGE_BADGE_NUMBER") come with the chat subsystem's screens;
// until then it is an empty screen with its title.
#pragma once

#include "app/core/BaseViewController.h"

class BQRecentMsgViewController : public BaseViewController {
 public:
  bool needTabBar() override { return true; }
};
