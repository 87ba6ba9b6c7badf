// threeDtouchUitl: the two home-screen quick actions (new post, new photo
// post) and opening their targets for a signed-in user: type "3" the home
// screen's photo capture, any other type the publish screen of that type,
// presented from the window's root screen. Process-wide; main thread.
#pragma once

#include <vector>

#include "platform/ui/Application.h"

class threeDtouchUitl {
 public:
  static threeDtouchUitl& sharedInstance();

  // Builds the two quick actions in the current language and installs them
  // (system version 9 and later).
  void setTouchItem();
  void showView(const plat::ui::ShortcutItem& item);

  static std::vector<plat::ui::ShortcutItem> buildItems();

 private:
  threeDtouchUitl() = default;
};
