/*
 * Builds a table row out of plain subviews and keeps them in step with the cell's state. Setters
 * store a value, add or remove the views it concerns through makeAccessory, updateSelectionLook or
 * updateEditControl, and request a layout; frames are then worked out together in layoutSubviews.
 * From back to front the base stack is background, selection background, content view and edit
 * control, so insertion indexes matter. The image and labels live inside the content view, which
 * lets editing and swipe actions shift them as one.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCellEditControl.h"

namespace plat::ui {

namespace {
constexpr double kMargin = 15;
constexpr double kImageGap = 15;
constexpr double kAccessoryWidth = 20;
// Serves both as the content view's shift while editing and as the edit control's width, so the
// two meet without overlap.
constexpr double kEditingIndent = 38;
const Color kSelectedGray = Color::white(0.85);
const Color kSelectedBlue = Color::fromBytes(0, 122, 255, 1);
const Color kDetailGray = Color::white(0.56);
}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{{0, 0}, {Screen::mainScreen().bounds().width(), 44}}),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)) {
  setBackgroundColor(Color::whiteColor());
  setClipsToBounds(true);
  content_ = std::make_shared<View>(bounds());
  addSubview(content_);
  image_ = std::make_shared<ImageView>();
  content_->addSubview(image_);
  text_ = std::make_shared<Label>();
  text_->setFont(Font::systemFontOfSize(17));
  text_->setBackgroundColor(Color::clearColor());
  content_->addSubview(text_);
  // The Default style leaves detail_ null; layoutSubviews touches it only in the cases of the
  // other styles, and new code must keep to that.
  if (style != TableViewCellStyle::Default) {
    detail_ = std::make_shared<Label>();
    detail_->setBackgroundColor(Color::clearColor());
    if (style == TableViewCellStyle::Subtitle) {
      detail_->setFont(Font::systemFontOfSize(12));
    } else {
      detail_->setFont(Font::systemFontOfSize(17));
      detail_->setTextColor(kDetailGray);
    }
    if (style == TableViewCellStyle::Value1) detail_->setTextAlignment(TextAlignment::Right);
    if (style == TableViewCellStyle::Value2) {
      text_->setFont(Font::systemFontOfSize(12));
      text_->setTextAlignment(TextAlignment::Right);
      text_->setTextColor(kSelectedBlue);
    }
    content_->addSubview(detail_);
  }
  separator_ = std::make_shared<View>();
  separator_->setBackgroundColor(Color::white(0.78));
  addSubview(separator_);
}

TableViewCell::~TableViewCell() = default;

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
  accessoryType_ = type;
  makeAccessory();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  accessoryView_ = std::move(view);
  makeAccessory();
}

// Rebuilds the accessory from scratch. A custom view wins over the type, but the type stays
// stored, so setting the view back to null brings the system mark back.
void TableViewCell::makeAccessory() {
  if (shownAccessory_) shownAccessory_->removeFromSuperview();
  shownAccessory_.reset();
  if (accessoryView_) {
    shownAccessory_ = accessoryView_;
  } else if (accessoryType_ != TableViewCellAccessoryType::None) {
    // The system's marks, drawn as text.
    auto mark = std::make_shared<Label>();
    mark->setTextAlignment(TextAlignment::Center);
    switch (accessoryType_) {
      case TableViewCellAccessoryType::DisclosureIndicator: mark->setText("\u203A"); mark->setTextColor(Color::white(0.78)); break;
      case TableViewCellAccessoryType::Checkmark: mark->setText("\u2713"); mark->setTextColor(tintColor()); break;
      default: mark->setText("\u24D8"); mark->setTextColor(tintColor()); break;
    }
    // Layout keeps an accessory's own size and only positions it, so the mark needs its size here;
    // a custom view must likewise arrive already sized.
    mark->setFrame({{0, 0}, {kAccessoryWidth, 24}});
    shownAccessory_ = mark;
  }
  if (shownAccessory_) addSubview(shownAccessory_);
  setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
  if (background_) background_->removeFromSuperview();
  background_ = std::move(view);
  // Index 0 keeps the background behind a selection background that is already showing.
  if (background_) insertSubviewAtIndex(background_, 0);
  setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  if (selectedBackground_) selectedBackground_->removeFromSuperview();
  selectedBackground_ = std::move(view);
  updateSelectionLook();
}

void TableViewCell::setMultipleSelectionBackgroundView(std::shared_ptr<View> view) {
  if (multipleSelectionBackground_) multipleSelectionBackground_->removeFromSuperview();
  multipleSelectionBackground_ = std::move(view);
  updateSelectionLook();
}

void TableViewCell::setSelected(bool selected, bool) {
  selected_ = selected;
  // The edit control exists only while the mark is shown; otherwise selected_ holds the state and
  // updateEditControl passes it on when it makes one.
  if (editControl_) editControl_->showSelected(selected_);
  updateSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
  highlighted_ = highlighted;
  updateSelectionLook();
}

// Picks the one selection background to show and takes the others out. It depends on the selected,
// highlighted and editing state as well as on the custom views, so a change to one of these has to
// end here.
void TableViewCell::updateSelectionLook() {
  const bool lit = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
  // The multiple selection view counts only while the selection mark is shown; if it is unset, the
  // ordinary selected view stands in. With neither, a plain coloured view is made on first need
  // and kept for later.
  std::shared_ptr<View> shown =
      showsSelectionMark() && multipleSelectionBackground_ ? multipleSelectionBackground_ : selectedBackground_;
  if (!shown && lit) {
    if (!defaultSelectedBackground_) defaultSelectedBackground_ = std::make_shared<View>();
    defaultSelectedBackground_->setBackgroundColor(selectionStyle_ == TableViewCellSelectionStyle::Blue ? kSelectedBlue
                                                                                                       : kSelectedGray);
    shown = defaultSelectedBackground_;
  }
  for (auto* v : {selectedBackground_.get(), multipleSelectionBackground_.get(), defaultSelectedBackground_.get()}) {
    // Runs before the insertion below, so that the index is counted with the outgoing view already
    // gone.
    if (v && (!lit || v != shown.get())) v->removeFromSuperview();
  }
  if (lit && shown && shown->superview() != this) {
    // Just above the background yet below the content: with the background at 0 the selection goes
    // in at 1 and the content moves to 2. Without a background it goes to the very back.
    const size_t at = background_ && background_->superview() == this ? indexOfSubview(background_.get()) + 1 : 0;
    insertSubviewAtIndex(shown, at);
  }
  text_->setHighlighted(lit && selectionStyle_ == TableViewCellSelectionStyle::Blue);
  setNeedsLayout();
}

void TableViewCell::setEditing(bool editing, bool) {
  editing_ = editing;
  // Leaving edit mode also closes revealed swipe actions; entering it leaves them alone.
  if (!editing) hideActionButtons();
  updateEditControl();
  updateSelectionLook();
}

void TableViewCell::setEditingStyle(TableViewCellEditingStyle style) {
  if (editingStyle_ == style) return;
  editingStyle_ = style;
  updateEditControl();
  updateSelectionLook();
}

bool TableViewCell::showsSelectionMark() const {
  return editing_ && editingStyle_ == TableViewCellEditingStyle::MultipleSelection;
}

std::shared_ptr<TableViewCellEditControl> TableViewCell::editControl() const { return editControl_; }

// Creates the edit control when the cell is editing with the MultipleSelection style and drops it
// otherwise. An existing control is reused, so repeated calls add no second one.
void TableViewCell::updateEditControl() {
  if (!showsSelectionMark()) {
    if (editControl_) editControl_->removeFromSuperview();
    editControl_.reset();
    setNeedsLayout();
    return;
  }
  if (!editControl_) {
    editControl_ = std::make_shared<TableViewCellEditControl>();
    // Beside the content view, in the room its indent leaves.
    insertSubviewAtIndex(editControl_, indexOfSubview(content_.get()) + 1);
  }
  editControl_->showSelected(selected_);
  setNeedsLayout();
}

void TableViewCell::setSeparator(TableViewCellSeparatorStyle style, const Color& color, double leftInset) {
  separator_->setHidden(style == TableViewCellSeparatorStyle::None);
  separator_->setBackgroundColor(color);
  separatorInset_ = leftInset;
  setNeedsLayout();
}

void TableViewCell::showActionButtons(std::vector<std::shared_ptr<Button>> buttons) {
  // The old buttons must leave the view before the vector is replaced, since it is the only record
  // of which ones to remove.
  hideActionButtons();
  actionButtons_ = std::move(buttons);
  for (auto& b : actionButtons_) addSubview(b);
  setNeedsLayout();
}

void TableViewCell::hideActionButtons() {
  for (auto& b : actionButtons_) b->removeFromSuperview();
  actionButtons_.clear();
  setNeedsLayout();
}

void TableViewCell::layoutSubviews() {
  const Rect b = bounds();
  if (background_) background_->setFrame(b);
  if (selectedBackground_) selectedBackground_->setFrame(b);
  if (multipleSelectionBackground_) multipleSelectionBackground_->setFrame(b);
  if (defaultSelectedBackground_) defaultSelectedBackground_->setFrame(b);
  // Revealed actions push the content to the left by their width.
  double actionsWidth = 0;
  // A button is its fitted width plus 30, but at least 74: a fitted 40 gives 74, a fitted 60 gives
  // 90. The placing loop below must use the same formula, or the last button would not end at the
  // right edge.
  for (auto& button : actionButtons_) actionsWidth += std::max(74.0, button->sizeThatFits(b.size).width + 30);
  double x = b.width() - actionsWidth;
  for (auto& button : actionButtons_) {
    const double w = std::max(74.0, button->sizeThatFits(b.size).width + 30);
    button->setFrame({{x, 0}, {w, b.height()}});
    x += w;
  }
  // Applies to a cell in edit mode whatever its editing style, so content is indented even where
  // no edit control is shown.
  const double indent = editing_ ? kEditingIndent : 0;
  double accessory = 0;
  if (shownAccessory_) {
    Size s = shownAccessory_->frame().size;
    accessory = s.width + kMargin;
    shownAccessory_->setFrame({{b.width() - actionsWidth - kMargin - s.width, (b.height() - s.height) / 2}, s});
  }
  if (editControl_) {
    editControl_->setFrame({{0, 0}, {kEditingIndent, b.height()}});
    editControl_->layoutIfNeeded();
  }
  // Actions move the content without narrowing it, while the indent and accessory do take width.
  // At width 320, a 20 wide accessory leaves 285, and editing as well leaves 247 starting at 38; a
  // 90 wide action then moves that start to -52.
  content_->setFrame({{indent - actionsWidth, 0}, {b.width() - indent - accessory, b.height()}});
  const Rect c = content_->bounds();
  double left = kMargin;
  if (image_->image()) {
    const Size s = image_->image()->size();
    // Images shrink to the row height but are not enlarged. A 60 by 88 image in a 44 high row
    // becomes 30 by 44, and the text starts at 60. The zero height test avoids a division by zero.
    const double side = std::min(s.height, c.height());
    const double w = s.height > 0 ? s.width * side / s.height : 0;
    image_->setFrame({{kMargin, (c.height() - side) / 2}, {w, side}});
    left = kMargin + w + kImageGap;
  } else {
    image_->setFrame({});
  }
  const double right = c.width() - kMargin;
  const double width = std::max(0.0, right - left);
  switch (style_) {
    case TableViewCellStyle::Default:
      text_->setFrame({{left, 0}, {width, c.height()}});
      break;
    case TableViewCellStyle::Value1: {
      // The detail takes its fitted width first and the title gets the rest less a gap of 8: of
      // 290, a 100 wide detail leaves 182. A long detail can squeeze the title to 0.
      const double dw = std::min(width, detail_->sizeThatFits(c.size).width);
      detail_->setFrame({{right - dw, 0}, {dw, c.height()}});
      text_->setFrame({{left, 0}, {std::max(0.0, width - dw - 8), c.height()}});
      break;
    }
    case TableViewCellStyle::Value2: {
      const double tw = std::min(width, 91.0);
      text_->setFrame({{left, 0}, {tw, c.height()}});
      detail_->setFrame({{left + tw + 6, 0}, {std::max(0.0, width - tw - 6), c.height()}});
      break;
    }
    case TableViewCellStyle::Subtitle: {
      const double th = text_->font().lineHeight();
      // An empty detail counts as no height, which centres the title alone. With line heights of
      // 20 and 14 in a 44 high row, the title starts at 5 and the detail at 25.
      const double dh = detail_->text().empty() ? 0 : detail_->font().lineHeight();
      const double top = (c.height() - th - dh) / 2;
      text_->setFrame({{left, top}, {width, th}});
      detail_->setFrame({{left, top + th}, {width, dh}});
      break;
    }
  }
  separator_->setFrame({{separatorInset_, b.height() - 0.5}, {std::max(0.0, b.width() - separatorInset_), 0.5}});
  // Accessories and action buttons are added after the separator and would otherwise cover it.
  bringSubviewToFront(separator_.get());
}

std::string TableViewCell::dumpDetails() const {
  std::string s = "reuse=\"" + reuseIdentifier_ + "\"";
  if (selected_) s += " selected";
  if (editing_) s += " editing";
  return s;
}

}  // namespace plat::ui
