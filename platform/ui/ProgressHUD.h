// ProgressHUD: the progress overlay shown over the key window while work
// runs: an indeterminate spinner, optionally with a text. Shown overlays are
// kept in a process-wide list, oldest first, that the host and tests read.
// Main thread only; owned by the platform layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

class ProgressHUD : public std::enable_shared_from_this<ProgressHUD> {
 public:
  // A new overlay over the key window, on screen at once.
  static std::shared_ptr<ProgressHUD> show(bool animated, std::string text = {});

  const std::string& text() const { return text_; }
  bool animated() const { return animated_; }
  bool isVisible() const { return visible_; }
  // Takes the overlay off the screen; a hidden overlay stays hidden.
  void hide(bool animated);

  static std::vector<std::shared_ptr<ProgressHUD>> visibleHUDs();
  static void resetForTesting();

 private:
  ProgressHUD() = default;
  std::string text_;
  bool animated_ = false;
  bool visible_ = false;
};

}  // namespace plat::ui
