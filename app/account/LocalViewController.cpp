#include "app/account/LocalViewController.h"

#include <set>

#include "app/account/LocalMgr.h"
#include "app/core/LangUtil.h"
#include "app/ui/SimpleCell.h"
#include "platform/Json.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace {
constexpr const char* kLocalDoneKey = "done";
constexpr const char* kLocalLocationKey = "location";
constexpr const char* kLocalLimitTitleKey = "localLimitTitle";
constexpr const char* kLocalNationLabelKey = "nationLabel";
constexpr const char* kLocalNationTextKey = "nationText";
constexpr const char* kLocalProvinceLabelKey = "provinceLabel";
constexpr const char* kLocalProvinceTextKey = "provinceText";
constexpr const char* kLocalNoProvinces = " -- ";
constexpr const char* kLocalCitiesKey = "city";
constexpr double kLocalFieldX = -10;
constexpr double kLocalFieldWidth = 1;
constexpr double kLocalFieldHeight = 45;
constexpr double kLocalCoverSeconds = 0.1;
constexpr double kLocalTableTop = 64;

// Cities whose province stands for them: the stored city is the province.
const std::set<std::string>& localSpecialCities() {
  static const std::set<std::string> cities = {"Beijing", "Chongqing", "Tianjin", "Hong Kong", "Shanghai", "Macau"};
  return cities;
}
bool isLocalSpecialCity(const std::string& code) { return localSpecialCities().count(code) > 0; }

std::string localText(const Json::Value& dic, const char* key) {
  const Json::Value* v = plat::json::find(dic, key);
  return v && v->isString() ? v->asString() : std::string();
}
}  // namespace

std::string LocalViewController::nameOf(const LocalModel& model) const {
  if (isChineseTranditional_) return model.name_fanti;
  if (isChinese_) return model.name;
  return model.code;
}

std::string LocalViewController::cityNameOf(const Json::Value& city) const {
  return localText(city, isChineseTranditional_ ? "name_fanti" : isChinese_ ? "name" : "code");
}

std::string LocalViewController::provinceAndCity() const {
  if (cityText_.empty()) return provinceText_;
  return provinceText_ + "-" + cityText_;
}

std::vector<SimpleCellModel>& LocalViewController::cellDetails() {
  if (cellDetailsBuilt_) return cellDetails_;
  cellDetailsBuilt_ = true;
  cellDetails_.clear();
  if (localType_ == kLocalTypeFilter) {
    SimpleCellModel clear;
    clear.leftText = LangUtil::langForKey(kLocalLocationKey);
    clear.rightText = LangUtil::langForKey(kLocalLimitTitleKey);
    cellDetails_.push_back(clear);
  }
  SimpleCellModel country;
  country.leftText = LangUtil::langForKey(kLocalNationLabelKey);
  country.rightText = nationText_.empty() ? LangUtil::langForKey(kLocalNationTextKey) : nationText_;
  cellDetails_.push_back(country);
  SimpleCellModel province;
  if (!provinceText_.empty() && !cityText_.empty()) {
    province.leftText = provinceText_ + "-" + cityText_;
  } else if (!provinceText_.empty()) {
    province.leftText = provinceText_;
  } else if (!cityText_.empty()) {
    province.leftText = cityText_;
  } else {
    province.leftText = LangUtil::langForKey(kLocalProvinceLabelKey);
  }
  cellDetails_.push_back(province);
  return cellDetails_;
}

void LocalViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  isChinese_ = LangUtil::isChinese();
  isChineseTranditional_ = isChinese_ && LangUtil::isChineseTranditional();
  auto self = std::static_pointer_cast<LocalViewController>(shared_from_this());
  std::weak_ptr<LocalViewController> weakSelf = self;
  navigationItem()->setRightBarButtonItem(plat::ui::BarButtonItem::itemWithTitle(
      LangUtil::langForKey(kLocalDoneKey), plat::ui::BarButtonItemStyle::Plain, [weakSelf](plat::ui::BarButtonItem&) {
        if (auto s = weakSelf.lock()) s->done();
      }));

  const plat::ui::Rect bounds = view()->bounds();
  const double width = plat::ui::Screen::mainScreen().bounds().width();
  // Below the navigation bar.
  tableView_ = std::make_shared<plat::ui::TableView>(
      plat::ui::Rect{{0, kLocalTableTop}, {bounds.width(), bounds.height() - kLocalTableTop}});
  tableView_->setBackgroundColor(plat::ui::Color::fromBytes(242, 242, 242));
  SimpleCell::registerInterfaceFile();
  tableView_->registerNibForCellReuseIdentifier(SimpleCell::kInterfaceFile, SimpleCell::kReuseIdentifier);
  tableView_->setRowHeight(kRowHeight);
  tableView_->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);

  textField_ = std::make_shared<plat::ui::TextField>(
      plat::ui::Rect{{kLocalFieldX, 0}, {kLocalFieldWidth, kLocalFieldHeight}});
  pickerView_ = std::make_shared<plat::ui::PickerView>(plat::ui::Rect{{0, 0}, {width, kPickerHeight}});
  pickerView_->setBackgroundColor(plat::ui::Color::whiteColor());
  pickerView_->setDataSource(std::static_pointer_cast<plat::ui::PickerViewDataSource>(self));
  pickerView_->setDelegate(std::static_pointer_cast<plat::ui::PickerViewDelegate>(self));
  toolBar_ = std::make_shared<BQToolBar>(plat::ui::Rect{{0, 0}, {width, kToolBarHeight}});
  toolBar_->setBqToolBarDelegate(std::static_pointer_cast<BQToolBarDelegate>(self));
  textField_->setInputView(pickerView_);
  textField_->setInputAccessoryView(toolBar_);
  view()->addSubview(textField_);

  num_ = 2;
  cellDetails();
  setupData();

  cover_ = std::make_shared<plat::ui::View>(bounds);
  cover_->setAlpha(0);
  view()->addSubview(cover_);
  cover_->addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>([weakSelf](plat::ui::GestureRecognizer&) {
    auto s = weakSelf.lock();
    if (!s) return;
    plat::ui::View::animateWithDuration(kLocalCoverSeconds, [s] { s->cover_->setAlpha(0); });
    s->view()->endEditing(true);
  }));
}

void LocalViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto* nav = navigationController()) nav->navigationBar()->setAlpha(1);
}

void LocalViewController::setupData() {
  firtsLoad_ = true;
  if (!nation_.empty()) {
    // An unknown code finds no country: the rows keep their texts.
    const std::optional<LocalModel> country = LocalMgr::sharedInstance().oneCountryData(nation_);
    const std::string nation = nation_;
    const std::string province = province_;
    const std::string city = city_;
    if (country) {
      countryListDidSelected(*country);
    } else {
      nationText_.clear();
      cellDetails()[countryRow()].rightText.clear();
      provinces_.clear();
      num_ = 0;
      cellDetails()[provinceRow()].rightText = kLocalNoProvinces;
    }
    nation_ = nation;
    province_ = province;
    city_ = city;
    SimpleCellModel& row = cellDetails()[provinceRow()];
    row.leftText = LangUtil::langForKey(kLocalProvinceLabelKey);
    if (!provinceText_.empty() && !cityText_.empty()) {
      row.rightText = provinceText_ + "-" + cityText_;
    } else if (!provinceText_.empty()) {
      row.rightText = provinceText_;
    }
  }
  firtsLoad_ = false;
  if (tableView_) tableView_->reloadData();
}

void LocalViewController::countryListDidSelected(const LocalModel& country) {
  nationText_ = nameOf(country);
  cellDetails()[countryRow()].rightText = nationText_;
  if (!firtsLoad_) {
    provinceText_.clear();
    cityText_.clear();
  }
  nation_ = province_ = city_ = country.code;
  provinces_.clear();
  if (country.localArray.isArray()) {
    for (const auto& entry : country.localArray) {
      LocalModel province;
      const std::string name = cityNameOf(entry);
      if (isChineseTranditional_) {
        province.name_fanti = name;
      } else {
        province.name = name;
      }
      province.code = localText(entry, "code");
      if (const Json::Value* cities = plat::json::find(entry, kLocalCitiesKey); cities && cities->isArray()) {
        province.localArray = *cities;
      }
      provinces_.push_back(province);
    }
  }
  SimpleCellModel& row = cellDetails()[provinceRow()];
  row.rightText = LangUtil::langForKey(kLocalProvinceTextKey);
  num_ = 2;
  if (provinces_.empty()) {
    num_ = 0;
    row.rightText = kLocalNoProvinces;
  } else if (provinces_.size() == 1) {
    num_ = 1;
  }
  if (tableView_) tableView_->reloadData();
  if (pickerView_) {
    pickerView_->reloadAllComponents();
    if (num_ > 0) pickerView_->selectRow(0, 0, true);
    if (num_ == 2) pickerView_->selectRow(0, 1, true);
  }
  provinceIndex_ = cityIndex_ = 0;
}

void LocalViewController::setupPickerData() {
  if (provinces_.empty()) {
    num_ = 0;
    return;
  }
  if (provinces_.size() != 1 || provinces_[0].localArray.empty()) return;
  num_ = 1;
  std::vector<LocalModel> cities;
  for (const auto& entry : provinces_[0].localArray) {
    LocalModel city;
    city.name = localText(entry, isChinese_ ? "name" : "code");
    city.name_fanti = localText(entry, "name_fanti");
    city.code = localText(entry, "code");
    cities.push_back(city);
  }
  provinces_ = cities;
}

bool LocalViewController::isPickerOpen() const { return textField_ && textField_->isFirstResponder(); }

void LocalViewController::openPicker(bool withCover) {
  setupPickerData();
  if (num_ == 0) return;
  if (withCover) {
    view()->bringSubviewToFront(cover_.get());
    auto cover = cover_;
    plat::ui::View::animateWithDuration(kLocalCoverSeconds, [cover] { cover->setAlpha(kCoverAlpha); });
  }
  pickerView_->reloadAllComponents();
  textField_->becomeFirstResponder();
}

void LocalViewController::closePicker() {
  if (textField_ && textField_->isFirstResponder()) textField_->resignFirstResponder();
}

void LocalViewController::selectData(const LocalModel& province) {
  province_ = province.code;
  SimpleCellModel& row = cellDetails()[provinceRow()];
  if (num_ == 2) {
    provinceText_ = nameOf(province);
    if (!province.localArray.empty()) {
      const Json::Value& first = province.localArray[0];
      city_ = localText(first, "code");
      cityText_ = cityNameOf(first);
    } else {
      city_ = province.code;
      cityText_.clear();
    }
    if (isLocalSpecialCity(city_)) {
      row.rightText = provinceText_;
      city_ = province.code;
    } else {
      row.rightText = provinceAndCity();
    }
  } else {
    city_ = province.code;
    provinceText_ = nameOf(province);
    row.rightText = nameOf(province);
  }
  tableView_->reloadData();
}

void LocalViewController::chooseCity(int64_t r) {
  if (provinceIndex_ < 0 || provinceIndex_ >= static_cast<int64_t>(provinces_.size())) return;
  const LocalModel& province = provinces_[static_cast<size_t>(provinceIndex_)];
  if (r < 0 || r >= static_cast<int64_t>(province.localArray.size())) return;
  const Json::Value& city = province.localArray[static_cast<Json::ArrayIndex>(r)];
  cityIndex_ = r;
  province_ = province.code;
  city_ = localText(city, "code");
  provinceText_ = nameOf(province);
  cityText_ = cityNameOf(city);
  SimpleCellModel& row = cellDetails()[provinceRow()];
  if (isLocalSpecialCity(city_)) {
    row.rightText = provinceText_;
    city_ = province.code;
  } else {
    row.rightText = provinceAndCity();
  }
  tableView_->reloadData();
}

void LocalViewController::clickTabBarLeftButton() { closePicker(); }

void LocalViewController::clickTabBarRightButton() {
  if (provinceIndex_ == 0 && !provinces_.empty()) selectData(provinces_[0]);
  cover_->setAlpha(0);
  closePicker();
}

void LocalViewController::done() {
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) {
    NowLocalModel model;
    model.nation = nation_;
    model.province = province_;
    model.city = city_;
    model.nationText = nationText_;
    model.provinceText = provinceText_;
    model.cityText = cityText_;
    d->localViewPickerResults(model);
  }
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

int LocalViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(cellDetails().size());
}

std::shared_ptr<plat::ui::TableViewCell> LocalViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<SimpleCell>(tableView.dequeueReusableCellWithIdentifier(SimpleCell::kReuseIdentifier));
  if (!cell) cell = SimpleCell::create();
  if (!cell) return nullptr;
  const auto& rows = cellDetails();
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(rows.size())) {
    cell->setSimpleCellModel(rows[static_cast<size_t>(indexPath.row)]);
  }
  return cell;
}

std::optional<double> LocalViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                            const plat::ui::IndexPath&) {
  return kRowHeight;
}

void LocalViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                           const plat::ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  auto keep = shared_from_this();
  const auto row = static_cast<size_t>(indexPath.row);
  if (localType_ == kLocalTypeFilter && row == 0) {
    nation_.clear();
    province_.clear();
    city_.clear();
    nationText_.clear();
    provinceText_.clear();
    cityText_.clear();
    done();
    return;
  }
  if (row == countryRow()) {
    closePicker();
    auto list = std::make_shared<CountryListViewController>();
    list->setDelegate(std::static_pointer_cast<CountryListViewDelegate>(
        std::static_pointer_cast<LocalViewController>(shared_from_this())));
    pushViewController(list, true);
  } else if (row == provinceRow()) {
    openPicker(localType_ == kLocalTypeProfile);
  }
}

void LocalViewController::scrollViewWillBeginDragging(plat::ui::ScrollView&) { view()->endEditing(true); }

int LocalViewController::numberOfComponentsInPickerView(plat::ui::PickerView&) {
  return static_cast<int>(num_);
}

int LocalViewController::pickerViewNumberOfRowsInComponent(plat::ui::PickerView&, int component) {
  if (component == 0) return static_cast<int>(provinces_.size());
  if (provinceIndex_ < 0 || provinceIndex_ >= static_cast<int64_t>(provinces_.size())) return 0;
  return static_cast<int>(provinces_[static_cast<size_t>(provinceIndex_)].localArray.size());
}

std::string LocalViewController::pickerViewTitleForRow(plat::ui::PickerView&, int row, int component) {
  if (component == 0) {
    if (row < 0 || row >= static_cast<int>(provinces_.size())) return "";
    return nameOf(provinces_[static_cast<size_t>(row)]);
  }
  if (provinceIndex_ < 0 || provinceIndex_ >= static_cast<int64_t>(provinces_.size())) return "";
  const Json::Value& cities = provinces_[static_cast<size_t>(provinceIndex_)].localArray;
  if (row < 0 || row >= static_cast<int>(cities.size())) return "";
  return cityNameOf(cities[static_cast<Json::ArrayIndex>(row)]);
}

double LocalViewController::pickerViewWidthForComponent(plat::ui::PickerView&, int) {
  const double width = view()->bounds().width();
  return num_ == 1 ? width : width / 2;
}

double LocalViewController::pickerViewRowHeightForComponent(plat::ui::PickerView&, int) { return kPickerRowHeight; }

void LocalViewController::pickerViewDidSelectRow(plat::ui::PickerView& picker, int row, int component) {
  if (component == 0) {
    if (row < 0 || row >= static_cast<int>(provinces_.size())) return;
    provinceIndex_ = row;
    selectData(provinces_[static_cast<size_t>(row)]);
    if (num_ == 2) {
      picker.reloadComponent(1);
      picker.selectRow(0, 1, true);
    }
    return;
  }
  chooseCity(row);
}
