// BQPwdAlertView: the alert that asks for the withdrawal password before a
// withdrawal to the card on file: a title and the six-square digit input
// on a white panel over the dimmed screen. The six digits go to `back`
// once, as the alert shrinks away; any other touch on it closes it
// without a word. The key window holds it while it shows. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/money/BQWithdrawPwdView.h"
#include "platform/ui/View.h"

namespace plat::ui {
class ImageView;
class Label;
}  // namespace plat::ui

class BQPwdAlertView : public plat::ui::View, public BQWithdrawPwdViewDelegate {
 public:
  using BackBlock = std::function<void(const std::string& digits)>;
  static constexpr double kAnimationSeconds = 0.2;

  static std::shared_ptr<BQPwdAlertView> initWithTitle(const std::string& title);
  BQPwdAlertView();

  void setBack(BackBlock block) { back_ = std::move(block); }
  // Onto the key window, popping in.
  void show();
  // Shrinks away and leaves, without calling `back`.
  void close();

  plat::ui::View& bgView() const { return *bgView_; }
  plat::ui::ImageView& imageView() const { return *imageView_; }
  BQWithdrawPwdView& pwdView() const { return *pwdView_; }
  plat::ui::Label& titleLabel() const { return *title_; }

  void textFieldDidEnd(const std::string& text) override;
  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;

 private:
  void build(const std::string& title);
  // The snapshot at `scale` times the panel, centred on it.
  void showSnapshotAt(double scale);
  // A fresh snapshot shrinks; then `then` runs and the alert leaves.
  void shrinkAway(std::function<void()> then);

  std::shared_ptr<plat::ui::View> bgView_;
  std::shared_ptr<plat::ui::ImageView> imageView_;
  std::shared_ptr<plat::ui::Label> title_;
  std::shared_ptr<BQWithdrawPwdView> pwdView_;
  BackBlock back_;
  bool leaving_ = false;
};
