/*
 * Shows one row per text and keeps the ticks in a list of flags parallel to the texts, with the
 * row number as the index into both. Loading the view fixes the texts, resets the flags and fills
 * the table, so the inputs must be set before that. A tap changes one flag and reloads its row,
 * which redraws the mark from the flag. The done button gathers the ticked rows, hands them to the
 * receivers and pops the screen.
 */
#include "app/ui/BQLMultiSelectViewController.h"

#include "app/core/LangUtil.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/Text.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"

using plat::ui::Color;
using plat::ui::Rect;

const char* const BQLMultiSelectCell::kNormalImage = "check2";
const char* const BQLMultiSelectCell::kSelectedImage = "check";

namespace multiselect {
constexpr const char* kCellIdentifier = "cell";
constexpr const char* kTable = "tobrek";
constexpr const char* kDoneKey = "done";
constexpr const char* kTooManyKey = "morestge";
constexpr const char* kNameKey = "name";
constexpr const char* kTicked = "1";
constexpr const char* kUnticked = "0";
constexpr const char* kCountPlaceholder = "%d";
constexpr double kSectionGap = 0.1;
constexpr double kLineHeight = 0.5;
constexpr double kMarkInset = 10;
constexpr double kTextFontSize = 14;
Color textGrey() { return Color::fromBytes(90, 90, 90); }
Color lineGrey() { return Color::fromBytes(242, 242, 242); }

// The table text with the count in place of its "%d", so that a table text
// is never used as a format of its own.
std::string withCount(const std::string& text, int32_t count) {
  // Replaces the first placeholder only. For "Max %d items" and 3 it is found at 4, and "Max ",
  // "3" and the rest from position 6 join to "Max 3 items". A text without one is returned
  // unchanged.
  const size_t at = text.find(kCountPlaceholder);
  if (at == std::string::npos) return text;
  return text.substr(0, at) + std::to_string(count) +
         text.substr(at + std::string(kCountPlaceholder).size());
}
}  // namespace multiselect

BQLMultiSelectCell::BQLMultiSelectCell(plat::ui::TableViewCellStyle style,
                                       const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier) {
  // Must come before initViews, which places the mark by the cell's width.
  UIViewMorlin::setWidth(*this, plat::ui::Screen::mainScreen().bounds().size.width);
  initViews();
}

void BQLMultiSelectCell::initViews() {
  // The mark is a square as high as the cell is at construction, moved so that its right edge ends
  // 10 points before the cell's: at 365 in a cell 375 wide.
  const double side = UIViewMorlin::height(*this);
  multiView_ = plat::ui::make<plat::ui::Button>(Rect(0, 0, side, side));
  multiView_->setImage(plat::ui::Image::imageNamed(kNormalImage), plat::ui::kControlStateNormal);
  multiView_->setImage(plat::ui::Image::imageNamed(kSelectedImage), plat::ui::kControlStateSelected);
  UIViewMorlin::setRight(*multiView_, UIViewMorlin::width(*this) - multiselect::kMarkInset);
  // The button only displays the state. With interaction off, a tap on it counts as a tap on the
  // row, where the flag is changed.
  multiView_->setUserInteractionEnabled(false);
  contentView()->addSubview(multiView_);
}

BQLMultiSelectViewController::BQLMultiSelectViewController() = default;

void BQLMultiSelectViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const double top = viewTop();
  const plat::ui::Size size = view()->bounds().size;
  table_ = plat::ui::make<plat::ui::TableView>(Rect(0, top, size.width, size.height - top),
                                               plat::ui::TableViewStyle::Grouped);
  auto self = std::dynamic_pointer_cast<BQLMultiSelectViewController>(shared_from_this());
  table_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  table_->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
  table_->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::None);
  view()->addSubview(table_);

  // The screen owns the navigation item that holds this handler, so a strong pointer here would
  // keep the screen alive for good.
  std::weak_ptr<BQLMultiSelectViewController> weak = self;
  navigationItem()->setRightBarButtonItem(plat::ui::BarButtonItem::itemWithTitle(
      LangUtil::langForKey(multiselect::kDoneKey, multiselect::kTable), plat::ui::BarButtonItemStyle::Plain,
      [weak](plat::ui::BarButtonItem&) {
        if (auto screen = weak.lock()) screen->done();
      }));

  selArray_.clear();
  // When dictionaries were given, their names replace any texts set directly.
  if (mutableArray_) {
    array_.clear();
    for (const Json::Value& entry : *mutableArray_) {
      // An entry that is no object, or whose name is no string, still gets a row with empty text.
      // Skipping it would shift later rows against the dictionaries, which done() picks by row
      // number.
      const Json::Value& name = entry.isObject() ? entry[multiselect::kNameKey] : Json::Value::nullSingleton();
      array_.push_back(name.isString() ? name.asString() : std::string());
    }
  }
  // Gives each text its flag, so a freshly loaded screen starts with nothing ticked.
  selArray_.assign(array_.size(), multiselect::kUnticked);
  table_->reloadData();
}

int BQLMultiSelectViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) {
  return static_cast<int>(array_.size());
}

std::shared_ptr<plat::ui::TableViewCell> BQLMultiSelectViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<BQLMultiSelectCell>(
      tableView.dequeueReusableCellWithIdentifier(multiselect::kCellIdentifier));
  if (!cell) {
    // What is the same for all rows is set up once here; whatever depends on the row is set below
    // on each call, because a reused cell still carries another row's state.
    cell = plat::ui::make<BQLMultiSelectCell>(plat::ui::TableViewCellStyle::Subtitle,
                                              multiselect::kCellIdentifier);
    cell->textLabel()->setTextColor(multiselect::textGrey());
    cell->textLabel()->setFont(plat::ui::Font::systemFontOfSize(multiselect::kTextFontSize));
    auto line = plat::ui::make<plat::ui::View>(
        Rect(0, 0, view()->bounds().size.width, multiselect::kLineHeight));
    line->setBackgroundColor(multiselect::lineGrey());
    // The tag lets a reused cell find its line again.
    line->setTag(kLineTag);
    cell->contentView()->addSubview(line);
  }
  const size_t row = static_cast<size_t>(indexPath.row);
  cell->textLabel()->setText(row < array_.size() ? array_[row] : std::string());
  cell->multiView()->setSelected(row < selArray_.size() && selArray_[row] == multiselect::kTicked);
  // The line sits at the top of the cell, so the first row hides it and the others separate
  // themselves from the row above. It is set both ways, as a reused cell may come from the first
  // row.
  if (auto line = cell->contentView()->viewWithTag(kLineTag)) line->setHidden(indexPath.row == 0);
  return cell;
}

std::optional<double> BQLMultiSelectViewController::tableViewHeightForHeaderInSection(plat::ui::TableView&,
                                                                                      int) {
  // A tenth of a point leaves practically no gap above the rows; the footer does the same below
  // them.
  return multiselect::kSectionGap;
}

std::optional<double> BQLMultiSelectViewController::tableViewHeightForFooterInSection(plat::ui::TableView&,
                                                                                      int) {
  return multiselect::kSectionGap;
}

void BQLMultiSelectViewController::tableViewDidSelectRowAtIndexPath(plat::ui::TableView& tableView,
                                                                   const plat::ui::IndexPath& indexPath) {
  const size_t row = static_cast<size_t>(indexPath.row);
  if (row >= selArray_.size()) return;
  int64_t ticked = 0;
  // Counts the ticks before the change. With a maximum of 2 and rows 0 and 3 ticked, a tap on row
  // 5 finds 2 and shows the message, while a tap on row 3 unticks it, after which row 5 can be
  // ticked.
  for (const std::string& flag : selArray_) ticked += flag == multiselect::kTicked ? 1 : 0;
  // Checked before the limit, so a row can be unticked even when the maximum is reached.
  if (selArray_[row] == multiselect::kTicked) {
    selArray_[row] = multiselect::kUnticked;
  } else if (ticked >= maxCount_) {
    plat::ui::Toast::tip(multiselect::withCount(
        LangUtil::langForKey(multiselect::kTooManyKey, multiselect::kTable), maxCount_));
  } else {
    selArray_[row] = multiselect::kTicked;
  }
  // Fetches the cell again so that its mark follows the flag; after a refused tap it comes back
  // unchanged.
  tableView.reloadRowsAtIndexPaths({indexPath}, plat::ui::TableViewRowAnimation::Fade);
  tableView.deselectRowAtIndexPath(indexPath, true);
}

void BQLMultiSelectViewController::done() {
  std::vector<std::string> texts;
  std::vector<int64_t> indices;
  std::vector<Json::Value> dictionaries;
  // Walks the rows from the top, so results come in list order and not in the order of ticking.
  // Texts and indices match by position.
  for (size_t row = 0; row < selArray_.size() && row < array_.size(); ++row) {
    if (selArray_[row] != multiselect::kTicked) continue;
    texts.push_back(array_[row]);
    indices.push_back(static_cast<int64_t>(row));
    if (mutableArray_ && row < mutableArray_->size()) dictionaries.push_back((*mutableArray_)[row]);
  }
  // With nothing ticked no receiver is called and the screen stays open.
  if (texts.empty()) return;
  // A receiver may release the last other reference to this screen; this one keeps it valid for
  // the calls and the pop that follow.
  auto keep = shared_from_this();
  if (delegate_) {
    delegate_->returnArray(texts);
    delegate_->returnMutableArray(dictionaries);
  }
  if (retArray_) retArray_(texts);
  if (indexArray_) indexArray_(indices);
  // Comes last, so the receivers run while the screen is still on the stack. Without a navigation
  // controller the results are delivered and nothing is popped.
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
