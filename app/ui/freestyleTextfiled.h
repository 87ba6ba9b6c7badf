// freestyleTextfiled: a multi-line input with a placeholder in a colour of
// the caller's choice and a send key: return hands the text to the
// delegate and empties the input. The caller sets the texts and colours,
// then calls resetView(), which builds the subviews. With a placeholder the
// view also keeps the typed text within kTextLimit UTF-16 units, cut at
// whole composed characters and never while an input method composes.
// Main thread.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace plat::ui {
class TextField;
}  // namespace plat::ui

class textfileddelegate {
 public:
  virtual ~textfileddelegate() = default;
  virtual void sendtext(const std::string& text) = 0;
};

class freestyleTextfiled : public plat::ui::View, public plat::ui::TextViewDelegate {
 public:
  static constexpr size_t kTextLimit = 2000;

  explicit freestyleTextfiled(const plat::ui::Rect& frame = plat::ui::Rect());
  ~freestyleTextfiled() override;

  // Builds the subviews from the settings below; called once.
  void resetView();

  std::shared_ptr<plat::ui::TextView> textfiled() const { return textfiled_; }
  // Null when built without a placeholder text.
  std::shared_ptr<plat::ui::TextField> textplaceholer() const { return textplaceholer_; }
  const std::optional<std::string>& strplaceholder() const { return strplaceholder_; }
  void setStrplaceholder(std::optional<std::string> text) { strplaceholder_ = std::move(text); }
  const plat::ui::Color& thetextcolor() const { return thetextcolor_; }
  void setThetextcolor(const plat::ui::Color& c) { thetextcolor_ = c; }
  const plat::ui::Color& placcolor() const { return placcolor_; }
  void setPlaccolor(const plat::ui::Color& c) { placcolor_ = c; }
  void setDelegate(std::weak_ptr<textfileddelegate> d) { delegate_ = std::move(d); }

  // The text-change handler: placeholder and length limit.
  void textfild();
  // Stops observing text changes.
  void removenotific();

  bool textViewShouldChangeTextInRange(plat::ui::TextView& view, plat::text::Range range,
                                       const std::string& replacement) override;

 private:
  void send();

  std::shared_ptr<plat::ui::TextView> textfiled_;
  std::shared_ptr<plat::ui::TextField> textplaceholer_;
  std::optional<std::string> strplaceholder_;
  plat::ui::Color thetextcolor_ = plat::ui::Color::blackColor();
  plat::ui::Color placcolor_ = plat::ui::Color::fromBytes(199, 199, 205);
  std::weak_ptr<textfileddelegate> delegate_;
  bool observing_ = false;
};
