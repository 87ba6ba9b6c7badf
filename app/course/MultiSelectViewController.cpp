/*
 * Shows the offered labels as a checkable table and keeps the user's changes in private copies
 * until Done. viewDidLoad makes the copies and marks those already chosen, so the lists, the limit
 * and the title have to be set before the view loads. Taps on a row or on its check button both
 * end in toggleRow, which changes the copy and the running count and redraws the row. done carries
 * the marks back to the shared records by id, tells the delegate and pops the screen.
 */
#include "app/course/MultiSelectViewController.h"

#include "app/core/LangUtil.h"
#include "app/core/TipsUtil.h"
#include "app/course/TagsTexts.h"
#include "app/course/ThemeCategoriesModel.h"
#include "app/ui/SimpleCell.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

void MultiSelectViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(screenTitle_.value_or(LangUtil::langForKey(tagstexts::kSelectTagTitle, tagstexts::kTable)));
  tmpDataList_.clear();
  for (const auto& item : dataList_) {
    // Null entries are dropped, so a row number indexes tmpDataList_ and may differ from the
    // position in dataList_; that is why done matches by id.
    if (item) tmpDataList_.push_back(item->copy());
  }
  count_ = static_cast<int64_t>(selectedList_.size());
  for (auto& copy : tmpDataList_) {
    for (const auto& chosen : selectedList_) {
      // Chosen records are matched by id, not by pointer, so the opener may pass different objects
      // for the same label.
      if (chosen && chosen->id == copy.id) copy.isSlected = true;
    }
  }
  SimpleCell::registerInterfaceFile();
  // Below the navigation bar, which lies over the screen's view.
  const plat::ui::Rect bounds = view()->bounds();
  // The top offset is taken off the height too, so the table ends at the view's bottom: with a
  // height of 600 and a viewTop of 64 it is 536 high.
  tableView_ = std::make_shared<plat::ui::TableView>(
      plat::ui::Rect{{0, viewTop()}, {bounds.width(), bounds.height() - viewTop()}});
  tableView_->setAutoresizingMask(plat::ui::kAutoresizingFlexibleWidth | plat::ui::kAutoresizingFlexibleHeight);
  tableView_->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(plat::ui::Color::clearColor());
  tableView_->registerNibForCellReuseIdentifier(SimpleCell::kInterfaceFile, SimpleCell::kReuseIdentifier);
  auto self = std::static_pointer_cast<MultiSelectViewController>(shared_from_this());
  tableView_->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);
  // The controller owns the navigation item and so the button; a strong capture in its block would
  // form a cycle and keep the screen alive.
  std::weak_ptr<MultiSelectViewController> weak = self;
  navigationItem()->setRightBarButtonItem(plat::ui::BarButtonItem::itemWithTitle(
      LangUtil::langForKey(tagstexts::kDoneKey), plat::ui::BarButtonItemStyle::Plain, [weak](plat::ui::BarButtonItem&) {
        if (auto s = weak.lock()) s->done();
      }));
  tableView_->reloadData();
}

int MultiSelectViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(tmpDataList_.size());
}

std::shared_ptr<plat::ui::TableViewCell> MultiSelectViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<SimpleCell>(tableView.dequeueReusableCellWithIdentifier(SimpleCell::kReuseIdentifier));
  if (!cell) cell = SimpleCell::create();
  const auto row = static_cast<size_t>(path.row);
  // A row past the end gets a bare cell instead of reading outside the copies.
  if (row >= tmpDataList_.size()) return cell;
  const ThemeCategoriesModel& copy = tmpDataList_[row];
  cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  cell->setThemeCategoriesModel(copy);
  // Cells are reused, so the arrow, images, mark and tag are set on each pass and nothing is left
  // from the row shown before.
  if (auto arrow = cell->arrowView()) arrow->setHidden(true);
  if (auto check = cell->checkBtn()) {
    // A grey ring for a free row, the tick for a chosen one.
    check->setImage(plat::ui::Image::imageNamed("check2"), plat::ui::kControlStateNormal);
    check->setImage(plat::ui::Image::imageNamed("check"), plat::ui::kControlStateSelected);
    check->setHidden(false);
    check->setSelected(copy.isSlected);
    // The tag carries the row number to the tap handler, which reads it from the sender when the
    // tap comes.
    check->setTag(path.row);
    check->setUserInteractionEnabled(true);
    // A reused cell may still carry this screen's action from an earlier row. Removing it first
    // leaves one action per button; two would flip the row twice and cancel out.
    check->removeTarget(this, plat::ui::kControlEventTouchUpInside);
    std::weak_ptr<MultiSelectViewController> weak =
        std::static_pointer_cast<MultiSelectViewController>(shared_from_this());
    check->addTarget(
        this,
        [weak](plat::ui::Control& sender) {
          if (auto s = weak.lock()) s->toggleRow(static_cast<int>(sender.tag()));
        },
        plat::ui::kControlEventTouchUpInside);
  }
  return cell;
}

void MultiSelectViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                 const plat::ui::IndexPath& path) {
  // The tick alone shows the choice, so the table's own selection is dropped at once.
  tableView.deselectRowAtIndexPath(path, true);
  toggleRow(path.row);
}

void MultiSelectViewController::scrollViewWillBeginDragging(plat::ui::ScrollView&) {
  if (auto window = view()->window()) window->endEditing(true);
}

void MultiSelectViewController::toggleRow(int row) {
  if (row < 0 || static_cast<size_t>(row) >= tmpDataList_.size()) return;
  ThemeCategoriesModel& copy = tmpDataList_[static_cast<size_t>(row)];
  // A chosen row can be cleared even at the limit. With maxCount_ 3 and count_ 3, tapping a free
  // row gives the toast, while tapping a chosen one brings the count to 2 and makes room for
  // another.
  if (maxCount_ == 0 || count_ < maxCount_ || copy.isSlected) {
    copy.isSlected = !copy.isSlected;
    if (copy.isSlected) {
      // The count is changed after the flip, so isSlected here is already the new state.
      ++count_;
    } else if (count_ > 0) {
      // The guard keeps the count from falling below 0.
      --count_;
    }
  } else {
    plat::ui::Toast::tip(tagstexts::withCount(tagstexts::kMaxCountKey, maxCount_));
  }
  // Runs after a refused tap too; the cell is then drawn again from its unchanged copy.
  if (tableView_) tableView_->reloadRowsAtIndexPaths({plat::ui::IndexPath::forRow(row, 0)}, plat::ui::TableViewRowAnimation::None);
}

// Rebuilds selectedList_ from dataList_, so the answer follows the order of the offered list, not
// the order of the taps, and holds the opener's own records, not the copies.
void MultiSelectViewController::done() {
  selectedList_.clear();
  for (const auto& item : dataList_) {
    if (!item) continue;
    for (const auto& copy : tmpDataList_) {
      if (copy.id != item->id) continue;
      item->isSlected = copy.isSlected;
      if (item->isSlected) selectedList_.push_back(item);
    }
  }
  // With nothing chosen and a choice required, the tip appears and the screen stays open; the
  // delegate isn't told.
  if (selectedList_.empty() && isHaveSelect_) {
    TipsUtil::showWithText(LangUtil::langForKey(tagstexts::kMinCountKey, tagstexts::kTable));
    return;
  }
  if (auto d = delegate_.lock()) {
    // Both calls carry the same list, and the base class gives both empty bodies, so a delegate
    // overrides just the one whose key, type or index path, it uses.
    d->multiSelectDidFinishDataType(selectedList_, dataType_);
    d->multiSelectDidFinishIndexPath(selectedList_, indexPath_);
  }
  // Popping comes last, after the delegate has taken the answer; it also happens when the delegate
  // is already gone.
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
