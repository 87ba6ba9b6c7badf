/*
 * Slides an input strip up on the system keyboard or on its own emoji board and edits the text
 * view handed to it. The keyboard notification and the emoji button both store a height in
 * keyBoardH_ and lead to show(), which works out the raised frame from it; hidden() puts the strip
 * back below the screen. The emoji button's selected state tells the two cases apart, so that a
 * keyboard leaving for the board does not lower the bar. The board's edits and caret moves end in
 * textViewDidChangeSelection(), which refreshes the placeholder and the scroll position.
 */
#include "app/feed/BQPublishInTextView.h"

#include <algorithm>

#include "app/chat/BQEmojListView.h"
#include "app/chat/EmojHelper.h"
#include "app/ui/ImageUtil.h"
#include "platform/Json.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace publishintext {
constexpr double kAnimation = 0.25;
constexpr double kHairline = 0.5;
constexpr const char* kHairlineColour = "CDCDCD";
constexpr const char* kBackgroundColour = "F2F2F2";
constexpr const char* kEmojImage = "expression2";
constexpr double kEmojSide = 25;
constexpr double kEmojLeft = 15;
constexpr double kPlaceholderInset = 5;
constexpr double kPlaceholderHeight = 20;
// The caret keeps this far above the text view's bottom edge.
constexpr double kCaretMargin = 8;
constexpr const char* kReturn = "\n";
}  // namespace publishintext

// build() takes a shared pointer to the bar, so it runs after make_shared has returned and not in
// the constructor.
std::shared_ptr<BQPublishInTextView> BQPublishInTextView::init() {
  const plat::ui::Rect screen = plat::ui::Screen::mainScreen().bounds();
  auto bar = std::make_shared<BQPublishInTextView>(
      plat::ui::Rect(0, screen.height(), screen.width(), kPublishInTextBarHeight));
  // The constructor left the bar's own frame here. Keyboard positions are compared with this
  // height, and against 45 points a keyboard top at 352 would not count as raised.
  bar->mainFrame_ = screen;
  bar->build();
  return bar;
}

BQPublishInTextView::BQPublishInTextView(const plat::ui::Rect& frame) : plat::ui::View(frame), mainFrame_(frame) {}

// The keyboard observer captures a raw this, so it has to be gone before the bar is.
BQPublishInTextView::~BQPublishInTextView() { plat::NotificationCenter::defaultCenter().removeObserver(this); }

void BQPublishInTextView::build() {
  namespace ui = plat::ui;
  namespace pt = publishintext;
  auto self = std::static_pointer_cast<BQPublishInTextView>(shared());
  const double width = bounds().width();
  setBackgroundColor(ImageUtil::colorWithStr(pt::kBackgroundColour));
  toolBarView_ = std::make_shared<ui::View>(ui::Rect(0, 0, width, kPublishInTextBarHeight));
  toolBarView_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
  addSubview(toolBarView_);
  auto topLine = std::make_shared<ui::View>(ui::Rect(0, 0, width, pt::kHairline));
  topLine->setBackgroundColor(ImageUtil::colorWithStr(pt::kHairlineColour));
  toolBarView_->addSubview(topLine);
  bottomLine_ = std::make_shared<ui::View>(ui::Rect(0, kPublishInTextBarHeight - pt::kHairline, width, pt::kHairline));
  bottomLine_->setBackgroundColor(ImageUtil::colorWithStr(pt::kHairlineColour));
  // Keeps the line on the strip's bottom edge if the strip's height changes.
  bottomLine_->setAutoresizingMask(ui::kAutoresizingFlexibleTopMargin);
  toolBarView_->addSubview(bottomLine_);

  emojButton_ = std::make_shared<ui::Button>(
      ui::Rect(pt::kEmojLeft, (kPublishInTextBarHeight - pt::kEmojSide) / 2, pt::kEmojSide, pt::kEmojSide));
  emojButton_->setTag(kPublishInTextEmojTag);
  emojButton_->setImage(ui::Image::imageNamed(pt::kEmojImage), ui::kControlStateNormal);
  // The bar owns the button and the button owns its handler, so a strong pointer in the handler
  // would keep the bar alive for good.
  std::weak_ptr<BQPublishInTextView> weakSelf = self;
  emojButton_->addTarget(
      this, [weakSelf](ui::Control& control) {
        if (auto bar = weakSelf.lock()) bar->btnAction(static_cast<int>(control.tag()));
      },
      ui::kControlEventTouchUpInside);
  toolBarView_->addSubview(emojButton_);

  // The board starts where the strip ends, outside the lowered bar's 45 points; show() makes the
  // bar tall enough to take it in.
  emojView_ = BQEmojListView::initWithFrame(ui::Rect(0, kPublishInTextBarHeight, width, kPublishInTextBoardHeight));
  emojView_->setDelegate(std::weak_ptr<BQEmojBoardDelegate>(self));
  emojView_->setHidden(true);
  addSubview(emojView_);

  // Font, frame and parent come later, from the text view in setTextInputView().
  placeholder_ = std::make_shared<ui::Label>();
  placeholder_->setTextColor(ui::Color::whiteColor());

  plat::NotificationCenter::defaultCenter().addObserver(
      this, ui::kKeyboardWillChangeFrameNotification,
      [this](const plat::Notification& note) { keyboardwillChangeFrame(note); });
}

// Makes the bar the text view's delegate and moves the placeholder into it. Null just clears the
// held pointer, after which the board's edits do nothing.
void BQPublishInTextView::setTextInputView(const std::shared_ptr<plat::ui::TextView>& textView) {
  namespace ui = plat::ui;
  namespace pt = publishintext;
  textInputView_ = textView;
  if (!textView) return;
  textView->setDelegate(std::weak_ptr<ui::TextViewDelegate>(std::static_pointer_cast<BQPublishInTextView>(shared())));
  textView->setReturnKeyType(ui::ReturnKeyType::Done);
  textView->traits().enablesReturnKeyAutomatically = true;
  placeholder_->setFont(textView->font());
  // A text view 300 wide gives a label 290 wide at (5, 5); the max keeps a very narrow one from
  // getting a negative width.
  placeholder_->setFrame(ui::Rect(pt::kPlaceholderInset, pt::kPlaceholderInset,
                                  std::max(0.0, textView->bounds().width() - 2 * pt::kPlaceholderInset),
                                  pt::kPlaceholderHeight));
  placeholder_->setHidden(!textView->text().empty());
  textView->addSubview(placeholder_);
}

void BQPublishInTextView::tellDelegate(double y, bool isShow) {
  if (auto d = delegate_.lock()) d->didChangeTextViewY(y, isShow);
}

// The bar covers strip and keyboard together: on a 568-point screen with keyBoardH_ 216 it is 261
// high with its top at 307. Calling it again while raised moves the bar to a new height.
void BQPublishInTextView::show() {
  isNeedHidden_ = true;
  const double screenHeight = mainFrame_.height();
  const double h = keyBoardH_ + kPublishInTextBarHeight;
  const plat::ui::Rect raised(frame().origin.x, screenHeight - h, frame().width(), h);
  std::weak_ptr<BQPublishInTextView> weakSelf = std::static_pointer_cast<BQPublishInTextView>(shared());
  plat::ui::View::animateWithDuration(
      publishintext::kAnimation, [this, raised] { setFrame(raised); },
      [weakSelf, screenHeight, h](bool) {
        if (auto self = weakSelf.lock()) self->tellDelegate(screenHeight - h, true);
      });
}

// The flag is cleared before the keyboard is dismissed, because the keyboard's leaving can come
// back here through keyboardwillChangeFrame(); that second call then returns at once.
void BQPublishInTextView::hidden() {
  if (!isNeedHidden_) return;
  isNeedHidden_ = false;
  if (textInputView_) textInputView_->resignFirstResponder();
  const double screenHeight = mainFrame_.height();
  const plat::ui::Rect lowered(frame().origin.x, screenHeight, frame().width(), kPublishInTextBarHeight);
  std::weak_ptr<BQPublishInTextView> weakSelf = std::static_pointer_cast<BQPublishInTextView>(shared());
  plat::ui::View::animateWithDuration(
      publishintext::kAnimation, [this, lowered] { setFrame(lowered); },
      [weakSelf, screenHeight](bool) {
        if (auto self = weakSelf.lock()) self->tellDelegate(screenHeight, false);
      });
}

void BQPublishInTextView::btnAction(int tag) {
  if (tag != kPublishInTextEmojTag) return;
  auto keep = shared();
  // Flipped before the first responder changes, since keyboardwillChangeFrame() reads this state
  // to decide whether a leaving keyboard lowers the bar.
  emojButton_->setSelected(!emojButton_->isSelected());
  if (emojButton_->isSelected()) {
    emojView_->setHidden(false);
    keyBoardH_ = emojView_->frame().height();
    if (textInputView_) textInputView_->resignFirstResponder();
    show();
  } else if (textInputView_) {
    // No show() here: the keyboard's own notification brings its height and raises the bar.
    textInputView_->becomeFirstResponder();
  }
}

void BQPublishInTextView::keyboardwillChangeFrame(const plat::Notification& note) {
  const Json::Value& end = note.userInfo[plat::ui::kKeyboardFrameEndUserInfoKey];
  // An end position above the screen's bottom means the keyboard stays in sight: on a 568-point
  // screen 352 raises the bar, while 568 lowers it unless the emoji board has taken over.
  if (end["y"].asDouble() < mainFrame_.height()) {
    keyBoardH_ = end["height"].asDouble();
    emojButton_->setSelected(false);
    show();
  } else if (!emojButton_->isSelected()) {
    hidden();
  }
}

// ---- The board ----

void BQPublishInTextView::emojSelect(const EmojInfo& emoj) {
  // The emoji goes on the end of the text, wherever the caret stands.
  if (!textInputView_) return;
  textInputView_->setText(textInputView_->text() + emoj.emjStr);
  // Called directly, so placeholder and scroll position follow without relying on setText() to
  // report the change.
  textViewDidChangeSelection(*textInputView_);
  if (auto d = delegate_.lock()) d->didChange();
}

void BQPublishInTextView::emojDelete() {
  if (!textInputView_) return;
  const std::u16string units = plat::text::toUtf16(textInputView_->text());
  if (units.empty()) return;
  size_t cut = 1;
  // An emoji outside the basic plane takes two UTF-16 units. With "a" and U+1F600 there are three;
  // if the last two pass as an emoji both go and "a" stays, otherwise one unit is cut.
  if (units.size() >= 2 && EmojHelper::isEmojStr(std::u16string_view(units).substr(units.size() - 2))) cut = 2;
  textInputView_->setText(plat::text::toUtf8(std::u16string_view(units).substr(0, units.size() - cut)));
  textViewDidChangeSelection(*textInputView_);
  if (auto d = delegate_.lock()) d->didChange();
}

// ---- The text view ----

void BQPublishInTextView::textViewDidChangeSelection(plat::ui::TextView& textView) {
  placeholder_->setHidden(!textView.text().empty());
  // The caret's bottom is where the text up to it ends; a scratch view of
  // the same width and font lays that text out.
  const std::u16string units = plat::text::toUtf16(textView.text());
  // The end of the selection in UTF-16 units, capped at the text's length: location 3 plus length
  // 2 in a text of 4 units gives 4.
  const size_t caret = std::min(units.size(), textView.selectedRange().location + textView.selectedRange().length);
  plat::ui::TextView scratch(plat::ui::Rect(0, 0, textView.bounds().width(), textView.bounds().height()));
  scratch.setFont(textView.font());
  // Insets and padding must match the real view too, or the lines would break elsewhere and the
  // measured height would be off.
  scratch.setTextContainerInset(textView.textContainerInset());
  scratch.setLineFragmentPadding(textView.lineFragmentPadding());
  scratch.setText(plat::text::toUtf8(std::u16string_view(units).substr(0, caret)));
  const double caretBottom = scratch.contentHeightForText() - textView.textContainerInset().bottom;
  // A caret bottom at 70 in a view 45 high scrolls to 70 + 8 - 45 = 33; one at 30 gives -7 and so
  // stays at 0.
  const double y = std::max(0.0, caretBottom + publishintext::kCaretMargin - textView.bounds().height());
  textView.setContentOffset(plat::ui::Point{0, y});
}

bool BQPublishInTextView::textViewShouldChangeTextInRange(plat::ui::TextView& textView, plat::text::Range range,
                                                           const std::string& replacement) {
  (void)textView;
  (void)range;
  // Matches a lone line break, as the return key sends it. Returning false keeps the break out of
  // the text; a longer replacement with breaks inside goes through.
  if (replacement == publishintext::kReturn) {
    hidden();
    return false;
  }
  return true;
}

void BQPublishInTextView::textViewDidChange(plat::ui::TextView& textView) {
  placeholder_->setHidden(!textView.text().empty());
}
