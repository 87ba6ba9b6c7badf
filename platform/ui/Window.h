// Window: the top of a view tree, shown on the main screen. It holds its
// root screen, can be made the key window (the one that takes keyboard
// and touches first), and hands injected touches to the views under them.
// The application keeps a list of its windows without owning them.
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace plat::ui {

class ScreenController;
class Touch;

// Levels, as the phone orders its windows.
inline constexpr double kWindowLevelNormal = 0;
inline constexpr double kWindowLevelStatusBar = 1000;
inline constexpr double kWindowLevelAlert = 2000;

class Window : public View {
 public:
  explicit Window(const Rect& frame = Rect());
  ~Window() override;

  std::shared_ptr<ScreenController> rootViewController() const { return root_; }
  // Puts the screen's view in the window, filling it and following its
  // size; the previous root's view leaves.
  void setRootViewController(std::shared_ptr<ScreenController> root);

  void makeKeyWindow();
  void makeKeyAndVisible();
  bool isKeyWindow() const;
  double windowLevel() const { return level_; }
  void setWindowLevel(double level) { level_ = level; }

  Responder* nextResponder() const override;

  // ---- Touch delivery ----
  // Hands one touch's phase to the hit view and the gesture recognizers
  // above it. Used by the touch injector.
  void sendTouch(const std::shared_ptr<Touch>& touch);

  // Runs the pending layout passes of the tree.
  void layoutTree();

 protected:
  void didMoveToWindow() override {}

 private:
  struct TouchRoute;
  void beginRoute(const std::shared_ptr<Touch>& touch);
  std::shared_ptr<ScreenController> root_;
  double level_ = kWindowLevelNormal;
  std::vector<std::shared_ptr<TouchRoute>> routes_;
};

}  // namespace plat::ui
