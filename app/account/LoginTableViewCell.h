// LoginTableViewCell: the phone sign-in form as one table row: the region
// row, the phone and code fields, the send-code and sign-in buttons and the
// agreement line, from the interface file "LoginTableViewCell" (registered
// here), whose two buttons run `sendOption` and `LoginOption`. The owning
// screen sets texts, colours, callbacks and gestures. Owned by its table;
// main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableViewCell.h"

namespace plat::ui {
class Button;
class Control;
class Label;
class TextField;
}  // namespace plat::ui

class LoginTableViewCell : public plat::ui::TableViewCell, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "LoginTableViewCell";
  using Option = std::function<void()>;

  using plat::ui::TableViewCell::TableViewCell;
  // The last object of the file, without selection style; null when the
  // file yields none.
  static std::shared_ptr<LoginTableViewCell> create();
  static void registerInterfaceFile();

  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;

  // The send button's action: runs `sendOption` when one is set.
  void codeAction(plat::ui::Control& sender);
  // The sign-in button's action: runs `LoginOption` when one is set.
  void loginAction(plat::ui::Control& sender);

  const Option& sendOption() const { return sendOption_; }
  void setSendOption(Option block) { sendOption_ = std::move(block); }
  const Option& LoginOption() const { return loginOption_; }
  void setLoginOption(Option block) { loginOption_ = std::move(block); }

  std::shared_ptr<plat::ui::Label> titleLabel() const { return titleLabel_.lock(); }
  std::shared_ptr<plat::ui::View> codeView() const { return codeView_.lock(); }
  std::shared_ptr<plat::ui::Label> regionLabel() const { return regionLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> regionValueLabel() const { return regionValueLabel_.lock(); }
  std::shared_ptr<plat::ui::Label> regionCodeLabel() const { return regionCodeLabel_.lock(); }
  std::shared_ptr<plat::ui::View> phoneView() const { return phoneView_.lock(); }
  std::shared_ptr<plat::ui::TextField> phoneText() const { return phoneText_.lock(); }
  std::shared_ptr<plat::ui::View> passwordView() const { return passwordView_.lock(); }
  std::shared_ptr<plat::ui::Label> codeLabel() const { return codeLabel_.lock(); }
  std::shared_ptr<plat::ui::TextField> codeText() const { return codeText_.lock(); }
  std::shared_ptr<plat::ui::Button> sendBtn() const { return sendBtn_.lock(); }
  std::shared_ptr<plat::ui::Button> loginBtn() const { return loginBtn_.lock(); }
  std::shared_ptr<plat::ui::Label> license() const { return license_.lock(); }
  std::shared_ptr<plat::ui::View> codeLine() const { return codeLine_.lock(); }
  std::shared_ptr<plat::ui::View> phoneLine() const { return phoneLine_.lock(); }
  std::shared_ptr<plat::ui::View> passwordLine() const { return passwordLine_.lock(); }
  // The separator lines' heights (what the layout's height constraints hold).
  double codeLineHeight() const;
  void setCodeLineHeight(double h);
  double phoneLineHeight() const;
  void setPhoneLineHeight(double h);
  double authCodeLineHeight() const;
  void setAuthCodeLineHeight(double h);

 private:
  std::weak_ptr<plat::ui::Label> titleLabel_;
  std::weak_ptr<plat::ui::View> codeView_;
  std::weak_ptr<plat::ui::Label> regionLabel_;
  std::weak_ptr<plat::ui::Label> regionValueLabel_;
  std::weak_ptr<plat::ui::Label> regionCodeLabel_;
  std::weak_ptr<plat::ui::View> phoneView_;
  std::weak_ptr<plat::ui::TextField> phoneText_;
  std::weak_ptr<plat::ui::View> passwordView_;
  std::weak_ptr<plat::ui::Label> codeLabel_;
  std::weak_ptr<plat::ui::TextField> codeText_;
  std::weak_ptr<plat::ui::Button> sendBtn_;
  std::weak_ptr<plat::ui::Button> loginBtn_;
  std::weak_ptr<plat::ui::Label> license_;
  std::weak_ptr<plat::ui::View> codeLine_;
  std::weak_ptr<plat::ui::View> phoneLine_;
  std::weak_ptr<plat::ui::View> passwordLine_;
  Option sendOption_;
  Option loginOption_;
};
