// NicknameCell: the nickname row of the nickname screen: a title, the
// nickname field, its bottom line and the next-step button, which is
// enabled (orange) exactly while the field holds text and grey otherwise.
// Built from the interface file "NicknameCell" (registered here). Owned by
// the screen's table; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/ui/BaseCell.h"
#include "platform/ui/InterfaceFile.h"

namespace plat::ui {
class Button;
class Label;
class TextField;
}  // namespace plat::ui

class NicknameCellDelegate {
 public:
  virtual ~NicknameCellDelegate() = default;
  virtual void clickNextStepBtn() {}
};

class NicknameCell : public BaseCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "NicknameCell";
  static constexpr double kBottomLineHeight = 0.5;

  using BaseCell::BaseCell;
  // The file's cell with its texts and look; null when the file yields none.
  static std::shared_ptr<NicknameCell> create();
  static void registerInterfaceFile();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;

  // The button's action: the delegate's clickNextStepBtn.
  void clickBtn();
  // The field's editing-changed action: the button's state and colour.
  void textFieldDidChange();
  // The button enabled (orange) or disabled (grey).
  void setNextStepEnabled(bool enabled);

  void setDelegate(std::weak_ptr<NicknameCellDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<plat::ui::Label> nicknameTitle() const { return nicknameTitle_.lock(); }
  std::shared_ptr<plat::ui::TextField> nickname() const { return nickname_.lock(); }
  std::shared_ptr<plat::ui::Button> nextStepBtn() const { return nextStepBtn_.lock(); }
  std::shared_ptr<plat::ui::View> bottomLine() const { return bottomLine_.lock(); }
  double bottomLineHeight() const;

 private:
  void setUp();

  std::weak_ptr<NicknameCellDelegate> delegate_;
  std::weak_ptr<plat::ui::Label> nicknameTitle_;
  std::weak_ptr<plat::ui::TextField> nickname_;
  std::weak_ptr<plat::ui::Button> nextStepBtn_;
  std::weak_ptr<plat::ui::View> bottomLine_;
};

// The colours of the sign-in forms' buttons that can be disabled.
namespace signincolors {
plat::ui::Color buttonEnabled();   // 246, 171, 43
plat::ui::Color buttonDisabled();  // 178, 178, 178
}  // namespace signincolors
