// JHTagEditView: a box in which the user types short tags one after
// another: two spaces or a line break commit the typed text as a rounded
// tag, a backspace in the empty field removes the last tag, and a tap on a
// tag removes it. Tags flow left to right in rows with the typing field
// after the last one. Configure, then call begin(). Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace plat::ui {
class Label;
}  // namespace plat::ui

class JHTagEditView;

class JHTagEditViewDelegate {
 public:
  virtual ~JHTagEditViewDelegate() = default;
  virtual void tagsReachLimit(JHTagEditView& view, int64_t count) {
    (void)view;
    (void)count;
  }
};

class JHTagEditView : public plat::ui::View, public plat::ui::TextViewDelegate {
 public:
  explicit JHTagEditView(const plat::ui::Rect& frame);

  // ---- Settings (before begin): margins, spans and row height; the largest
  // characters of a tag (0 or less: no limit) and number of tags (-1: no
  // limit); the tag and box colours and line widths; the text colour. The
  // delegate is held strongly. tagMaxWidth is kept, not used. ----
  double marginLeft() const { return marginLeft_; }
  void setMarginLeft(double v) { marginLeft_ = v; }
  double marginRight() const { return marginRight_; }
  void setMarginRight(double v) { marginRight_ = v; }
  double marginTop() const { return marginTop_; }
  void setMarginTop(double v) { marginTop_ = v; }
  double marginBottom() const { return marginBottom_; }
  void setMarginBottom(double v) { marginBottom_ = v; }
  double tagXSpan() const { return tagXSpan_; }
  void setTagXSpan(double v) { tagXSpan_ = v; }
  double tagYSpan() const { return tagYSpan_; }
  void setTagYSpan(double v) { tagYSpan_ = v; }
  double tagHeight() const { return tagHeight_; }
  void setTagHeight(double v) { tagHeight_ = v; }
  double tagMaxWidth() const { return tagMaxWidth_; }
  void setTagMaxWidth(double v) { tagMaxWidth_ = v; }
  double tagMaxText() const { return tagMaxText_; }
  void setTagMaxText(double v) { tagMaxText_ = v; }
  int64_t maxTags() const { return maxTags_; }
  void setMaxTags(int64_t v) { maxTags_ = v; }
  const plat::ui::Color& tagBackColor() const { return tagBackColor_; }
  void setTagBackColor(plat::ui::Color v) { tagBackColor_ = std::move(v); }
  const plat::ui::Color& tagBorderColor() const { return tagBorderColor_; }
  void setTagBorderColor(plat::ui::Color v) { tagBorderColor_ = std::move(v); }
  double tagBorderLineWidth() const { return tagBorderLineWidth_; }
  void setTagBorderLineWidth(double v) { tagBorderLineWidth_ = v; }
  const plat::ui::Color& backColor() const { return backColor_; }
  void setBackColor(plat::ui::Color v) { backColor_ = std::move(v); }
  const plat::ui::Color& borderColor() const { return borderColor_; }
  void setBorderColor(plat::ui::Color v) { borderColor_ = std::move(v); }
  double borderLineWidth() const { return borderLineWidth_; }
  void setBorderLineWidth(double v) { borderLineWidth_ = v; }
  const std::optional<plat::ui::Color>& textColor() const { return textColor_; }
  void setTextColor(std::optional<plat::ui::Color> v) { textColor_ = std::move(v); }
  const std::shared_ptr<JHTagEditViewDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<JHTagEditViewDelegate> v) { delegate_ = std::move(v); }

  double tagFontSize() const { return tagFontSize_; }
  // Also raises tagHeight to at least the size plus 5.
  void setTagFontSize(double size);

  // Builds the box and places the typing field.
  void begin();
  // Adds a tag whatever the limit; the delegate hears the count.
  void settag(const std::string& text);
  // Adds a tag while fewer than maxTags exist (quietly), else tells the
  // delegate the count.
  void addTag(const std::string& text);
  // The tags' texts in order, empty ones left out.
  std::vector<std::string> getTags() const;
  std::string getstring() const;
  // Lays the tags out again; with the flag the field is emptied first.
  void reRange(bool clearInput);

  const std::vector<std::shared_ptr<plat::ui::Label>>& tagControls() const { return tagControls_; }
  std::shared_ptr<plat::ui::TextView> inputTextControl() const { return inputTextControl_; }
  std::shared_ptr<plat::ui::Label> placeholderLable() const { return placeholderLable_; }

  bool textViewShouldChangeTextInRange(plat::ui::TextView& textView, plat::text::Range range,
                                       const std::string& replacement) override;
  void textViewDidChange(plat::ui::TextView& textView) override;
  void touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  void touchesEnded(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;
  void touchesMoved(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                    const plat::ui::Event& event) override;

 private:
  void setupView();
  void nextInputControl();
  // True when a tag was added.
  bool doReturn();
  void doDeleteBack();
  // Commits the typed text unless it is blank or the tags are full.
  void commitTyped();
  std::shared_ptr<plat::ui::Label> makeTag(const std::string& text, const plat::ui::Rect& frame) const;
  void placeTag(const std::shared_ptr<plat::ui::Label>& tag);
  // The field shrunk or grown to its text (single line).
  void fieldSizeToFit();
  void tellCount();
  std::shared_ptr<plat::ui::Label> tagAt(plat::ui::Point p) const;
  int64_t tagCount() const { return static_cast<int64_t>(tagControls_.size()); }
  double boxWidth() const { return bounds().width(); }
  double boxHeight() const { return bounds().height(); }
  plat::ui::Font inputFont() const;

  double marginLeft_ = 5;
  double marginRight_ = 5;
  double marginTop_ = 5;
  double marginBottom_ = 5;
  double tagXSpan_ = 3;
  double tagYSpan_ = 3;
  double tagHeight_ = 25;
  double tagMaxWidth_ = 300;
  double tagMaxText_ = -1;
  int64_t maxTags_ = -1;
  plat::ui::Color tagBackColor_ = plat::ui::Color::whiteColor();
  plat::ui::Color tagBorderColor_ = plat::ui::Color::rgba(0, 0, 1, 1);
  double tagBorderLineWidth_ = 0.5;
  plat::ui::Color backColor_ = plat::ui::Color::whiteColor();
  plat::ui::Color borderColor_ = plat::ui::Color::rgba(1, 0, 0, 1);
  double borderLineWidth_ = 0.5;
  std::optional<plat::ui::Color> textColor_;
  std::shared_ptr<JHTagEditViewDelegate> delegate_;
  double tagFontSize_ = 20;
  std::vector<std::shared_ptr<plat::ui::Label>> tagControls_;
  std::shared_ptr<plat::ui::Label> lastLabel_;
  std::shared_ptr<plat::ui::TextView> inputTextControl_;
  double lastestTextFieldX_ = 0;
  double lastestTextFieldY_ = 0;
  std::shared_ptr<plat::ui::Label> selLabel_;
  bool canadd_ = false;
  std::shared_ptr<plat::ui::Label> placeholderLable_;
};
