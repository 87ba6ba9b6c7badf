// BQBankCardInfoViewController: the second step of a first withdrawal: the
// certificate type (from a sheet), its number and the phone reserved at
// the bank with its area number (from the area-code list). Checked on the
// device, written into the working dictionary of WithdrawCashMgr; nothing
// is sent. Pushed by the add-card screen; main thread.
#pragma once

#include <memory>
#include <string>

#include "app/account/CountryListViewController.h"
#include "app/core/BaseViewController.h"
#include "app/ui/BQActionSheet.h"

class BQTitleAndTextField;
namespace plat::ui {
class Button;
class TextField;
}  // namespace plat::ui

class BQBankCardInfoViewController : public BaseViewController,
                                     public BQActionSheetDelegate,
                                     public CountryListViewDelegate {
 public:
  void viewDidLoad() override;
  void next();
  // The type row's button: the sheet of certificate types.
  void chooseType();
  // The area-code button: the area-code list.
  void chooseArea();

  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) override;
  void countryListDidSelected(const LocalModel& country) override;

  const std::string& nationCode() const { return nationCode_; }
  void setNationCode(const std::string& v) { nationCode_ = v; }
  const std::string& content() const { return content_; }
  void setContent(const std::string& v) { content_ = v; }
  const std::string& cardType() const { return cardType_; }

  std::shared_ptr<BQTitleAndTextField> noTypeTextField() const { return type_; }
  std::shared_ptr<plat::ui::Button> typeButton() const { return typeBtn_; }
  std::shared_ptr<BQTitleAndTextField> noTextField() const { return number_; }
  std::shared_ptr<plat::ui::TextField> phoneTextField() const { return phone_; }
  std::shared_ptr<plat::ui::Button> countryBtn() const { return countryBtn_; }
  std::shared_ptr<plat::ui::Button> btn() const { return btn_; }
  std::shared_ptr<BQActionSheet> typeSheet() const { return sheet_.lock(); }

 private:
  void updateButton();
  void showNationCode();

  std::string nationCode_ = "86";
  std::string content_;
  std::string cardType_;
  std::shared_ptr<BQTitleAndTextField> type_;
  std::shared_ptr<plat::ui::Button> typeBtn_;
  std::shared_ptr<BQTitleAndTextField> number_;
  std::shared_ptr<plat::ui::TextField> phone_;
  std::shared_ptr<plat::ui::Button> countryBtn_;
  std::shared_ptr<plat::ui::Button> btn_;
  std::weak_ptr<BQActionSheet> sheet_;
};
