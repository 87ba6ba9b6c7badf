// tipTextview: a list of words shown as bubbles: each word in the text
// colour with a rounded border of its own colour, the words flowing in
// lines inside a read-only text view. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

class tipTextview : public plat::ui::View, public plat::ui::TextViewDelegate {
 public:
  // The frame with an empty text view filling it; the array of the second
  // form is not kept.
  explicit tipTextview(const plat::ui::Rect& frame);
  tipTextview(const plat::ui::Rect& frame, const std::vector<std::string>& textarray);

  const std::vector<std::string>& textarray() const { return textarray_; }
  void setTextarray(std::vector<std::string> words) { textarray_ = std::move(words); }
  // One border colour per word; none: the text colour for every word.
  const std::optional<std::vector<plat::ui::Color>>& colorarray() const { return colorarray_; }
  void setColorarray(std::optional<std::vector<plat::ui::Color>> colors) { colorarray_ = std::move(colors); }
  const std::optional<plat::ui::Color>& textcolor() const { return textcolor_; }
  void setTextcolor(std::optional<plat::ui::Color> c) { textcolor_ = std::move(c); }
  const plat::ui::Font& font() const { return font_; }
  void setFont(const plat::ui::Font& f) { font_ = f; }
  std::shared_ptr<plat::ui::TextView> thetextView() const { return thetextView_; }

  // A new text view in the old one's place showing the words.
  void reloadtextview();
  // reloadtextview, then the view takes the text's height.
  void textviewsizetofit();
  void settextcolor(const plat::ui::Color& text, const plat::ui::Color& background) {
    (void)text;
    (void)background;
  }
  // The border colour each word gets.
  std::vector<plat::ui::Color> borderColors() const;

 private:
  std::vector<std::string> textarray_;
  std::optional<std::vector<plat::ui::Color>> colorarray_;
  std::optional<plat::ui::Color> textcolor_;
  plat::ui::Font font_ = plat::ui::Font::systemFontOfSize(14);
  std::shared_ptr<plat::ui::TextView> thetextView_;
};
