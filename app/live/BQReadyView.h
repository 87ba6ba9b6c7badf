// BQReadyView: the countdown before a broadcast: a full-screen overlay
// dimmed to alpha 0.5 with a countdown button that shows 3, 2, 1 and the
// line "Classes begin at once". `showTo` adds it to a view and starts the
// count, one step a second on the main loop; at 0 the delegate's `end`
// runs, then the `end` block, and the overlay removes itself. Held by
// std::shared_ptr; main thread.
#pragma once

#include <functional>
#include <memory>

#include "platform/MainLoop.h"
#include "platform/ui/View.h"

namespace plat::ui {
class Button;
class Label;
}  // namespace plat::ui

class BQReadyViewDelegate {
 public:
  virtual ~BQReadyViewDelegate() = default;
  virtual void end() {}
};

class BQReadyView : public plat::ui::View {
 public:
  static constexpr int kCountFrom = 3;

  static std::shared_ptr<BQReadyView> init();
  BQReadyView();
  ~BQReadyView() override;

  void showTo(plat::ui::View& view);
  void setEnd(std::function<void()> end) { end_ = std::move(end); }
  void setDelegate(std::weak_ptr<BQReadyViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // What the button shows now (0 once the count ended).
  int count() const { return count_; }
  const std::shared_ptr<plat::ui::Button>& countButton() const { return countButton_; }

 private:
  void build();
  void tick();

  std::shared_ptr<plat::ui::Button> countButton_;
  std::shared_ptr<plat::ui::Label> line_;
  std::function<void()> end_;
  std::weak_ptr<BQReadyViewDelegate> delegate_;
  plat::Timer timer_;
  int count_ = kCountFrom;
};
