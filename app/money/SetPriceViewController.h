// SetPriceViewController: the teacher's one-to-one price per minute, in
// whole yuan within the limits of his grade. It reads the limits through
// LevelMgr's kept grade configuration (the placeholder shows them), keeps
// typed integers to three digits and decimal texts to five characters,
// and on Done refuses what is not a number, not whole or out of the limits
// (each with its toast); a valid price goes to the delegate as typed and
// the screen pops. It sends nothing itself. Pushed by its opener; main
// thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/BaseViewController.h"
#include "platform/ui/TableView.h"

class UserModel;
namespace plat::ui {
class Label;
class TextField;
}  // namespace plat::ui

class SetPriceViewControllerDelegate {
 public:
  virtual ~SetPriceViewControllerDelegate() = default;
  // The new price in whole yuan, as typed.
  virtual void priceChangeDidFinish(const std::string& price) { (void)price; }
};

class SetPriceViewController : public BaseViewController,
                               public plat::ui::TableViewDataSource,
                               public plat::ui::TableViewDelegate {
 public:
  static constexpr const char* kClassName = "SetPriceViewController";
  static constexpr double kRowHeight = 39;
  static constexpr double kHeaderHeight = 25;

  std::shared_ptr<UserModel> userModel() const { return userModel_; }
  void setUserModel(std::shared_ptr<UserModel> m) { userModel_ = std::move(m); }
  const std::string& content() const { return content_; }
  void setContent(const std::string& c) { content_ = c; }
  void setDelegate(std::weak_ptr<SetPriceViewControllerDelegate> d) { delegate_ = std::move(d); }

  // The grade's limits in yuan (0 until they arrive).
  double singlelive_min_price() const { return singleliveMin_; }
  double singlelive_max_price() const { return singleliveMax_; }
  double multilive_min_price() const { return multiliveMin_; }
  double multilive_max_price() const { return multiliveMax_; }

  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<plat::ui::TextField> textField() const { return textField_; }
  std::shared_ptr<plat::ui::Label> label() const { return label_; }
  std::shared_ptr<plat::ui::View> cellView() const { return cellView_; }

  // The whole text is one number (optional spaces first, a sign, digits
  // with an optional fraction and exponent) or one integer.
  static bool isPureFloat(const std::string& text);
  static bool isPureInt(const std::string& text);

  void viewDidLoad() override;
  // After each edit of the field.
  void textFieldDidChange();
  // The Done button.
  void done();

  int tableViewNumberOfRowsInSection(plat::ui::TableView&, int) override { return 1; }
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                         const plat::ui::IndexPath& path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override {
    return kRowHeight;
  }
  std::optional<double> tableViewHeightForHeaderInSection(plat::ui::TableView&, int) override { return kHeaderHeight; }
  std::shared_ptr<plat::ui::View> tableViewViewForHeaderInSection(plat::ui::TableView&, int) override;
  void scrollViewWillBeginDragging(plat::ui::ScrollView&) override;

 private:
  void loadLimits();

  std::shared_ptr<UserModel> userModel_;
  std::string content_;
  std::weak_ptr<SetPriceViewControllerDelegate> delegate_;
  double singleliveMin_ = 0;
  double singleliveMax_ = 0;
  double multiliveMin_ = 0;
  double multiliveMax_ = 0;
  std::shared_ptr<plat::ui::TableView> tableView_;
  std::shared_ptr<plat::ui::TextField> textField_;
  std::shared_ptr<plat::ui::Label> label_;
  std::shared_ptr<plat::ui::View> cellView_;
};
