/*
 * Lays out the chat input bar against the host view's height and turns touches, typing and
 * recordings into delegate calls. The raised frame is the row plus keyBoardH_, the height of the
 * lower panel in use; show() and hidden() animate to the raised or collapsed frame and then report
 * it to the host. Text changes end in fitText(), which keeps the row height in toolBarViewH_ so
 * that voice mode can shrink the row and later restore it. A recording starts in beginRecord() and
 * startRecord(), and ends either in stopRecord(), which leads to sendAudio(), or in outUp(), which
 * discards it.
 */
#include "app/chat/BQChatToolBarView.h"

#include <algorithm>
#include <cmath>

#include "app/chat/BQAudioMgr.h"
#include "app/chat/BQChatSoundCell.h"
#include "app/chat/BQEmojListView.h"
#include "app/chat/BQImAudioRecordView.h"
#include "app/chat/BQSendImageController.h"
#include "app/chat/ChatNotifications.h"
#include "app/chat/EmojHelper.h"
#include "app/core/DeviceMgr.h"
#include "app/core/LangUtil.h"
#include "app/core/TimeUtil.h"
#include "app/ui/ImageUtil.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/AudioSession.h"
#include "platform/CameraAccess.h"
#include "platform/FileManager.h"
#include "platform/Json.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Toast.h"
#include "platform/ui/ViewController.h"

namespace chattoolbar {
constexpr double kMargin = 5;
constexpr double kIconPadding = 10;
// Added to the text height to get the row height: 34 + 20 = 54 for the initial field, 112 + 20 =
// 132 for the tallest one.
constexpr double kRowPadding = 20;
constexpr double kFontSize = 15;
constexpr double kVoiceFontSize = 14;
// Space kept between the caret's line and the lower edge of the field when the text scrolls.
constexpr double kCaretMargin = 8;
constexpr double kAnimation = 0.25;
constexpr double kLiveDelay = 0.1;
// How long the "too short" state of the overlay stays up; the shortest length that is sent is
// tested separately in sendAudio().
constexpr double kTooShortSeconds = 1;
constexpr double kTickSeconds = 1;
constexpr const char* kVoiceImage = "voice";
constexpr const char* kEmojImage = "expression";
constexpr const char* kKeyboardImage = "keyboard_im";
constexpr const char* kMoreImage = "function";
constexpr const char* kHoldKey = "charTooldown";
constexpr const char* kReleaseKey = "charToolup";
constexpr const char* kHighlightColour = "C6C7CA";
constexpr const char* kStopFunctionKey = "stopThisfunction";
constexpr const char* kBusyCameraKey = "Dormel_tip_you_busy_can_not_open_camera";
constexpr const char* kNoCameraKey = "noCameraAndNoPhoto";
constexpr const char* kMicAlertKey = "check_mic_alert";
constexpr const char* kOkKey = "ok";
constexpr const char* kInitRecordFailed = "启动录音失败initRecord";
constexpr const char* kStartRecordFailed = "启动录音失败startRecord";
// The live-room texts' table.
constexpr const char* kLiveTable = "demvo";
constexpr const char* kReturn = "\n";
}  // namespace chattoolbar

std::shared_ptr<BQChatToolBarView> BQChatToolBarView::init() {
  const double width = plat::ui::Screen::mainScreen().bounds().width();
  return initWithFrame(plat::ui::Rect(0, 0, width, kChatToolRowHeight));
}

std::shared_ptr<BQChatToolBarView> BQChatToolBarView::initWithFrame(const plat::ui::Rect& frame) {
  // build() runs after make_shared because it needs shared and weak pointers to the bar, which
  // cannot be had inside the constructor.
  auto bar = std::make_shared<BQChatToolBarView>(frame);
  bar->build();
  return bar;
}

// The bar's own frame stands in for the host's until refreshMainFrame() finds a superview.
BQChatToolBarView::BQChatToolBarView(const plat::ui::Rect& frame) : plat::ui::View(frame), mainFrame_(frame) {}

// The notification observer and the timer both call back through a raw `this`, so they must be
// gone before the bar is. The overlay is not added to the bar by build(), so it has to be taken
// off its own parent here.
BQChatToolBarView::~BQChatToolBarView() {
  plat::NotificationCenter::defaultCenter().removeObserver(this);
  timer_.invalidate();
  if (imARView_) imARView_->removeFromSuperview();
}

std::shared_ptr<plat::ui::Button> BQChatToolBarView::toggle(int tag, const char* image) {
  namespace ui = plat::ui;
  auto picture = ui::Image::imageNamed(image);
  // Without a picture the button is still made, 10 wide. placeRow() later moves it and sets its
  // height but leaves this width alone.
  const double width = (picture ? picture->size().width : 0) + chattoolbar::kIconPadding;
  auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, width, kChatToolRowHeight));
  button->setTag(tag);
  button->setImage(picture, ui::kControlStateNormal);
  // The voice and emoji toggles turn into a keyboard picture while selected, since pressing them
  // again brings the keyboard back. The more toggle keeps its one picture.
  if (tag != kChatToolMoreTag) button->setImage(ui::Image::imageNamed(chattoolbar::kKeyboardImage), ui::kControlStateSelected);
  // The button is kept by the bar, so a strong pointer in its handler would form a cycle and the
  // bar would never be freed.
  std::weak_ptr<BQChatToolBarView> weakSelf = std::static_pointer_cast<BQChatToolBarView>(shared());
  button->addTarget(
      this, [weakSelf, tag](ui::Control&) {
        if (auto self = weakSelf.lock()) self->btnAction(tag);
      },
      ui::kControlEventTouchUpInside);
  toolBarView_->addSubview(button);
  return button;
}

void BQChatToolBarView::build() {
  namespace ui = plat::ui;
  namespace tb = chattoolbar;
  auto self = std::static_pointer_cast<BQChatToolBarView>(shared());
  setBackgroundColor(ui::Color::fromBytes(244, 244, 246));
  toolBarView_ = std::make_shared<ui::View>(ui::Rect(0, 0, bounds().width(), kChatToolRowHeight));
  addSubview(toolBarView_);
  yyBtn_ = toggle(kChatToolVoiceTag, tb::kVoiceImage);
  emojBtn_ = toggle(kChatToolEmojTag, tb::kEmojImage);
  moreBtn_ = toggle(kChatToolMoreTag, tb::kMoreImage);

  textInputView_ = std::make_shared<ui::TextView>(ui::Rect(0, 0, 0, kChatToolTextHeight));
  textInputView_->setFont(ui::Font::systemFontOfSize(tb::kFontSize));
  textInputView_->layer().setBorderWidth(0.5);
  textInputView_->layer().setCornerRadius(6);
  textInputView_->setReturnKeyType(ui::ReturnKeyType::Send);
  textInputView_->traits().enablesReturnKeyAutomatically = true;
  // Scrolling stays off while the field can still grow; fitText() turns it on at the maximum
  // height.
  textInputView_->setScrollEnabled(false);
  textInputView_->setDelegate(std::weak_ptr<ui::TextViewDelegate>(self));
  toolBarView_->addSubview(textInputView_);
  placeholder_ = std::make_shared<ui::Label>();
  placeholder_->setFont(textInputView_->font());
  placeholder_->setTextColor(ui::Color::grayColor());
  textInputView_->addSubview(placeholder_);

  voiceBtn_ = BQAudioButton::make();
  voiceBtn_->setTitle(LangUtil::langForKey(tb::kHoldKey, kChatMediaTable), ui::kControlStateNormal);
  voiceBtn_->setTitle(LangUtil::langForKey(tb::kReleaseKey, kChatMediaTable), ui::kControlStateHighlighted);
  // startRecord() selects the button, so the selected state needs the same title and background as
  // the highlighted one to look pressed for the whole recording.
  voiceBtn_->setTitle(LangUtil::langForKey(tb::kReleaseKey, kChatMediaTable), ui::kControlStateSelected);
  voiceBtn_->setTitleColor(ui::Color::blackColor(), ui::kControlStateNormal);
  voiceBtn_->titleLabel()->setFont(ui::Font::systemFontOfSize(tb::kVoiceFontSize));
  voiceBtn_->setBackgroundColor(ui::Color::whiteColor());
  voiceBtn_->setBackgroundImage(ImageUtil::createImageWithColor(ImageUtil::colorWithStr(tb::kHighlightColour)),
                                ui::kControlStateHighlighted);
  voiceBtn_->setBackgroundImage(ImageUtil::createImageWithColor(ImageUtil::colorWithStr(tb::kHighlightColour)),
                                ui::kControlStateSelected);
  voiceBtn_->setDelegate(std::weak_ptr<BQAudioButtonDelegate>(self));
  voiceBtn_->setHidden(true);
  toolBarView_->addSubview(voiceBtn_);
  // Must follow the making of the toggles, the field, the placeholder and the voice button,
  // because placeRow() dereferences them all.
  placeRow();

  // Both panels start directly under the row; updateMyHeight() moves them down when the row grows.
  emojView_ = BQEmojListView::initWithFrame(ui::Rect(0, kChatToolRowHeight, bounds().width(), kChatToolPanelHeight), true);
  emojView_->setDelegate(std::weak_ptr<BQEmojBoardDelegate>(self));
  emojView_->setHidden(true);
  addSubview(emojView_);
  moreView_ = BQMoreView::initWithFrame(ui::Rect(0, kChatToolRowHeight, bounds().width(), kMoreViewHeight));
  moreView_->setDelegate(std::weak_ptr<BQMoreViewDelegate>(self));
  moreView_->setHidden(true);
  addSubview(moreView_);
  imARView_ = BQImAudioRecordView::make();
  imARView_->setHidden(true);

  // The handler holds a raw `this`; the destructor's removeObserver() is what makes that valid.
  plat::NotificationCenter::defaultCenter().addObserver(
      this, ui::kKeyboardWillChangeFrameNotification, [this](const plat::Notification& note) {
        keyboardwillChangeFrame(note);
      });
}

// Toggles at the row's ends, the field (or the hold-to-talk button) between.
void BQChatToolBarView::placeRow() {
  namespace tb = chattoolbar;
  // Works inwards from both ends. With a row 375 wide and toggles 40 wide, voice takes 5 to 45,
  // more 330 to 370 and emoji 290 to 330, which leaves the field 50 to 285, so 235 wide. With the
  // more toggle hidden, emoji takes its place at 330 to 370 and the field gains 40.
  const double rowWidth = UIViewMorlin::width(*toolBarView_);
  const double rowHeight = UIViewMorlin::height(*toolBarView_);
  for (auto* button : {yyBtn_.get(), emojBtn_.get(), moreBtn_.get()}) UIViewMorlin::setHeight(*button, rowHeight);
  UIViewMorlin::setLeft(*yyBtn_, tb::kMargin);
  if (moreHidden_) {
    UIViewMorlin::setRight(*emojBtn_, rowWidth - tb::kMargin);
  } else {
    UIViewMorlin::setRight(*moreBtn_, rowWidth - tb::kMargin);
    UIViewMorlin::setRight(*emojBtn_, UIViewMorlin::left(*moreBtn_));
  }
  const double left = UIViewMorlin::right(*yyBtn_) + tb::kMargin;
  const double right = UIViewMorlin::left(*emojBtn_) - tb::kMargin;
  UIViewMorlin::setLeft(*textInputView_, left);
  UIViewMorlin::setWidth(*textInputView_, std::max(0.0, right - left));
  // Centres the field by its present height, so a caller that resizes the field must do it before
  // calling this.
  UIViewMorlin::setCenterY(*textInputView_, rowHeight / 2);
  placeholder_->setFrame(plat::ui::Rect(tb::kMargin, 0, std::max(0.0, UIViewMorlin::width(*textInputView_) - 2 * tb::kMargin),
                                        UIViewMorlin::height(*textInputView_)));
  // The hold-to-talk button ignores the text's height: it is always 34 high at top (54 - 34) / 2 =
  // 10, which fits the 54 high row of voice mode.
  voiceBtn_->setFrame(plat::ui::Rect(left, (kChatToolRowHeight - kChatToolTextHeight) / 2,
                                     UIViewMorlin::width(*textInputView_), kChatToolTextHeight));
}

void BQChatToolBarView::layoutSubviews() { refreshMainFrame(); }

void BQChatToolBarView::refreshMainFrame() {
  // Every vertical position below is computed from the host's height, so the geometry methods call
  // this first. Without a superview the last known frame is kept.
  if (plat::ui::View* host = superview()) mainFrame_ = host->frame();
}

// ---- Geometry ----

void BQChatToolBarView::willShowInputTextViewToHeight() {
  refreshMainFrame();
  const double h = mainFrame_.height();
  const double row = UIViewMorlin::height(*toolBarView_);
  // A host may drop the bar from inside a callback; this pointer keeps it alive to the end of the
  // method. delegate() is asked again before the second call in case the first one released the
  // host.
  auto keep = shared();
  if (auto* d = delegate()) d->didChangeToolBarHight(UIViewMorlin::height(*this));
  if (auto* d = delegate()) {
    if (isShow_) {
      // The reported y is the row's top edge in the host. For a host 600 high, a 216 panel and a
      // 54 row it is 600 - 270 = 330 when raised and 600 - 54 = 546 when collapsed.
      d->didChangeTextViewY(h - (keyBoardH_ + row), true);
    } else {
      d->didChangeTextViewY(h - row, false);
    }
  }
}

void BQChatToolBarView::show() {
  refreshMainFrame();
  // Set before the animation because the completion reads it to choose which y to report.
  isShow_ = true;
  const double h = mainFrame_.height();
  const double row = UIViewMorlin::height(*toolBarView_);
  const plat::ui::Rect raised(0, h - (keyBoardH_ + row), bounds().width(), keyBoardH_ + row);
  std::weak_ptr<BQChatToolBarView> weakSelf = std::static_pointer_cast<BQChatToolBarView>(shared());
  plat::ui::View::animateWithDuration(
      chattoolbar::kAnimation, [this, raised] { setFrame(raised); },
      [weakSelf](bool) {
        if (auto self = weakSelf.lock()) self->willShowInputTextViewToHeight();
      });
}

void BQChatToolBarView::hidden() {
  // Makes repeated calls harmless: resigning the field below can bring a keyboard notification
  // that calls hidden() again, and isShow_ is already false by then.
  if (!isShow_) return;
  refreshMainFrame();
  isShow_ = false;
  emojBtn_->setSelected(false);
  moreBtn_->setSelected(false);
  emojView_->setHidden(true);
  moreView_->setHidden(true);
  textInputView_->resignFirstResponder();
  const double h = mainFrame_.height();
  const double row = UIViewMorlin::height(*toolBarView_);
  const plat::ui::Rect collapsed(0, h - row, bounds().width(), row);
  std::weak_ptr<BQChatToolBarView> weakSelf = std::static_pointer_cast<BQChatToolBarView>(shared());
  plat::ui::View::animateWithDuration(
      chattoolbar::kAnimation, [this, collapsed] { setFrame(collapsed); },
      [weakSelf](bool) {
        if (auto self = weakSelf.lock()) self->willShowInputTextViewToHeight();
      });
}

// Applies a new row or panel height at once, without animation, and leaves isShow_ as it is. The
// panels are moved first so that they stay directly below the row.
void BQChatToolBarView::updateMyHeight() {
  refreshMainFrame();
  const double row = UIViewMorlin::height(*toolBarView_);
  UIViewMorlin::setTop(*emojView_, row);
  UIViewMorlin::setTop(*moreView_, row);
  const double h = mainFrame_.height();
  setFrame(plat::ui::Rect(0, h - (keyBoardH_ + row), bounds().width(), keyBoardH_ + row));
  willShowInputTextViewToHeight();
}

// Does not touch toolBarViewH_; voice mode relies on that to shrink the row without losing the
// height the text needs.
void BQChatToolBarView::setRowHeight(double height) {
  UIViewMorlin::setHeight(*toolBarView_, height);
  placeRow();
}

// ---- Text ----

void BQChatToolBarView::fitText() {
  namespace ui = plat::ui;
  const double width = UIViewMorlin::width(*textInputView_);
  // Measures the text at the field's current width with no limit on height, rounded up so that the
  // last line is not clipped.
  const double h = std::ceil(textInputView_->sizeThatFits(ui::Size{width, ui::kUnboundedWidth}).height);
  double row = 0;
  // The two branches meet without a jump: a text 111 high gives a row of 131, and one of 112 or
  // more gives 132 and scrolls.
  if (h >= kChatToolMaxTextHeight) {
    UIViewMorlin::setHeight(*textInputView_, kChatToolMaxTextHeight);
    textInputView_->setScrollEnabled(true);
    row = kChatToolMaxRowHeight;
  } else {
    UIViewMorlin::setHeight(*textInputView_, h);
    textInputView_->setScrollEnabled(false);
    row = h + chattoolbar::kRowPadding;
  }
  // The frame and the host are updated when the row height really changes; otherwise the field is
  // just centred again.
  if (row != UIViewMorlin::height(*toolBarView_)) {
    setRowHeight(row);
    toolBarViewH_ = row;
    updateMyHeight();
  } else {
    placeRow();
  }
}

bool BQChatToolBarView::textViewShouldBeginEditing(plat::ui::TextView&) {
  // With the toggles cleared, a later keyboard notification that reports the keyboard gone will
  // collapse the bar instead of leaving it raised for a panel.
  emojBtn_->setSelected(false);
  moreBtn_->setSelected(false);
  return true;
}

void BQChatToolBarView::textViewDidBeginEditing(plat::ui::TextView&) { isShow_ = true; }

bool BQChatToolBarView::textViewShouldChangeTextInRange(plat::ui::TextView&, plat::text::Range,
                                                        const std::string& replacement) {
  // A lone line break is the Send key, and returning false keeps it out of the text. A longer
  // replacement that contains line breaks, such as a paste, goes in as it is.
  if (replacement != chattoolbar::kReturn) return true;
  sendCurrentText();
  return false;
}

void BQChatToolBarView::sendCurrentText() {
  auto keep = shared();
  auto* d = delegate();
  // Without a host the typed text stays in the field.
  if (!d) return;
  d->sendText(textInputView_->text());
  textInputView_->setText(std::string());
  // Called by hand so that the placeholder, the row height and the listeners follow the emptied
  // field.
  textViewDidChangeSelection(*textInputView_);
}

void BQChatToolBarView::textViewDidChange(plat::ui::TextView&) { fitText(); }

void BQChatToolBarView::textViewDidChangeSelection(plat::ui::TextView& view) {
  namespace ui = plat::ui;
  auto keep = shared();
  placeholder_->setHidden(!view.text().empty());
  // Posted before the length limit below is applied, while didChangeText() at the end passes the
  // text after it.
  plat::NotificationCenter::defaultCenter().postNotificationName(
      kNotificationChatToolText, plat::NotificationObject::make(view.text()));
  // Keep the caret in sight: the bottom of the text before it.
  {
    // Lays out the text before the caret to find the caret's bottom, counting one line when
    // nothing precedes it. With a top inset of 8, 150 of text and a field 112 high, the offset is
    // 8 + 150 - 112 + 8 = 54. A negative result means the caret is already in view and becomes 0.
    const std::string before = plat::text::substringToIndex(view.text(), view.selectedRange().location);
    ui::TextLayoutOptions options;
    options.font = view.font();
    options.width = std::max(1.0, view.textRectForBounds(view.bounds()).width());
    const double lines = before.empty() ? view.font().lineHeight() : ui::layoutSize(ui::AttributedString(before), options).height;
    const double caretBottom = view.textContainerInset().top + lines;
    const double y = caretBottom - UIViewMorlin::height(view) + chattoolbar::kCaretMargin;
    view.setContentOffset(ui::Point{0, y > 0 ? y : 0});
  }
  // Text still being composed by an input method is marked and is not cut, as cutting would break
  // the composition. The limit counts UTF-16 units, not characters.
  if (!view.markedTextRange() && plat::text::utf16Length(view.text()) > kChatToolMaxTextUnits) {
    const std::string& text = view.text();
    // Looks at the character found at unit 2000. If it is a single unit, the cut at 2000 is clean;
    // otherwise the range is taken in whole sequences, so that a pair lying on units 1999 and 2000
    // is not split and the text may end up slightly over the limit.
    const plat::text::Range at = plat::text::rangeOfComposedCharacterSequenceAtIndex(text, kChatToolMaxTextUnits);
    if (at.length == 1) {
      view.setText(plat::text::substringToIndex(text, kChatToolMaxTextUnits));
    } else {
      const plat::text::Range whole =
          plat::text::rangeOfComposedCharacterSequencesForRange(text, plat::text::Range{0, kChatToolMaxTextUnits});
      view.setText(plat::text::substringWithRange(text, whole));
    }
  }
  fitText();
  if (auto* d = delegate()) d->didChangeText(view.text());
}

// ---- Emoji keyboard ----

void BQChatToolBarView::emojSelect(const EmojInfo& emoj) {
  // The emoji goes to the end of the text, wherever the caret is. The selection handler is then
  // run so that the limit, the row height and the listeners take it into account.
  textInputView_->setText(textInputView_->text() + emoj.emjStr);
  textViewDidChangeSelection(*textInputView_);
}

void BQChatToolBarView::emojDelete() {
  const std::u16string units = plat::text::toUtf16(textInputView_->text());
  if (units.empty()) return;
  size_t cut = 1;
  // Removes from the end of the text, counted in UTF-16 units: two when the last two form an
  // emoji, otherwise one. "ab" plus a two-unit emoji is 4 units and is cut to 2, where removing
  // one would leave half a pair.
  if (units.size() >= 2 && EmojHelper::isEmojStr(std::u16string_view(units).substr(units.size() - 2))) cut = 2;
  textInputView_->setText(plat::text::toUtf8(std::u16string_view(units).substr(0, units.size() - cut)));
  textViewDidChangeSelection(*textInputView_);
}

void BQChatToolBarView::emojSend() { sendCurrentText(); }

// ---- Toggles ----

void BQChatToolBarView::btnAction(int tag) {
  namespace ui = plat::ui;
  auto keep = shared();
  // With from_type_ 2 the voice toggle is refused before any state changes.
  if (tag == kChatToolVoiceTag && from_type_ == 2) {
    ui::Toast::tip(LangUtil::langForKey(chattoolbar::kStopFunctionKey, kChatMediaTable));
    return;
  }
  ui::Button* pressed = tag == kChatToolVoiceTag ? yyBtn_.get() : tag == kChatToolMoreTag ? moreBtn_.get() : emojBtn_.get();
  pressed->setSelected(!pressed->isSelected());
  // btn_ is the toggle pressed last. Moving to another one deselects it, so at most one mode is
  // on.
  if (btn_.get() != pressed) {
    if (btn_) btn_->setSelected(false);
    btn_ = std::static_pointer_cast<ui::Button>(pressed->shared());
  }
  // Everything is reset to the plain text field first; the switch below then reveals what the
  // chosen mode needs.
  moreView_->setHidden(true);
  emojView_->setHidden(true);
  voiceBtn_->setHidden(true);
  textInputView_->setHidden(false);
  const bool selected = pressed->isSelected();
  // Switching a toggle off means going back to typing: the row regains the height of the text and
  // the keyboard is raised.
  if (!selected) {
    setRowHeight(toolBarViewH_);
    updateMyHeight();
    textInputView_->becomeFirstResponder();
    return;
  }
  switch (tag) {
    case kChatToolVoiceTag: {
      voiceBtn_->setHidden(false);
      textInputView_->setHidden(true);
      setRowHeight(kChatToolRowHeight);
      // hidden() returns at once on a collapsed bar, so the flag is forced on to make it run and
      // settle the frame for the 54 high row.
      isShow_ = true;
      hidden();
      refreshMainFrame();
      if (auto* d = delegate()) d->didChangeTextViewY(mainFrame_.height() - kChatToolRowHeight, true);
      break;
    }
    case kChatToolMoreTag:
      setRowHeight(toolBarViewH_);
      moreView_->setHidden(false);
      // Set before updateMyHeight() and show(), which both compute the frame from it.
      keyBoardH_ = UIViewMorlin::height(*moreView_);
      updateMyHeight();
      textInputView_->resignFirstResponder();
      show();
      break;
    default:
      setRowHeight(toolBarViewH_);
      updateMyHeight();
      emojView_->setHidden(false);
      keyBoardH_ = UIViewMorlin::height(*emojView_);
      // The toggle is already selected here, so the keyboard notification that follows the
      // resignation does not collapse the bar.
      textInputView_->resignFirstResponder();
      show();
      break;
  }
}

void BQChatToolBarView::keyboardwillChangeFrame(const plat::Notification& note) {
  refreshMainFrame();
  const Json::Value& end = note.userInfo[plat::ui::kKeyboardFrameEndUserInfoKey];
  const double top = end["y"].asDouble();
  // A keyboard whose top lies above the host's lower edge is showing. For a host 800 high and a
  // keyboard at y 500, 300 high, show() puts the bar at 800 - (300 + 54) = 446. A keyboard at y
  // 800 counts as gone, and the bar then collapses unless the emoji or more panel has taken its
  // place.
  if (top < mainFrame_.height()) {
    keyBoardH_ = end["height"].asDouble();
    show();
  } else if (!emojBtn_->isSelected() && !moreBtn_->isSelected()) {
    hidden();
  }
}

// Unlike hidden(), this changes neither the frame nor the panels itself; a collapse comes through
// the keyboard notification.
bool BQChatToolBarView::endEditing(bool force) {
  plat::ui::View::endEditing(force);
  textInputView_->resignFirstResponder();
  moreBtn_->setSelected(false);
  emojBtn_->setSelected(false);
  return true;
}

void BQChatToolBarView::hiddenMore() {
  namespace tb = chattoolbar;
  // placeRow() reads this flag to give the emoji toggle the right end of the row, so it is set
  // first.
  moreHidden_ = true;
  moreBtn_->setHidden(true);
  placeRow();
  UIViewMorlin::setWidth(*placeholder_, UIViewMorlin::width(*textInputView_) - 2 * tb::kMargin);
}

void BQChatToolBarView::inToText() {
  if (btn_) btn_->setSelected(false);
  // btnAction() flips the toggle, so it is selected beforehand and the flip lands in the "off"
  // branch, which shows the field and raises the keyboard. Setting btn_ as well keeps the call
  // from being taken as a change of toggle.
  yyBtn_->setSelected(true);
  btn_ = yyBtn_;
  btnAction(kChatToolVoiceTag);
}

// ---- More panel and picker ----

void BQChatToolBarView::choosePicker(plat::ui::ImagePickerSourceType source) {
  namespace ui = plat::ui;
  auto* d = delegate();
  ui::ViewController* screen = d ? d->presentingScreen() : nullptr;
  if (!screen) return;
  // One picker is made on first use and kept for both sources, so its source and media types are
  // set again on each call.
  if (!imagePicker_) {
    imagePicker_ = std::make_shared<ui::ImagePickerController>();
    imagePicker_->setDelegate(
        std::weak_ptr<ui::ImagePickerControllerDelegate>(std::static_pointer_cast<BQChatToolBarView>(shared())));
  }
  imagePicker_->setSourceType(source);
  imagePicker_->setMediaTypes({ui::kMediaTypeImage});
  screen->presentViewController(imagePicker_, true);
}

void BQChatToolBarView::moreViewPhotoAction() {
  hidden();
  choosePicker(plat::ui::ImagePickerSourceType::PhotoLibrary);
}

void BQChatToolBarView::moreViewCameraAction() {
  namespace tb = chattoolbar;
  hidden();
  if (DeviceMgr::sharedInstance().isLiveing()) {
    plat::ui::Toast::tip(LangUtil::langForKey(tb::kBusyCameraKey, tb::kLiveTable));
    return;
  }
  const plat::CameraAuthorization status = plat::CameraAccess::shared().authorizationStatus();
  // Restricted and denied access end in an alert; the other states go on to the picker.
  if (status == plat::CameraAuthorization::Restricted || status == plat::CameraAuthorization::Denied) {
    plat::ui::AlertView::create(std::string(), LangUtil::langForKey(tb::kNoCameraKey, kChatMediaTable), {},
                                LangUtil::langForKey(tb::kOkKey, kChatMediaTable), {})
        ->show();
    return;
  }
  choosePicker(plat::ui::ImagePickerSourceType::Camera);
}

void BQChatToolBarView::moreViewFileAction() {
  endEditing(true);
  std::weak_ptr<BQChatToolBarView> weakSelf = std::static_pointer_cast<BQChatToolBarView>(shared());
  // Lets the keyboard begin to leave before the host is asked to go live. The bar may be gone by
  // then, hence the weak pointer.
  TimeUtil::delayCall(static_cast<float>(chattoolbar::kLiveDelay), [weakSelf] {
    auto self = weakSelf.lock();
    if (!self) return;
    if (auto* d = self->delegate()) d->goLiving();
  });
}

void BQChatToolBarView::imagePickerControllerDidFinishPickingMediaWithInfo(plat::ui::ImagePickerController& picker,
                                                                           const plat::ui::PickedMediaInfo& info) {
  namespace ui = plat::ui;
  if (info.mediaType != ui::kMediaTypeImage || !info.originalImage) return;
  auto keep = shared();
  ui::Image::Ptr image = UIImageFixOrientation::fixOrientation(info.originalImage);
  // A photo just taken is handed over and the picker closed. One from the library goes to a
  // preview pushed inside the picker, and reaches the host when the preview's send block runs.
  if (picker.sourceType() == ui::ImagePickerSourceType::Camera) {
    if (auto* d = delegate()) d->getImage(image, std::string());
    picker.dismissViewControllerAnimated(true);
    return;
  }
  auto preview = std::make_shared<BQSendImageController>();
  preview->setImage(image);
  std::weak_ptr<BQChatToolBarView> weakSelf = std::static_pointer_cast<BQChatToolBarView>(shared());
  std::weak_ptr<const ui::Image> weakImage = image;
  preview->setSendBlock([weakSelf, weakImage] {
    auto self = weakSelf.lock();
    auto picked = weakImage.lock();
    if (!self) return;
    if (auto* d = self->delegate()) d->getImage(picked, std::string());
  });
  picker.pushViewController(preview, true);
}

void BQChatToolBarView::imagePickerControllerDidCancel(plat::ui::ImagePickerController& picker) {
  picker.dismissViewControllerAnimated(true);
}

// ---- Hold-to-talk ----

void BQChatToolBarView::beginRecord() {
  namespace tb = chattoolbar;
  // Stops any voice message being played before the microphone is used.
  plat::NotificationCenter::defaultCenter().postNotificationName(kNotificationStopPlayAudio);
  std::weak_ptr<BQChatToolBarView> weakSelf = std::static_pointer_cast<BQChatToolBarView>(shared());
  // The answer may come after the bar is gone, so the callback holds it weakly. Recording starts
  // in two steps, initRecord() and then startRecord(), each with its own failure message.
  plat::AudioSession::sharedInstance().requestRecordPermission([weakSelf](bool granted) {
    auto self = weakSelf.lock();
    if (!self) return;
    if (!granted) {
      plat::ui::AlertView::create(std::string(), LangUtil::langForKey(tb::kMicAlertKey, tb::kLiveTable), {},
                                  LangUtil::langForKey(tb::kOkKey, kChatMediaTable), {})
          ->show();
      return;
    }
    if (!self->imARView_->initRecord()) {
      plat::ui::Toast::tip(std::string(tb::kInitRecordFailed));
      return;
    }
    if (!self->startRecord()) plat::ui::Toast::tip(std::string(tb::kStartRecordFailed));
  });
}

bool BQChatToolBarView::startRecord() {
  recording_ = true;
  voiceBtn_->setSelected(true);
  imARView_->setIsOut(false);
  imARView_->setHidden(false);
  times_ = 0;
  // A timer left from an earlier recording would count into the new one, so it is stopped before
  // being replaced.
  timer_.invalidate();
  timer_ = plat::Timer(plat::seconds(chattoolbar::kTickSeconds), true, [this] { audioPowerChange(); });
  return imARView_->startRecord();
}

void BQChatToolBarView::audioPowerChange() {
  // Compares the count before the increment: the first tick sees 0, and the 60th sees 59 and stops
  // the recording, which is then sent like one ended by release.
  const int32_t before = times_++;
  if (before >= kChatToolMaxTicks - 1) stopRecord();
}

// Sliding out or back in just changes the overlay; the recording goes on until the release decides
// between sending and discarding.
void BQChatToolBarView::readyOutUp() { imARView_->setIsOut(true); }

void BQChatToolBarView::readyInUp() { imARView_->setIsOut(false); }

void BQChatToolBarView::inUp() { stopRecord(); }

void BQChatToolBarView::stopRecord() {
  if (!recording_) return;
  // Cleared before the recorder is stopped, so a second stop or a discard finds nothing to end and
  // the recording is delivered once.
  recording_ = false;
  voiceBtn_->setSelected(false);
  timer_.invalidate();
  std::weak_ptr<BQChatToolBarView> weakSelf = std::static_pointer_cast<BQChatToolBarView>(shared());
  imARView_->stopRecordWithBlock([weakSelf](const std::string& path, uint64_t seconds) {
    auto self = weakSelf.lock();
    if (!self) return;
    self->filePath_ = path;
    // A file that cannot be read gives empty data, and sendAudio() still decides by the length
    // alone.
    self->audioData_ = plat::FileManager::contentsOfFile(path).value_or(std::string());
    self->duration_ = seconds;
    self->sendAudio();
  });
}

void BQChatToolBarView::sendAudio() {
  // The length is in whole seconds, so 0 means under the minimum: nothing goes to the host and the
  // overlay shows its small form for a second.
  if (duration_ >= 1) {
    voiceBtn_->setSelected(false);
    imARView_->setHidden(true);
    auto keep = shared();
    if (auto* d = delegate()) d->sendAudioData(audioData_, duration_);
    return;
  }
  imARView_->setIsSmall(true);
  // Keeps a new recording from starting while the notice is up; the delayed call enables the
  // button again.
  voiceBtn_->setUserInteractionEnabled(false);
  std::weak_ptr<BQChatToolBarView> weakSelf = std::static_pointer_cast<BQChatToolBarView>(shared());
  TimeUtil::delayCall(static_cast<float>(chattoolbar::kTooShortSeconds), [weakSelf] {
    auto self = weakSelf.lock();
    if (!self) return;
    self->imARView_->setIsSmall(false);
    self->voiceBtn_->setSelected(false);
    self->voiceBtn_->setUserInteractionEnabled(true);
    self->imARView_->setHidden(true);
  });
}

void BQChatToolBarView::outUp() {
  if (!recording_) return;
  recording_ = false;
  timer_.invalidate();
  voiceBtn_->setSelected(false);
  imARView_->setHidden(true);
  // The empty block means that no path or length comes back, so nothing reaches sendAudio().
  imARView_->stopRecordWithBlock({});
}
