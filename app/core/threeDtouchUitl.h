// threeDtouchUitl: the two home-screen quick actions (new post, new photo
// post) and opening their targets. The targets (the publish screen and the
// home screen's photo capture) join with their screens; until then a chosen
// action finds no screen to open and does nothing.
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
