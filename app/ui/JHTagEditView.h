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

  // ---- Settings (before begin) ----
  double marginLeft = 5, marginRight = 5, marginTop = 5, marginBottom = 5;
  double tagXSpan = 3;
  double tagYSpan = 3;
  double tagHeight = 25;
  // Kept; the layout does not use it.
  double tagMaxWidth = 300;
  // Largest number of characters of one tag; 0 or less: no limit.
  double tagMaxText = -1;
  // Largest number of tags; -1: no limit.
  int64_t maxTags = -1;
  plat::ui::Color tagBackColor = plat::ui::Color::whiteColor();
  plat::ui::Color tagBorderColor = plat::ui::Color::rgba(0, 0, 1, 1);
  double tagBorderLineWidth = 0.5;
  plat::ui::Color backColor = plat::ui::Color::whiteColor();
  plat::ui::Color borderColor = plat::ui::Color::rgba(1, 0, 0, 1);
  double borderLineWidth = 0.5;
  std::optional<plat::ui::Color> textColor;
  std::shared_ptr<JHTagEditViewDelegate> delegate;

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
