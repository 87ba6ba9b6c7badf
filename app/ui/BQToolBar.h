// BQToolBar: the white bar over a keyboard or a picker: a 50 x 30 button
// titled "cancel" at (5, 5) and one titled "done" at (screen width - 55, 5)
// (table "quilm"); each tells the delegate the operation it implements
// (the defaults ignore the tap). Owned by the screen that puts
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

  void clickLeftBtn();
  void clickRightBtn();

 private:
  std::weak_ptr<BQToolBarDelegate> delegate_;
  std::shared_ptr<plat::ui::Button> left_;
  std::shared_ptr<plat::ui::Button> right_;
};
