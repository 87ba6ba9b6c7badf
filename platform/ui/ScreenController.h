// ScreenController: what the window and the tree dump need of a screen (a
// view controller): its root view, and the screens it shows inside or over
// itself (the selected tab, the top of a navigation stack, a presented
// screen). The screen classes derive from it; a window holds its root
// screen through it. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Responder.h"

namespace plat::ui {

class View;

// Posted (default centre, no object) whenever the screens shown change:
// a root screen set, a screen pushed, popped, presented or dismissed, a tab
// selected. The host takes a picture when the top screen changed.
extern const char* const kScreensDidChangeNotification;  // "PlatScreensDidChangeNotification"

class ScreenController : public Responder {
 public:
  // The screen's root view, loaded on first use.
  virtual std::shared_ptr<View> screenView() = 0;
  // The screens shown inside or above this one, bottom to top; the last
  // one is the one in front.
  virtual std::vector<std::shared_ptr<ScreenController>> screensOnTop() const { return {}; }

  // The screen's view is about to come on (or go off) the screen, and has
  // done so: a window taking it as root, a container showing it. The base
  // does nothing; screens with appearance events override them.
  virtual void beginAppearanceTransition(bool isAppearing, bool animated) {
    (void)isAppearing;
    (void)animated;
  }
  virtual void endAppearanceTransition() {}

  // The screen in front: following the last of screensOnTop() down.
  static std::shared_ptr<ScreenController> topScreen(const std::shared_ptr<ScreenController>& root);
  // Posts kScreensDidChangeNotification.
  static void notifyScreensChanged();
};

}  // namespace plat::ui
