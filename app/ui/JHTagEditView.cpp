#include "app/ui/JHTagEditView.h"

#include <algorithm>
#include <cmath>

#include "app/core/LangUtil.h"
#include "app/core/ToolObject.h"
#include "platform/Text.h"
#include "platform/TextLimit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Touch.h"

namespace tagedit {
constexpr const char* kCaretColor = "#F2AD2E";
constexpr const char* kHintKey = "PY";
constexpr const char* kHintTable = "kesra";
constexpr const char* kReturn = "\n";
constexpr const char* kSpace = " ";
constexpr double kHintWidth = 260;
constexpr double kHintHeight = 30;
constexpr double kHintRightInset = 6;
constexpr double kHintFontSize = 10;
// Room kept free beside the field on a row, and before a row is full.
constexpr double kFieldSlack = 6;
constexpr double kCommitSlack = 4;
constexpr double kRowEndSlack = 10;
}  // namespace tagedit

JHTagEditView::JHTagEditView(const plat::ui::Rect& frame) : View(frame) {}

void JHTagEditView::setTagFontSize(double size) {
  tagFontSize_ = size;
  tagHeight_ = std::max(tagHeight_, size + 5);
}

plat::ui::Font JHTagEditView::inputFont() const { return plat::ui::Font::systemFontOfSize(tagFontSize_); }

void JHTagEditView::begin() {
  setupView();
  if (tagControls_.empty()) lastestTextFieldY_ = marginTop_;
  nextInputControl();
}

void JHTagEditView::setupView() {
  namespace te = tagedit;
  placeholderLable_ = plat::ui::make<plat::ui::Label>(plat::ui::Rect(
      boxWidth() - te::kHintRightInset - te::kHintWidth, boxHeight() - te::kHintHeight, te::kHintWidth, te::kHintHeight));
  placeholderLable_->setTextAlignment(plat::ui::TextAlignment::Right);
  placeholderLable_->setFont(plat::ui::Font::systemFontOfSize(te::kHintFontSize));
  if (textColor_) placeholderLable_->setTextColor(*textColor_);
  placeholderLable_->setText(LangUtil::langForKey(te::kHintKey, te::kHintTable));
  addSubview(placeholderLable_);
  auto box = plat::ui::make<plat::ui::Label>(bounds());
  box->setBackgroundColor(backColor_);
  box->layer().setBorderColor(borderColor_);
  box->layer().setBorderWidth(borderLineWidth_);
  addSubview(box);
}

void JHTagEditView::fieldSizeToFit() {
  if (!inputTextControl_) return;
  plat::ui::Rect f = inputTextControl_->frame();
  f.size.width = std::ceil(inputFont().widthOfText(inputTextControl_->text())) +
                 2 * inputTextControl_->lineFragmentPadding();
  f.size.height = std::ceil(inputFont().lineHeight());
  inputTextControl_->setFrame(f);
}

void JHTagEditView::nextInputControl() {
  namespace te = tagedit;
  double x = lastLabel_ ? lastestTextFieldX_ + lastLabel_->frame().width() + tagXSpan_ : marginLeft_;
  double y = lastestTextFieldY_;
  if (x + te::kRowEndSlack > boxWidth() - marginRight_) {
    x = marginLeft_;
    y = y + tagHeight_ + tagYSpan_;
  }
  if (y + tagHeight_ > boxHeight() - marginBottom_) return;
  if (!inputTextControl_) {
    inputTextControl_ = plat::ui::make<plat::ui::TextView>(plat::ui::Rect());
    inputTextControl_->setTextContainerInset({});
    inputTextControl_->setFont(inputFont());
    if (textColor_) inputTextControl_->setTextColor(*textColor_);
    if (auto caret = ToolObject::colorWithHexString(te::kCaretColor)) inputTextControl_->setTintColor(*caret);
    inputTextControl_->setBackgroundColor(plat::ui::Color::clearColor());
    inputTextControl_->setReturnKeyType(plat::ui::ReturnKeyType::Done);
    inputTextControl_->setDelegate(std::static_pointer_cast<plat::ui::TextViewDelegate>(
        std::static_pointer_cast<JHTagEditView>(shared())));
    addSubview(inputTextControl_);
  }
  inputTextControl_->setFrame(plat::ui::Rect(x, y, tagFontSize_ + 5, tagHeight_));
  inputTextControl_->setText("");
  lastestTextFieldX_ = x;
  lastestTextFieldY_ = y;
}

void JHTagEditView::tellCount() {
  auto keep = delegate_;
  if (keep) keep->tagsReachLimit(*this, tagCount());
}

void JHTagEditView::commitTyped() {
  if (!inputTextControl_) return;
  const std::string bare = plat::text::replaceOccurrences(inputTextControl_->text(), tagedit::kSpace, "");
  if (bare.empty() || tagCount() == maxTags_) return;
  fieldSizeToFit();
  doReturn();
}

bool JHTagEditView::textViewShouldChangeTextInRange(plat::ui::TextView& field, plat::text::Range range,
                                                    const std::string& replacement) {
  namespace te = tagedit;
  (void)range;
  auto keep = shared();
  if (replacement == te::kReturn) {
    canadd_ = false;
    commitTyped();
    return false;
  }
  if (replacement.empty()) {
    canadd_ = false;
    if (field.text().empty()) {
      doDeleteBack();
      return false;
    }
  } else if (replacement == te::kSpace) {
    if (canadd_) {
      commitTyped();
      return false;
    }
    canadd_ = true;
  } else {
    canadd_ = false;
    if (tagCount() == maxTags_) return false;
  }
  fieldSizeToFit();
  if (!replacement.empty()) {
    const double room = boxWidth() - marginLeft_ - marginRight_ - te::kFieldSlack;
    if (field.frame().width() + tagFontSize_ + 2 > room) return false;
    if (tagMaxText_ > 0 && static_cast<double>(plat::text::utf16Length(field.text())) >= tagMaxText_) return false;
  }
  plat::ui::Rect f = field.frame();
  f.size.width += 5 * tagFontSize_;
  field.setFrame(f);
  return true;
}

void JHTagEditView::textViewDidChange(plat::ui::TextView& field) {
  namespace te = tagedit;
  if (placeholderLable_) placeholderLable_->setHidden(!(tagControls_.empty() && field.text().empty()));
  if (tagMaxText_ > 0 && static_cast<double>(plat::text::utf16Length(field.text())) > tagMaxText_) {
    field.setText(plat::text::cutToComposedLength(field.text(), static_cast<size_t>(tagMaxText_)));
  }
  plat::ui::Rect f = field.frame();
  f.size.width += 10 * tagFontSize_;
  field.setFrame(f);
  fieldSizeToFit();
  const double room = boxWidth() - marginLeft_ - marginRight_ - te::kFieldSlack;
  while (field.frame().width() > room && !field.text().empty()) {
    const std::string& text = field.text();
    const std::u16string units = plat::text::toUtf16(text);
    const plat::text::Range last = plat::text::rangeOfComposedCharacterSequenceAtIndex(
        std::u16string_view(units), units.size() - 1);
    field.setText(plat::text::substringToIndex(text, last.location));
    fieldSizeToFit();
  }
  if (field.frame().maxX() > boxWidth() - marginRight_ && field.frame().y() + tagHeight_ + marginBottom_ < boxHeight()) {
    const double y = field.frame().y() + tagHeight_ + tagYSpan_;
    plat::ui::Rect moved = field.frame();
    moved.origin = {marginLeft_, y};
    field.setFrame(moved);
    lastestTextFieldX_ = marginLeft_;
    lastestTextFieldY_ = y;
  }
}

std::shared_ptr<plat::ui::Label> JHTagEditView::makeTag(const std::string& text, const plat::ui::Rect& frame) const {
  auto tag = plat::ui::make<plat::ui::Label>(frame);
  tag->setText(text);
  tag->setFont(inputFont());
  tag->setTextAlignment(plat::ui::TextAlignment::Center);
  if (textColor_) tag->setTextColor(*textColor_);
  tag->setBackgroundColor(tagBackColor_);
  tag->layer().setCornerRadius(frame.height() / 2);
  tag->layer().setMasksToBounds(true);
  tag->layer().setBorderColor(tagBorderColor_);
  tag->layer().setBorderWidth(tagBorderLineWidth_);
  return tag;
}

void JHTagEditView::placeTag(const std::shared_ptr<plat::ui::Label>& tag) {
  addSubview(tag);
  tagControls_.push_back(tag);
  lastLabel_ = tag;
  reRange(true);
  tellCount();
}

bool JHTagEditView::doReturn() {
  namespace te = tagedit;
  if (!inputTextControl_ || inputTextControl_->text().empty()) return false;
  if (maxTags_ > 0 && tagCount() >= maxTags_) {
    tellCount();
    return false;
  }
  plat::ui::Rect field = inputTextControl_->frame();
  if (field.width() + lastestTextFieldX_ > boxWidth() - marginLeft_ - marginRight_ - te::kCommitSlack) {
    const double y = lastestTextFieldY_ + tagHeight_ + tagYSpan_;
    if (y + tagHeight_ + tagYSpan_ > boxHeight() - marginBottom_) return false;
    field.origin = {marginLeft_, y};
    inputTextControl_->setFrame(field);
  }
  placeTag(makeTag(inputTextControl_->text(), plat::ui::Rect(field.origin, {field.width(), tagFontSize_ + 2})));
  return true;
}

void JHTagEditView::settag(const std::string& text) {
  if (!inputTextControl_) return;
  const double width = inputFont().widthOfText(text) + 10;
  placeTag(makeTag(text, plat::ui::Rect(inputTextControl_->frame().origin, {width, tagFontSize_ + 2})));
}

void JHTagEditView::addTag(const std::string& text) {
  if (maxTags_ >= 0 && tagCount() >= maxTags_) {
    tellCount();
    return;
  }
  const plat::ui::Point origin = inputTextControl_ ? inputTextControl_->frame().origin : plat::ui::Point{marginLeft_, marginTop_};
  auto tag = makeTag(text, plat::ui::Rect(origin, {0, tagFontSize_ + 2}));
  tag->sizeToFit();
  plat::ui::Rect f = tag->frame();
  f.size = {f.width() + 10, tagFontSize_ + 2};
  tag->setFrame(f);
  tag->layer().setCornerRadius(f.height() / 2);
  addSubview(tag);
  tagControls_.push_back(tag);
  lastLabel_ = tag;
  reRange(true);
}

std::vector<std::string> JHTagEditView::getTags() const {
  std::vector<std::string> out;
  for (const auto& tag : tagControls_) {
    if (!tag->text().empty()) out.push_back(tag->text());
  }
  return out;
}

std::string JHTagEditView::getstring() const { return inputTextControl_ ? inputTextControl_->text() : std::string(); }

void JHTagEditView::reRange(bool clearInput) {
  namespace te = tagedit;
  double x = marginLeft_;
  double y = marginTop_;
  lastLabel_.reset();
  if (clearInput && inputTextControl_) {
    inputTextControl_->setFrame(plat::ui::Rect(inputTextControl_->frame().origin, {tagFontSize_ + 5, tagHeight_}));
    inputTextControl_->setText("");
    fieldSizeToFit();
  }
  const double rowEnd = boxWidth() - marginRight_;
  for (const auto& tag : tagControls_) {
    plat::ui::Rect f = tag->frame();
    if (x + f.width() >= rowEnd) {
      x = marginLeft_;
      y += tagHeight_ + tagYSpan_;
    }
    f.origin = {x, y};
    tag->setFrame(f);
    x = f.maxX() + tagXSpan_;
    if (x + te::kRowEndSlack >= rowEnd) {
      x = marginLeft_;
      y += tagHeight_ + tagYSpan_;
    }
    lastLabel_ = tag;
  }
  if (!inputTextControl_) return;
  plat::ui::Rect field = inputTextControl_->frame();
  if (x + field.width() <= rowEnd) {
    field.origin = {x, y};
  } else {
    field.origin = {marginLeft_, y + tagHeight_ + tagYSpan_};
  }
  inputTextControl_->setFrame(field);
  lastestTextFieldX_ = field.x();
  lastestTextFieldY_ = field.y();
  inputTextControl_->becomeFirstResponder();
}

void JHTagEditView::doDeleteBack() {
  if (!tagControls_.empty() && inputTextControl_) {
    auto last = tagControls_.back();
    plat::ui::Rect field = inputTextControl_->frame();
    field.origin = last->frame().origin;
    inputTextControl_->setFrame(field);
    lastestTextFieldX_ = field.x();
    lastestTextFieldY_ = field.y();
    last->removeFromSuperview();
    tagControls_.pop_back();
    lastLabel_ = tagControls_.empty() ? nullptr : tagControls_.back();
  }
  tellCount();
}

std::shared_ptr<plat::ui::Label> JHTagEditView::tagAt(plat::ui::Point p) const {
  for (const auto& tag : tagControls_) {
    if (tag->frame().contains(p)) return tag;
  }
  return nullptr;
}

void JHTagEditView::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                 const plat::ui::Event& event) {
  (void)event;
  if (touches.empty()) return;
  selLabel_ = tagAt(touches.front()->locationInView(this));
  if (inputTextControl_) inputTextControl_->becomeFirstResponder();
}

void JHTagEditView::touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                 const plat::ui::Event& event) {
  (void)touches;
  (void)event;
}

void JHTagEditView::touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                 const plat::ui::Event& event) {
  (void)event;
  if (touches.empty() || !selLabel_) return;
  auto tapped = tagAt(touches.front()->locationInView(this));
  auto chosen = std::move(selLabel_);
  if (tapped != chosen) return;
  tagControls_.erase(std::remove(tagControls_.begin(), tagControls_.end(), chosen), tagControls_.end());
  chosen->removeFromSuperview();
  reRange(false);
}
