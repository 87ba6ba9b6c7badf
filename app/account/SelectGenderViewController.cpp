#include "app/account/SelectGenderViewController.h"

#include "app/core/LangUtil.h"
#include "platform/Text.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace {
constexpr const char* kGenderMaleKey = "male";
constexpr const char* kGenderFemaleKey = "female";
constexpr const char* kGenderCheckImage = "check";
constexpr double kGenderTableTop = 64;
constexpr double kGenderHeaderHeight = 10;
constexpr double kGenderLineHeight = 0.5;

plat::ui::Color genderGrey() { return plat::ui::Color::fromBytes(242, 242, 242); }
}  // namespace

SelectGenderViewController::SelectGenderViewController() = default;

bool SelectGenderViewController::isRowChecked(int row) const {
  if (row == 0) return plat::text::intValue(content_) == 1;
  return row == 1 && !content_.empty() && plat::text::intValue(content_) == 0;
}

void SelectGenderViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto self = std::static_pointer_cast<SelectGenderViewController>(shared_from_this());
  tableView_ = std::make_shared<plat::ui::TableView>(view()->bounds());
  plat::ui::Rect frame = view()->frame();
  tableView_->setFrame({{0, kGenderTableTop}, frame.size});
  tableView_->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(genderGrey());
  tableView_->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);
  accessoryView_ = std::make_shared<plat::ui::ImageView>(plat::ui::Image::imageNamed(kGenderCheckImage));
}

int SelectGenderViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) { return 2; }

std::shared_ptr<plat::ui::TableViewCell> SelectGenderViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) {
    cell = std::make_shared<plat::ui::TableViewCell>(plat::ui::TableViewCellStyle::Default, kCellIdentifier);
    const double width = plat::ui::Screen::mainScreen().bounds().width();
    auto line = std::make_shared<plat::ui::View>(
        plat::ui::Rect{{0, kRowHeight - kGenderLineHeight}, {width, kGenderLineHeight}});
    line->setBackgroundColor(genderGrey());
    cell->contentView()->addSubview(line);
    cell->textLabel()->setTextColor(basecolors::labelText());
  }
  cell->textLabel()->setText(LangUtil::langForKey(indexPath.row == 0 ? kGenderMaleKey : kGenderFemaleKey));
  if (isRowChecked(indexPath.row)) {
    cell->setAccessoryView(accessoryView_);
  } else if (cell->accessoryView() == accessoryView_) {
    cell->setAccessoryView(nullptr);
  }
  return cell;
}

std::optional<double> SelectGenderViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                   const plat::ui::IndexPath&) {
  return kRowHeight;
}

std::optional<double> SelectGenderViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&, int) {
  return kGenderHeaderHeight;
}

std::shared_ptr<plat::ui::View> SelectGenderViewController::tableViewViewForHeaderInSection(plat::ui::TableView&,
                                                                                          int) {
  auto header = std::make_shared<plat::ui::View>();
  header->setBackgroundColor(plat::ui::Color::clearColor());
  return header;
}

void SelectGenderViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&,
                                                                  const plat::ui::IndexPath& indexPath) {
  // Row 0 is male ("1"), row 1 female ("0").
  content_ = plat::text::textFromInteger(indexPath.row == 0 ? 1 : 0);
  deliverAndPop();
}

void SelectGenderViewController::done() { deliverAndPop(); }

void SelectGenderViewController::deliverAndPop() {
  auto keep = shared_from_this();
  if (auto delegate = delegate_.lock()) delegate->selectGenderDidFinish(content_);
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void SelectGenderViewController::scrollViewWillBeginDragging(plat::ui::ScrollView&) {
  if (isViewLoaded()) view()->endEditing(true);
}
