/*
 * Edits one value in a table that shows either two gender rows or a single text row, depending on
 * editType_. value_ provides the starting content, so it and the type must be set before the
 * screen loads. Taps change only selectedIndex_ and typing stays in the field, until save() copies
 * the result into value_ and tells the delegate. The cells are kept in members, not recycled, so
 * their state survives repeated table requests.
 */
#include "app/account/EditTableViewController.h"

#include "app/account/EditTableViewCell.h"
#include "app/account/GenderTableViewCell.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace {
constexpr const char* kEditGenderCheckImage = "genderselect";
}

EditTableViewController::EditTableViewController() = default;

// The table itself becomes the screen's view, so the HUD that viewDidLoad adds to view() is a
// subview of the table.
void EditTableViewController::loadView() {
  tableView_ = std::make_shared<plat::ui::TableView>(plat::ui::Screen::mainScreen().bounds());
  setView(tableView_);
}

void EditTableViewController::viewDidLoad() {
  plat::ui::ViewController::viewDidLoad();
  setTitle(navTitle_);
  if (auto* nav = navigationController()) {
    plat::ui::TextAttributes title;
    title.font = plat::ui::Font::systemFontOfSize(17);
    title.foregroundColor = editcolors::red();
    nav->navigationBar()->setTitleTextAttributes(title);
  }
  // The button's handler is reachable from this screen through its navigation item, so a strong
  // capture would keep the screen alive after it is popped. shared_from_this() requires that a
  // shared_ptr already owns the screen.
  std::weak_ptr<EditTableViewController> weakSelf =
      std::static_pointer_cast<EditTableViewController>(shared_from_this());
  navigationItem()->setRightBarButtonItem(plat::ui::BarButtonItem::itemWithTitle(
      kSaveTitle, plat::ui::BarButtonItemStyle::Plain, [weakSelf](plat::ui::BarButtonItem&) {
        if (auto screen = weakSelf.lock()) screen->save();
      }));
  auto self = weakSelf.lock();
  tableView_->setBackgroundColor(plat::ui::Color::fromBytes(243, 243, 243));
  tableView_->setContentInset({0, 0, 0, 0});
  tableView_->setRowHeight(kRowHeight);
  tableView_->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  hud_ = std::make_shared<plat::ui::ProgressHUD>(view()->bounds());
  hud_->setHidden(true);
  view()->addSubview(hud_);
  // The comparison is exact. A value equal to neither text leaves selectedIndex_ at its initial
  // setting.
  if (editType_ == kEditTypeGender) {
    if (value_ == kMaleText) selectedIndex_ = 0;
    else if (value_ == kFemaleText) selectedIndex_ = 1;
  }
}

int EditTableViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return editType_ == kEditTypeGender ? 2 : 1;
}

std::shared_ptr<plat::ui::TableViewCell> EditTableViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView&, const plat::ui::IndexPath& indexPath) {
  if (editType_ != kEditTypeGender) {
    if (!editCell_) {
      editCell_ = EditTableViewCell::create();
      // The text is filled in only when the cell is made; doing so on every request would
      // overwrite what the user has typed.
      if (editCell_ && editCell_->editTextField()) editCell_->editTextField()->setText(value_);
    }
    return editCell_;
  }
  // Must be a reference, so that the new cell lands in the member. With a copy, each request would
  // build another cell and showCheck() would not find it.
  auto& cell = indexPath.row == 0 ? maleCell_ : femaleCell_;
  if (!cell) {
    cell = GenderTableViewCell::create();
    if (cell && cell->genderLabel()) cell->genderLabel()->setText(indexPath.row == 0 ? kMaleText : kFemaleText);
  }
  // The other row may not exist yet and is then skipped; it gets its mark when its own request
  // comes through here.
  showCheck();
  return cell;
}

std::optional<double> EditTableViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                                const plat::ui::IndexPath&) {
  return kRowHeight;
}

void EditTableViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView&,
                                                               const plat::ui::IndexPath& indexPath) {
  if (editType_ != kEditTypeGender) return;
  selectedIndex_ = indexPath.row;
  showCheck();
}

// Sets both rows each time, so the old mark goes as the new one appears: with selectedIndex_ 1,
// row 0 gets a null image and row 1 the check.
void EditTableViewController::showCheck() {
  for (int row = 0; row < 2; ++row) {
    auto cell = genderCell(row);
    if (!cell || !cell->selectImageView()) continue;
    cell->selectImageView()->setImage(row == selectedIndex_ ? plat::ui::Image::imageNamed(kEditGenderCheckImage)
                                                            : nullptr);
  }
}

// value_ is written before the delegate is called, because editSuccess() carries no argument and
// the new value has to be in place by then. If no gender is selected or the text cell was never
// made, value_ keeps its old content and the delegate is still told.
void EditTableViewController::save() {
  if (editType_ == kEditTypeGender) {
    if (selectedIndex_ == 0) value_ = kMaleText;
    else if (selectedIndex_ == 1) value_ = kFemaleText;
  } else if (editCell_ && editCell_->editTextField()) {
    value_ = editCell_->editTextField()->text();
  }
  if (auto delegate = delegate_.lock()) delegate->editSuccess();
}
