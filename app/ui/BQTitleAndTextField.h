// BQTitleAndTextField: a white row with a title on the left and a one-line
// field beside it that holds at most `maxLength` UTF-16 units (30 unless
// set): typing and pastes past it are refused, a committed composition is
// cut to it, and return ends editing. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace plat::ui {
class Label;
}  // namespace plat::ui

class BQTitleAndTextField : public plat::ui::View, public plat::ui::TextFieldDelegate {
 public:
  static constexpr int32_t kDefaultMaxLength = 30;

  // The row with its title and the field's placeholder; the row is the
  // field's delegate and hears its text changes while it lives.
  static std::shared_ptr<BQTitleAndTextField> create(const plat::ui::Rect& frame, const std::string& title,
                                                     const std::string& placeholder);
  explicit BQTitleAndTextField(const plat::ui::Rect& frame);
  ~BQTitleAndTextField() override;

  std::shared_ptr<plat::ui::Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<plat::ui::TextField> textField() const { return textField_; }
  int32_t maxLength() const { return maxLength_; }
  void setMaxLength(int32_t n) { maxLength_ = n; }

  bool textFieldShouldChangeCharactersInRange(plat::ui::TextField& field, plat::text::Range range,
                                              const std::string& replacement) override;
  bool textFieldShouldReturn(plat::ui::TextField& field) override;
  // After each change, unless an input method is composing.
  void textDidChange();

 private:
  std::shared_ptr<plat::ui::Label> titleLabel_;
  std::shared_ptr<plat::ui::TextField> textField_;
  int32_t maxLength_ = kDefaultMaxLength;
};
