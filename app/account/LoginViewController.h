// LoginViewController: the phone sign-in screen: one table row, the form of
// LoginTableViewCell; a region choice sets the calling code, a code request
// starts the send button's countdown at once, and the sign-in with the SMS
// code either leaves the rest to LoginMgr ("10007" dismisses the sign-in
// stack) or sends a new account on to the nickname editor. Its layout is
// the interface file "LoginViewController" (registered here). Main thread.
#pragma once

#include <memory>
#include <string>

#include "app/account/CountryListViewController.h"
#include "app/account/LoginUserModel.h"
#include "app/account/SignInForm.h"
#include "app/core/BaseViewController.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableView.h"

class LoginTableViewCell;

class LoginViewController : public BaseViewController,
                            public plat::ui::InterfaceFileOwner,
                            public plat::ui::TableViewDataSource,
                            public plat::ui::TableViewDelegate,
                            public CountryListViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "LoginViewController";

  ~LoginViewController() override;
  static void registerInterfaceFile();

  void login();
  void requestCode();
  void resetStatus();
  void textFieldDidChange();
  void selectAreaNumber();
  void countryListDidSelected(const LocalModel& country) override;
  void goLicenseAgreeMentView();
  void registerClick();
  void popView();
  void endEditing();

  std::shared_ptr<LoginTableViewCell> loginCell() const { return loginCell_; }
  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_.lock(); }
  const std::string& areaNumber() const { return areaNumber_; }
  const std::string& nationCode() const { return nationCode_; }
  const std::string& nationText() const { return nationText_; }
  const std::string& nationTextFanti() const { return nationTextFanti_; }
  int count() const { return countdown_.count(); }
  bool canSetSendBtn() const { return countdown_.canSetSendBtn(); }
  bool isRequesting() const { return isRequesting_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void updateViewForLanguage() override;
  bool needTitleBar() override { return true; }
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;

  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                         const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  void scrollViewWillBeginDragging(plat::ui::ScrollView& scrollView) override;

 private:
  void showRegion(const LocalModel& region);
  void clearCode();
  void answered(const Json::Value& envelope);
  void keyboardWasShown();
  void keyboardWillBeHidden();

  std::weak_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<LoginTableViewCell> loginCell_;
  bool isChinese_ = false;
  bool isChineseTranditional_ = false;
  LoginUserModel loginModel_;
  std::string areaNumber_ = "86";
  std::string nationCode_;
  std::string nationText_;
  std::string nationTextFanti_;
  SendCodeCountdown countdown_;
  bool isRequesting_ = false;
};
