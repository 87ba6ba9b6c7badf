// LocalViewController: the screen on which a user chooses a region: a
// country row that opens the country list, and a province row that opens a
// picker of one column (a single province's cities) or two (provinces and
// their cities) in place of the keyboard, with a tool bar over it. The
// navigation bar's Done hands the six values to the delegate as a
// NowLocalModel and pops the screen; the back button returns nothing. The
// filter mode (localType 1) adds a first row that clears the region. Codes
// are the region list's English names. Pushed by its caller; main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/account/CountryListViewController.h"
#include "app/account/LocalModel.h"
#include "app/core/BaseViewController.h"
#include "app/ui/BQToolBar.h"
#include "app/ui/SimpleCellModel.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"

namespace plat::ui {
class TextField;
}

class LocalViewControllerDelegate {
 public:
  virtual ~LocalViewControllerDelegate() = default;
  virtual void localViewPickerResults(const NowLocalModel& model) { (void)model; }
};

inline constexpr int32_t kLocalTypeProfile = 0;
inline constexpr int32_t kLocalTypeFilter = 1;

class LocalViewController : public BaseViewController,
                            public CountryListViewDelegate,
                            public BQToolBarDelegate,
                            public plat::ui::TableViewDataSource,
                            public plat::ui::TableViewDelegate,
                            public plat::ui::PickerViewDataSource,
                            public plat::ui::PickerViewDelegate {
 public:
  static constexpr double kRowHeight = 50;
  static constexpr double kPickerHeight = 216;
  static constexpr double kPickerRowHeight = 34;
  static constexpr double kToolBarHeight = 40;
  static constexpr double kCoverAlpha = 0.2;

  int32_t localType() const { return localType_; }
  void setLocalType(int32_t t) { localType_ = t; }
  void setDelegate(std::weak_ptr<LocalViewControllerDelegate> d) { delegate_ = std::move(d); }

  const std::string& nation() const { return nation_; }
  void setNation(const std::string& v) { nation_ = v; }
  const std::string& province() const { return province_; }
  void setProvince(const std::string& v) { province_ = v; }
  const std::string& city() const { return city_; }
  void setCity(const std::string& v) { city_ = v; }
  const std::string& nationText() const { return nationText_; }
  void setNationText(const std::string& v) { nationText_ = v; }
  const std::string& provinceText() const { return provinceText_; }
  void setProvinceText(const std::string& v) { provinceText_ = v; }
  const std::string& cityText() const { return cityText_; }
  void setCityText(const std::string& v) { cityText_ = v; }

  // The picker's first column (or a single province's cities).
  const std::vector<LocalModel>& provinces() const { return provinces_; }
  int64_t provinceIndex() const { return provinceIndex_; }
  int64_t num() const { return num_; }
  // The rows' models, built on first use.
  std::vector<SimpleCellModel>& cellDetails();

  std::shared_ptr<plat::ui::TableView> tableView() const { return tableView_; }
  std::shared_ptr<plat::ui::PickerView> pickerView() const { return pickerView_; }
  std::shared_ptr<plat::ui::TextField> textField() const { return textField_; }
  std::shared_ptr<BQToolBar> toolBar() const { return toolBar_; }
  std::shared_ptr<plat::ui::View> cover() const { return cover_; }
  bool isPickerOpen() const;

  // Hands the six values to the delegate, then pops the screen.
  void done();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool needTabBar() override { return false; }

  void countryListDidSelected(const LocalModel& country) override;
  void clickTabBarLeftButton() override;
  void clickTabBarRightButton() override;

  int tableViewNumberOfRowsInSection(plat::ui::TableView& tableView, int section) override;
  std::shared_ptr<plat::ui::TableViewCell> tableViewCellForRowAtIndexPath(plat::ui::TableView& tableView,
                                                                         const plat::ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(plat::ui::TableView&, const plat::ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) override;
  void scrollViewWillBeginDragging(plat::ui::ScrollView& scrollView) override;

  int numberOfComponentsInPickerView(plat::ui::PickerView&) override;
  int pickerViewNumberOfRowsInComponent(plat::ui::PickerView&, int component) override;
  std::string pickerViewTitleForRow(plat::ui::PickerView&, int row, int component) override;
  double pickerViewWidthForComponent(plat::ui::PickerView&, int component) override;
  double pickerViewRowHeightForComponent(plat::ui::PickerView&, int component) override;
  void pickerViewDidSelectRow(plat::ui::PickerView&, int row, int component) override;

 private:
  void setupData();
  void setupPickerData();
  void openPicker(bool withCover);
  void closePicker();
  void selectData(const LocalModel& province);
  void chooseCity(int64_t row);
  // The name of a region record, of a city dictionary, in the user's language.
  std::string nameOf(const LocalModel& model) const;
  std::string cityNameOf(const Json::Value& city) const;
  // The row index of the country row and of the province row.
  size_t countryRow() const { return localType_ == kLocalTypeFilter ? 1 : 0; }
  size_t provinceRow() const { return countryRow() + 1; }
  // provinceText-cityText, or provinceText alone without a city text.
  std::string provinceAndCity() const;

  int32_t localType_ = kLocalTypeProfile;
  std::weak_ptr<LocalViewControllerDelegate> delegate_;
  std::string nation_, province_, city_;
  std::string nationText_, provinceText_, cityText_;
  std::vector<LocalModel> provinces_;
  int64_t provinceIndex_ = 0;
  int64_t cityIndex_ = 0;
  int64_t num_ = 2;
  std::vector<SimpleCellModel> cellDetails_;
  bool cellDetailsBuilt_ = false;
  bool isChinese_ = false;
  bool isChineseTranditional_ = false;
  bool firtsLoad_ = false;
  std::shared_ptr<plat::ui::TextField> textField_;
  std::shared_ptr<plat::ui::PickerView> pickerView_;
  std::shared_ptr<BQToolBar> toolBar_;
  std::shared_ptr<plat::ui::View> cover_;
  std::shared_ptr<plat::ui::TableView> tableView_;
};
