// BQResetWithDrawPwdViewController: the reset form of a forgotten
// withdrawal password: the card number, holder, certificate and reserved
// phone once more, which the server checks ("bank/withdraw/checkCard")
// before the SMS verification and the new password. Pushed by the
// reset-information screen; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"
#include "app/ui/BQActionSheet.h"

class BQTitleAndTextField;
namespace plat::ui {
class Button;
}  // namespace plat::ui

class BQResetWithDrawPwdViewController : public BaseViewController, public BQActionSheetDelegate {
 public:
  static constexpr int32_t kCardNumberLimit = 20;
  static constexpr int32_t kPhoneLimit = 16;

  void viewDidLoad() override;
  void next();
  void chooseType();
  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) override;

  const std::string& bankInfo() const { return bankInfo_; }
  void setBankInfo(const std::string& v) { bankInfo_ = v; }
  const std::string& cardType() const { return cardType_; }

  std::shared_ptr<BQTitleAndTextField> cardTextField() const { return card_; }
  std::shared_ptr<BQTitleAndTextField> nameTextField() const { return name_; }
  std::shared_ptr<BQTitleAndTextField> noTypeTextField() const { return type_; }
  std::shared_ptr<plat::ui::Button> typeButton() const { return typeBtn_; }
  std::shared_ptr<BQTitleAndTextField> noTextField() const { return number_; }
  std::shared_ptr<BQTitleAndTextField> phoneTextField() const { return phone_; }
  std::shared_ptr<plat::ui::Button> btn() const { return btn_; }

 private:
  std::string bankInfo_;
  std::string cardType_;
  std::shared_ptr<BQTitleAndTextField> card_;
  std::shared_ptr<BQTitleAndTextField> name_;
  std::shared_ptr<BQTitleAndTextField> type_;
  std::shared_ptr<plat::ui::Button> typeBtn_;
  std::shared_ptr<BQTitleAndTextField> number_;
  std::shared_ptr<BQTitleAndTextField> phone_;
  std::shared_ptr<plat::ui::Button> btn_;
};
