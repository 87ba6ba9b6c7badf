// BQBecomeTeaherHponeViewController: the contact phone of the teacher
// application: a country calling code button (the country list sets it;
// "86" when the opener gives none) and a phone field kept to 30
// characters. "done" hands the code and the phone, its spaces removed, to
// the `selected` block and pops; an empty phone is refused with a toast.
// Pushed by the application form; main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/account/CountryListViewController.h"
#include "app/core/BaseViewController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace plat::ui {
class Button;
}

class BQBecomeTeaherHponeViewController : public BaseViewController,
                                          public CountryListViewDelegate,
                                          public plat::ui::TableViewDataSource,
                                          public plat::ui::TableViewDelegate,
                                          public plat::ui::TextFieldDelegate {
 public:
  using SelectedBlock = std::function<void(const std::string& code, const std::string& phone)>;
  static constexpr const char* kDefaultCode = "86";
  static constexpr size_t kMaxLength = 30;
  static constexpr double kTableTop = 74;
  static constexpr double kButtonHeight = 45;

  ~BQBecomeTeaherHponeViewController() override;

  void setContent(const std::string& c) { content_ = c; }
  const std::string& nationCode() const { return nationCode_; }
  void setNationCode(const std::string& c) { nationCode_ = c; }
  void setSelected(SelectedBlock block) { selected_ = std::move(block); }

  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<plat::ui::TextField> textField() const { return textField_; }
  std::shared_ptr<plat::ui::Button> countryBtn() const { return countryBtn_; }

  void viewDidLoad() override;
  void done();
  void actionBtn();
  void countryListDidSelected(const LocalModel& country) override;
  void textFiledEditChanged();
  void scrollViewWillBeginDragging(plat::ui::ScrollView&) override;

  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int) override { return 1; }
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView&,
                                                                         const plat::ui::IndexPath&) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override {
    return kButtonHeight;
  }
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& table, const plat::ui::IndexPath& path) override;

 private:
  std::string content_;
  std::string nationCode_;
  SelectedBlock selected_;
  std::shared_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<plat::ui::TextField> textField_;
  std::shared_ptr<plat::ui::Button> countryBtn_;
};
