/*
 * Builds a one-row table whose single cell holds three views kept by the controller: the text
 * view, a hint of the limit and a counter. viewDidLoad settles the limit and the refusal texts,
 * makes the views and calls textViewDidChange by hand; later edits reach the same method, which
 * shows or hides the two labels. done() reads the text view itself, as typed text is not copied
 * back into content_.
 */
#include "app/ui/TextAreaViewController.h"

#include "app/core/LangUtil.h"
#include "platform/Text.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toast.h"

const char* const TextAreaViewController::kCellIdentifier = "CellIdentifier";

namespace textarea {
constexpr const char* kTable = "quilm";
constexpr const char* kDoneKey = "done";
constexpr const char* kNotNullKey = "text_area_can_not_null";
constexpr const char* kTooLongKey = "text_area_length_max";
constexpr const char* kUpToKey = "up to";
constexpr const char* kCharactersKey = "charaters";
constexpr double kTextFontSize = 15;
constexpr double kHintFontSize = 13;
constexpr double kHintRightMargin = 10;
// The y of the hint's lower edge, 10 points above the bottom of the 164-point row.
constexpr double kHintBottom = 154;
constexpr double kCounterTop = 169;
constexpr double kCounterHeight = 20;
plat::ui::Color tableGrey() { return plat::ui::Color::fromBytes(239, 239, 239); }
plat::ui::Color hintGrey() { return plat::ui::Color::fromBytes(159, 159, 159); }
plat::ui::Color accent() { return plat::ui::Color::fromBytes(242, 173, 46); }
}  // namespace textarea

void TextAreaViewController::viewDidLoad() {
  namespace ta = textarea;
  BaseViewController::viewDidLoad();
  // Zero stands for "not set", so a limit of 0 cannot be asked for. This comes before the hint and
  // textViewDidChange, which both read maxCount_.
  if (maxCount_ == 0) maxCount_ = kDefaultMaxCount;
  // Tips set by the caller win; the localized ones fill in where none was given.
  if (!notNullTip_) notNullTip_ = LangUtil::langForKey(ta::kNotNullKey, ta::kTable);
  if (!maxLengthTip_) maxLengthTip_ = LangUtil::langForKey(ta::kTooLongKey, ta::kTable);
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  const plat::ui::Size size = view()->bounds().size;
  // shared_from_this needs the controller to be owned by a shared_ptr before its view loads.
  auto self = std::static_pointer_cast<TextAreaViewController>(shared_from_this());

  tableView_ = plat::ui::make<plat::ui::TableView>(plat::ui::Rect(0, kTableTop, size.width, size.height),
                                                   plat::ui::TableViewStyle::Plain);
  tableView_->setBackgroundColor(ta::tableGrey());
  tableView_->setSeparatorColor(plat::ui::Color::clearColor());
  tableView_->setSeparatorStyle(plat::ui::TableViewCellSeparatorStyle::SingleLine);
  tableView_->setDataSource(std::static_pointer_cast<plat::ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::static_pointer_cast<plat::ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);

  // "up to 400 characters": the words grey, the limit in the accent.
  const plat::ui::Font hintFont = plat::ui::Font::systemFontOfSize(ta::kHintFontSize);
  plat::ui::TextAttributes grey;
  grey.font = hintFont;
  grey.foregroundColor = ta::hintGrey();
  // Copied from grey, so the number keeps the same font and differs in colour alone.
  plat::ui::TextAttributes number = grey;
  number.foregroundColor = ta::accent();
  plat::ui::AttributedString hint(LangUtil::langForKey(ta::kUpToKey, ta::kTable), grey);
  hint.append(plat::ui::AttributedString(" " + std::to_string(maxCount_) + " ", number));
  hint.append(plat::ui::AttributedString(LangUtil::langForKey(ta::kCharactersKey, ta::kTable), grey));
  tipLabel_ = plat::ui::make<plat::ui::Label>(plat::ui::Rect());
  tipLabel_->setFont(hintFont);
  tipLabel_->setAttributedText(hint);
  tipLabel_->sizeToFit();
  plat::ui::Rect hintFrame = tipLabel_->frame();
  // Placed by its right and lower edges once sizeToFit has given the size: a 120x16 hint on a
  // 375-point screen goes to x = 375 - 10 - 120 = 245, y = 154 - 16 = 138.
  hintFrame.origin = {screen.width() - ta::kHintRightMargin - hintFrame.width(), ta::kHintBottom - hintFrame.height()};
  tipLabel_->setFrame(hintFrame);
  tipLabel_->setHidden(!content_.empty());

  // The counter starts 5 points below the 164-point row that holds it, so it is seen as long as
  // the cell does not clip its content.
  tipNumLabel_ = plat::ui::make<plat::ui::Label>(
      plat::ui::Rect(0, ta::kCounterTop, screen.width() - 10, ta::kCounterHeight));
  tipNumLabel_->setFont(hintFont);
  tipNumLabel_->setTextAlignment(plat::ui::TextAlignment::Right);
  tipNumLabel_->setTextColor(plat::ui::Color::redColor());

  textView_ = plat::ui::make<plat::ui::TextView>(plat::ui::Rect(0, 0, screen.width(), kRowHeight));
  textView_->setText(content_);
  textView_->setFont(plat::ui::Font::systemFontOfSize(ta::kTextFontSize));
  textView_->setTextContainerInset({10, 5, hintFrame.width() + 20, 10});
  textView_->setDelegate(std::static_pointer_cast<plat::ui::TextViewDelegate>(self));
  // The reload follows the making of all three views, because the cell takes them from the fields
  // and skips a null one.
  tableView_->reloadData();
  textView_->becomeFirstResponder();

  // The controller owns the button through its navigation item, so a strong capture here would
  // keep both alive for good.
  std::weak_ptr<TextAreaViewController> weakSelf = self;
  navigationItem()->setRightBarButtonItem(plat::ui::BarButtonItem::itemWithTitle(
      rightMenuText_.value_or(LangUtil::langForKey(ta::kDoneKey)), plat::ui::BarButtonItemStyle::Plain,
      [weakSelf](plat::ui::BarButtonItem&) {
        if (auto s = weakSelf.lock()) s->done();
      }));
  // The text was set before the delegate, so this call gives the counter its first state: content
  // of 405 units under a limit of 400 shows -5 at once.
  textViewDidChange(*textView_);
}

void TextAreaViewController::textViewDidChange(plat::ui::TextView& textView) {
  const std::string& text = textView.text();
  if (tipLabel_) tipLabel_->setHidden(!text.empty());
  // Negative once the text is over the limit, and shown with its minus sign: 403 units of 400 give
  // "-3". At exactly 400 the result is 0 and the counter stays hidden.
  const int64_t remaining = maxCount_ - static_cast<int64_t>(plat::text::utf16Length(text));
  if (!tipNumLabel_) return;
  if (remaining < 0) {
    tipNumLabel_->setText(std::to_string(remaining));
    tipNumLabel_->setHidden(false);
  } else {
    tipNumLabel_->setHidden(true);
  }
}

void TextAreaViewController::done() {
  // Holds the controller until the method returns, since the delegate or the pop may drop the last
  // other reference.
  auto keep = shared_from_this();
  const std::string text = textView_ ? textView_->text() : std::string();
  // Tests for zero length, so a text made of spaces passes.
  if (text.empty()) {
    plat::ui::Toast::tip(notNullTip_);
    return;
  }
  if (static_cast<int64_t>(plat::text::utf16Length(text)) > maxCount_) {
    plat::ui::Toast::tip(maxLengthTip_);
    return;
  }
  // The delegate hears of the text before the screen pops; if it is already gone, the screen still
  // closes.
  if (auto d = delegate_.lock()) d->editTextAreaDidFinish(text);
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

int TextAreaViewController::tableViewNumberOfRowsInSection(plat::ui::TableView&, int) { return 1; }

std::shared_ptr<plat::ui::TableViewCell> TextAreaViewController::tableViewCellForRowAtIndexPath(
    plat::ui::TableView& tableView, const plat::ui::IndexPath&) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) {
    cell = plat::ui::make<plat::ui::TableViewCell>(plat::ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(plat::ui::TableViewCellSelectionStyle::None);
  }
  // The views belong to the controller and not to the cell, so a reused cell that already holds
  // them is left alone. The text view goes in first, which puts both labels above it.
  for (const auto& v : {std::static_pointer_cast<plat::ui::View>(textView_),
                        std::static_pointer_cast<plat::ui::View>(tipLabel_),
                        std::static_pointer_cast<plat::ui::View>(tipNumLabel_)}) {
    if (v && v->superview() != cell->contentView().get()) cell->contentView()->addSubview(v);
  }
  return cell;
}

std::optional<double> TextAreaViewController::tableViewHeightForRowAtIndexPath(plat::ui::TableView&,
                                                                              const plat::ui::IndexPath&) {
  return kRowHeight;
}

void TextAreaViewController::scrollViewWillBeginDragging(plat::ui::ScrollView&) { view()->endEditing(true); }
