#include "app/ui/TitleButton.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

TitleButton::TitleButton(const plat::ui::Rect& frame) : plat::ui::Button(frame) {
  setTitleColor(plat::ui::Color::whiteColor(), plat::ui::kControlStateNormal);
  setTitleColor(plat::ui::Color::whiteColor(), plat::ui::kControlStateSelected);
  titleLabel()->setFont(plat::ui::Font::systemFontOfSize(14));
}

void TitleButton::setHighlighted(bool) {
  // Never highlighted: the title keeps its look while pressed.
}
