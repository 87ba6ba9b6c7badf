// BQWithdrawPwdView: six squares that take a six-digit withdrawal password
// from a hidden secure number field: a dot per digit typed, one key at a
// time (pastes of several characters and a seventh key are refused). Its
// delegate hears the six digits 0.3 s after the sixth and the digits left
// after each deletion. A tap on the squares gives the field the keyboard.
// The digits live only in the field. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/MainLoop.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace plat::ui {
class Button;
}  // namespace plat::ui

class BQWithdrawPwdViewDelegate {
 public:
  virtual ~BQWithdrawPwdViewDelegate() = default;
  virtual void textFieldDidEnd(const std::string& text) { (void)text; }
  virtual void textFieldBackspeace(const std::string& text) { (void)text; }
};

class BQWithdrawPwdView : public plat::ui::View, public plat::ui::TextFieldDelegate {
 public:
  static constexpr size_t kDigits = 6;
  static constexpr double kEndDelaySeconds = 0.3;

  // The frame is six squares wide and one high.
  static std::shared_ptr<BQWithdrawPwdView> initWithFrame(const plat::ui::Rect& frame);
  explicit BQWithdrawPwdView(const plat::ui::Rect& frame);
  ~BQWithdrawPwdView() override;

  void setDelegate(std::weak_ptr<BQWithdrawPwdViewDelegate> d) { delegate_ = std::move(d); }
  // Clears the digits and hides the dots.
  void setPwdZero();
  // Shows the first `count` dots.
  void setPwdCount(size_t count);
  // Gives the hidden field the keyboard.
  void tintViewDid();

  std::shared_ptr<plat::ui::TextField> textField() const { return field_; }
  std::shared_ptr<plat::ui::Button> tintView() const { return tintView_; }
  const std::vector<std::shared_ptr<plat::ui::View>>& dots() const { return dots_; }
  size_t shownDots() const;

  bool textFieldShouldChangeCharactersInRange(plat::ui::TextField& field, plat::text::Range range,
                                              const std::string& replacement) override;

 private:
  void build();

  std::shared_ptr<plat::ui::TextField> field_;
  std::shared_ptr<plat::ui::Button> tintView_;
  std::vector<std::shared_ptr<plat::ui::View>> dots_;
  std::weak_ptr<BQWithdrawPwdViewDelegate> delegate_;
  plat::TimerId endTimer_ = 0;
};
