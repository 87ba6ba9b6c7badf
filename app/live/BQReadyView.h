// BQReadyView: the three-second countdown over the whole screen just before
// a live class starts: dimmed to alpha 0.5, a countdown button showing the
// seconds left (3, 2, 1) and the line "Classes begin at once" under it.
// The count runs from init, once a second on the main loop, whether or not
// the view is shown yet; at 0 the delegate's `end` runs, then the `end`
// block, and the view removes itself. Its timer holds it until then. Held
// by std::shared_ptr; main thread.
#pragma once

#include <functional>
#include <memory>

#include "app/core/BaseView.h"
#include "platform/MainLoop.h"

namespace plat::ui {
class Button;
class Label;
}  // namespace plat::ui

class BQReadyViewDelegate {
 public:
  virtual ~BQReadyViewDelegate() = default;
  virtual void end() {}
};

class BQReadyView : public BaseView {
 public:
  static constexpr int kCountFrom = 3;
  static constexpr double kBoxWidth = 54.5;
  static constexpr double kBoxHeight = 73;

  // Builds the view and starts the count.
  static std::shared_ptr<BQReadyView> init();
  BQReadyView();
  ~BQReadyView() override;

  // Adds the view to the key window.
  void show();
  void showTo(plat::ui::View& view);
  void setEnd(std::function<void()> end) { end_ = std::move(end); }
  void setDelegate(std::weak_ptr<BQReadyViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // The seconds left (0 once the count ended).
  int count() const { return count_; }
  const std::shared_ptr<plat::ui::Button>& countButton() const { return countButton_; }
  const std::shared_ptr<plat::ui::Label>& line() const { return line_; }
  void handleMaxShowTimer();

 private:
  void build();

  std::shared_ptr<plat::ui::Button> countButton_;
  std::shared_ptr<plat::ui::Label> line_;
  std::function<void()> end_;
  std::weak_ptr<BQReadyViewDelegate> delegate_;
  plat::Timer timer_;
  int count_ = kCountFrom;
};
