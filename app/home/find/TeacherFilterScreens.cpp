/*
 * Edits one shared filterModel, which both screens here read and write directly. A tapped option
 * button carries its section and index in its tag; the cell passes it to its delegate,
 * filterViewController, which stores the index and reloads the table, and setdata repaints the
 * rows from the model. The choice rows push further screens: the region screen answers through a
 * delegate call, while a picked country goes straight into the model and is seen when
 * viewWillAppear reloads. Each edit counts at once, and leaving the screen posts the reload
 * notification.
 */
#include "app/home/find/TeacherFilterScreens.h"

#include "app/account/LocalMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/ToolObject.h"
#include "app/course/selectdirectionViewController.h"
#include "app/home/find/filterModel.h"
#include "app/ui/BaseTableView.h"
#include "platform/Text.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace filterscreens {
namespace ui = plat::ui;

constexpr const char* kAnyText = "不限";
constexpr const char* kChosenColor = "#F2AD2E";
constexpr const char* kPlainTitleColor = "#CDCDCD";
constexpr const char* kBorderColor = "#F2F2F2";
constexpr const char* kHeaderTextColor = "#5A5A5A";
constexpr const char* kValueColor = "#9F9F9F";
constexpr const char* kSkipImage = "skip";
constexpr const char* kAddressJoiner = "-";
constexpr double kSide = 15;
constexpr double kButtonY = 6;
constexpr double kButtonGap = 5;
constexpr double kButtonHeight = 26;
constexpr double kButtonRadius = 2;
constexpr double kOptionFont = 12;
constexpr double kChoiceFont = 13;
constexpr double kHeaderFont = 12;
constexpr double kBorderWidth = 0.25;
constexpr double kValueRightGap = 26.5;
constexpr double kSkipGap = 6.5;
constexpr double kSkipWidth = 6;
constexpr double kSkipHeight = 10.5;
constexpr double kSkipY = 17.25;
constexpr int kChoiceRows = 3;
// Packs section and option index into a button tag: option 1 of section 2 has tag 21, and
// btnselect divides by ten to get both back. It works only while a section has at most ten
// options.
constexpr int kTagsPerSection = 10;

// The values are positions in choiceTitles, so the two must keep the same order.
enum ChoiceRow { kDirectionRow = 0, kCountryRow = 1, kRegionRow = 2 };

ui::Color hex(const char* text) { return ToolObject::colorWithHexString(text).value_or(ui::Color::clearColor()); }

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }

void borderCell(ui::View& cell, const ui::Color& color) {
  cell.layer().setBorderWidth(kBorderWidth);
  cell.layer().setBorderColor(color);
  cell.layer().setMasksToBounds(true);
  cell.setClipsToBounds(true);
}

// The field an option section writes: sex, stars, status, price.
std::string filterModel::*optionField(int64_t section) {
  // Returning a pointer to member lets drawing and writing share one mapping. The null for other
  // sections has to be tested before use.
  switch (section) {
    case 0: return &filterModel::sex;
    case 1: return &filterModel::start;
    case 2: return &filterModel::onlinestatus;
    case 3: return &filterModel::strprice;
    default: return nullptr;
  }
}

std::string orAny(const std::string& value) { return value.empty() ? kAnyText : value; }

}  // namespace filterscreens

// ---- filterTableViewCell ----

const std::vector<std::string>& filterTableViewCell::optionTitles(int section) {
  // The position of a title is the value stored in the filter, so inserting or reordering titles
  // changes what a stored index means. In the stars row, "3星以上" is stored as "2".
  static const std::vector<std::vector<std::string>> kTitles = {
      {"不限", "男性", "女性"},
      {"不限", "2星以上", "3星以上", "4星以上"},
      {"不限", "在线"},
      {"不限", "0-1", "1-3", "3-5"},
  };
  static const std::vector<std::string> kNone;
  return section >= 0 && section < kOptionSections ? kTitles[static_cast<size_t>(section)] : kNone;
}

const std::vector<std::string>& filterTableViewCell::choiceTitles() {
  static const std::vector<std::string> kTitles = {"教育方向", "国籍", "所在地"};
  return kTitles;
}

filterTableViewCell::filterTableViewCell(plat::ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                                         const plat::ui::IndexPath& index)
    : plat::ui::TableViewCell(style, reuseIdentifier), section_(index.section) {
  using namespace filterscreens;
  const double width = screenWidth();
  // Having titles or not decides the layout for the cell's lifetime: buttons without a value
  // label, or a label and arrow without buttons. setdata relies on one of the two being there.
  const auto& titles = optionTitles(section_);
  if (!titles.empty()) {
    setFrame({{0, 0}, {width, kOptionRowHeight}});
    // The space between the side margins is split evenly. On a width of 375 with four titles a
    // slot is (375 - 30) / 4 = 86.25, so the buttons are 81.25 wide and start at 15, 101.25, 187.5
    // and 273.75.
    const double slot = (width - 2 * kSide) / static_cast<double>(titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
      auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
      button->setFrame({{kSide + static_cast<double>(i) * slot, kButtonY}, {slot - kButtonGap, kButtonHeight}});
      button->layer().setCornerRadius(kButtonRadius);
      button->layer().setMasksToBounds(true);
      button->setClipsToBounds(true);
      button->setTitle(titles[i], ui::kControlStateNormal);
      button->titleLabel()->setFont(ui::Font::systemFontOfSize(kOptionFont));
      button->setTag(kTagsPerSection * section_ + static_cast<int>(i));
      // A constructor has no shared pointer to its own object yet, so the handler captures a plain
      // this. The cast recovers the button type that the delegate's method takes.
      button->addTarget(
          this,
          [this](ui::Control& sender) {
            if (auto* b = dynamic_cast<ui::Button*>(&sender)) btn(*b);
          },
          ui::kControlEventTouchUpInside);
      contentView()->addSubview(button);
      btn_.push_back(button);
    }
    arrytitle_[static_cast<size_t>(section_)] = btn_;
  } else {
    setFrame({{0, 0}, {width, kChoiceRowHeight}});
    textLabel()->setFont(ui::Font::systemFontOfSize(kChoiceFont));
    textLabel()->setTextColor(hex(kHeaderTextColor));
    // On a width of 375 the value label is 187.5 - 26.5 = 161 wide and ends at 348.5; the arrow
    // follows 6.5 further on at 355 and ends at 361, 14 short of the edge.
    const double labelWidth = width / 2 - kValueRightGap;
    lab_ = std::make_shared<ui::Label>(ui::Rect{{width / 2, 0}, {labelWidth, kChoiceRowHeight}});
    lab_->setTextColor(hex(kValueColor));
    lab_->setFont(ui::Font::systemFontOfSize(kChoiceFont));
    lab_->setBackgroundColor(ui::Color::clearColor());
    lab_->setTextAlignment(ui::TextAlignment::Right);
    contentView()->addSubview(lab_);
    // kSkipY centres the arrow, (45 - 10.5) / 2 = 17.25, so a new row or arrow height needs a new
    // value.
    skip_ = std::make_shared<ui::ImageView>(
        ui::Rect{{width / 2 + labelWidth + kSkipGap, kSkipY}, {kSkipWidth, kSkipHeight}});
    skip_->setImage(ui::Image::imageNamed(kSkipImage));
    contentView()->addSubview(skip_);
  }
  borderCell(*this, hex(kBorderColor));
}

// Runs on fresh and reused cells alike. The index must be of the section the cell was built for,
// since the field is chosen by the index while the buttons come from the constructor.
void filterTableViewCell::setdata(const filterModel& model, const plat::ui::IndexPath& index) {
  using namespace filterscreens;
  if (!btn_.empty()) {
    const auto field = optionField(index.section);
    const int chosen = field ? plat::text::intValue(model.*field) : 0;
    for (size_t j = 0; j < btn_.size(); ++j) {
      ui::Button& button = *btn_[j];
      const bool isChosen = static_cast<int>(j) == chosen;
      // Both colours are set on chosen and unchosen buttons alike, which clears the highlight of
      // the previous choice.
      button.setBackgroundColor(isChosen ? hex(kChosenColor) : ui::Color::whiteColor());
      button.setTitleColor(isChosen ? ui::Color::whiteColor() : hex(kPlainTitleColor), ui::kControlStateNormal);
    }
    textLabel()->setText("");
    return;
  }
  const auto& titles = choiceTitles();
  if (index.row < 0 || index.row >= static_cast<int>(titles.size())) return;
  textLabel()->setText(titles[static_cast<size_t>(index.row)]);
  std::string value;
  switch (index.row) {
    case kDirectionRow: value = model.direction; break;
    case kCountryRow: value = model.locaselect ? model.locaselect->name : ""; break;
    case kRegionRow: value = model.straddress; break;
    default: break;
  }
  lab_->setText(orAny(value));
}

void filterTableViewCell::btn(plat::ui::Button& button) {
  if (auto delegate = delegate_.lock()) delegate->btnselect(button);
}

// ---- filterViewController ----

void filterViewController::viewDidLoad() {
  using namespace filterscreens;
  BaseTableViewController::viewDidLoad();
  setTitle(kTitle);
  // The navigation item belongs to the screen and keeps the handler, so a shared pointer in it
  // would keep the screen alive in a cycle.
  std::weak_ptr<filterViewController> weak = std::static_pointer_cast<filterViewController>(shared_from_this());
  navigationItem()->setRightBarButtonItem(
      ui::BarButtonItem::itemWithTitle(kConfirmTitle, ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
        if (auto screen = weak.lock()) screen->right();
      }));
  tableview_->setBackgroundColor(ui::Color::clearColor());
}

void filterViewController::viewWillAppear(bool animated) {
  BaseTableViewController::viewWillAppear(animated);
  // Picks up what a pushed screen wrote while this one was covered: selectcountyViewController
  // changes the model and pops without calling back.
  if (tableview_) tableview_->reloadData();
}

void filterViewController::viewWillDisappear(bool animated) {
  BaseTableViewController::viewWillDisappear(animated);
  // Pushing a choice screen on top also leads here, so listeners can be notified several times
  // before the user finally leaves the filter.
  NotificationUtil::postNotification(kReloadTeacherListNotification);
}

void filterViewController::btnselect(plat::ui::Button& button) {
  using namespace filterscreens;
  const int64_t tag = button.tag();
  // Valid tags are 0 to 39. Tag 12 splits into section 1 and option 2, so start becomes "2"; a tag
  // outside the range changes nothing, though the table is still reloaded.
  if (tag >= 0 && tag < kTagsPerSection * filterTableViewCell::kOptionSections) {
    if (const auto field = optionField(tag / kTagsPerSection)) {
      filterModel::sharedInstance().*field = std::to_string(tag % kTagsPerSection);
    }
  }
  if (tableview_) tableview_->reloadData();
}

void filterViewController::localViewPickerResults(const NowLocalModel& result) {
  using namespace filterscreens;
  // The region screen always hands back all six texts: an empty city code
  // is the clearing row (or no city), which clears the address.
  filterModel& model = filterModel::sharedInstance();
  if (result.city.empty()) {
    model.straddress.clear();
    model.straddressID.clear();
  } else {
    // The parts run from the nation down, and the city text is added only under a province. "A",
    // "B" and "C" give "A-B-C"; with an empty province the result is "A" even if there is a city
    // text.
    std::string text = result.nationText;
    if (!result.provinceText.empty()) text += kAddressJoiner + result.provinceText;
    if (!result.provinceText.empty() && !result.cityText.empty()) text += kAddressJoiner + result.cityText;
    model.straddress = text;
    model.straddressID = result.city;
  }
  if (tableview_) tableview_->reloadData();
}

// Nothing is saved here, since each edit is already in the model; the pop leads to
// viewWillDisappear, which posts the notification.
void filterViewController::right() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

int filterViewController::numberOfSectionsInTableView(plat::ui::TableView&) {
  // The extra section is the choice section. Its index, 4, equals the number of option sections,
  // so it must stay last.
  return filterTableViewCell::kOptionSections + 1;
}

int filterViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int section) {
  return section == filterTableViewCell::kChoiceSection ? filterscreens::kChoiceRows : 1;
}

std::shared_ptr<plat::ui::TableViewCell> filterViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  using namespace filterscreens;
  // One identifier serves rows of different layouts: a reused cell built
  // for another section is not taken.
  auto cell = std::dynamic_pointer_cast<filterTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(filterTableViewCell::kReuseIdentifier));
  if (!cell || cell->section() != indexPath.section) {
    cell = std::make_shared<filterTableViewCell>(ui::TableViewCellStyle::Default,
                                                 filterTableViewCell::kReuseIdentifier, indexPath);
    if (indexPath.section < filterTableViewCell::kOptionSections) {
      cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    cell->setBackgroundColor(ui::Color::whiteColor());
    cell->contentView()->setBackgroundColor(ui::Color::whiteColor());
    // The first cast goes down from the base type to this class, the second up to the interface. A
    // static cast straight from the base to filterdelegate is not possible, as the two are
    // unrelated.
    cell->setDelegate(std::static_pointer_cast<filterdelegate>(
        std::static_pointer_cast<filterViewController>(shared_from_this())));
  }
  cell->setdata(filterModel::sharedInstance(), indexPath);
  return cell;
}

std::optional<double> filterViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                              const plat::ui::IndexPath& indexPath) {
  return indexPath.section == filterTableViewCell::kChoiceSection ? filterTableViewCell::kChoiceRowHeight
                                                                   : filterTableViewCell::kOptionRowHeight;
}

std::optional<double> filterViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&, int) {
  return kHeaderHeight;
}

std::shared_ptr<plat::ui::View> filterViewController::tableViewViewForHeaderInSection(plat::ui::TableView&,
                                                                                       int section) {
  using namespace filterscreens;
  static const std::vector<std::string> kHeaders = {"性别", "星级", "状态", "学习币"};
  if (section < 0 || section >= filterTableViewCell::kOptionSections) return nullptr;
  const double width = screenWidth();
  auto header = std::make_shared<ui::View>(ui::Rect{{0, 0}, {width, kHeaderHeight}});
  header->setBackgroundColor(ui::Color::clearColor());
  auto label = std::make_shared<ui::Label>(ui::Rect{{kSide, 0}, {width, kHeaderHeight}});
  label->setTextColor(hex(kHeaderTextColor));
  label->setFont(ui::Font::systemFontOfSize(kHeaderFont));
  label->setTextAlignment(ui::TextAlignment::Left);
  label->setText(kHeaders[static_cast<size_t>(section)]);
  header->addSubview(label);
  return header;
}

void filterViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&,
                                                            const plat::ui::IndexPath& indexPath) {
  using namespace filterscreens;
  if (indexPath.section != filterTableViewCell::kChoiceSection) return;
  auto* nav = navigationController();
  auto push = [nav](const ui::ViewController::Ptr& screen) {
    if (!nav) return;
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, true);
  };
  switch (indexPath.row) {
    case kDirectionRow:
      // Neither this screen nor the country screen gets a delegate; the filter is simply read
      // again when this screen reappears.
      push(std::make_shared<selectdirectionViewController>());
      break;
    case kCountryRow:
      push(std::make_shared<selectcountyViewController>());
      break;
    case kRegionRow: {
      // The region screen reports back through localViewPickerResults, so it gets its mode and
      // delegate before it is pushed.
      auto screen = std::make_shared<LocalViewController>();
      screen->setLocalType(kLocalTypeFilter);
      screen->setDelegate(std::static_pointer_cast<LocalViewControllerDelegate>(
          std::static_pointer_cast<filterViewController>(shared_from_this())));
      screen->setHidesBottomBarWhenPushed(true);
      pushViewController(screen, true);
      break;
    }
    default:
      break;
  }
}

// ---- selectcountyViewController ----

void selectcountyViewController::viewDidLoad() {
  using namespace filterscreens;
  BaseTableViewController::viewDidLoad();
  // The list is copied once, so row numbers keep matching the same countries while the screen is
  // open.
  countries_ = LocalMgr::sharedInstance().countryList();
  ui::Rect frame = tableview_->frame();
  frame.origin.y += kTableInset;
  frame.size.height -= kTableInset;
  tableview_->setFrame(frame);
  tableview_->setBackgroundColor(ui::Color::clearColor());
  tableview_->setBackgroundView(nullptr);
}

int selectcountyViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(countries_.size()) + 1;
}

std::shared_ptr<plat::ui::TableViewCell> selectcountyViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  using namespace filterscreens;
  auto cell = tableView.dequeueReusableCellWithIdentifier(filterTableViewCell::kReuseIdentifier);
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, filterTableViewCell::kReuseIdentifier);
    cell->setBackgroundColor(ui::Color::whiteColor());
    cell->contentView()->setBackgroundColor(ui::Color::whiteColor());
    borderCell(*cell, view()->backgroundColor());
    cell->textLabel()->setFont(ui::Font::systemFontOfSize(kChoiceFont));
    cell->textLabel()->setTextColor(hex(kHeaderTextColor));
  }
  const auto row = static_cast<size_t>(indexPath.row);
  // Row 0 is tested first because row - 1 would wrap around as an unsigned number. Row 3 shows
  // countries_[2], and a row past the end shows an empty text.
  cell->textLabel()->setText(row == 0 ? kAnyTitle : (row - 1 < countries_.size() ? countries_[row - 1].name : ""));
  return cell;
}

std::optional<double> selectcountyViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                   const plat::ui::IndexPath&) {
  return kRowHeight;
}

void selectcountyViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&,
                                                                  const plat::ui::IndexPath& indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  filterModel& model = filterModel::sharedInstance();
  if (row == 0) {
    model.locaselect.reset();
  } else if (row - 1 < countries_.size()) {
    model.locaselect = countries_[row - 1];
  } else {
    // A row past the list leaves both filter and screen as they are. A negative row ends here too,
    // since the cast makes it huge.
    return;
  }
  // The country is stored before the pop, so the filter screen already finds it when it reappears
  // and reloads.
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
