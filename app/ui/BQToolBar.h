// BQToolBar: the bar over a keyboard or a picker in the input area: a left
// button titled "cancel" and a right button titled "done" (table "tasko");
// each tells the delegate, when it listens. Owned by the screen that puts
// it over its input; main thread.
#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace plat::ui {
class Button;
}

class BQToolBarDelegate {
 public:
  virtual ~BQToolBarDelegate() = default;
  virtual void clickTabBarLeftButton() {}
  virtual void clickTabBarRightButton() {}
};

class BQToolBar : public plat::ui::View {
 public:
  explicit BQToolBar(const plat::ui::Rect& frame);

  void setBqToolBarDelegate(std::weak_ptr<BQToolBarDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<plat::ui::Button> leftButton() const { return left_; }
  std::shared_ptr<plat::ui::Button> rightButton() const { return right_; }

  void layoutSubviews() override;

 private:
  std::weak_ptr<BQToolBarDelegate> delegate_;
  std::shared_ptr<plat::ui::Button> left_;
  std::shared_ptr<plat::ui::Button> right_;
};
