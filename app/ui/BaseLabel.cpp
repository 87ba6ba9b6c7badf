/*
 * Builds a label whose text and font are set before sizeToFit, which measures them and replaces
 * the size given in `bounds`.
 */
#include "app/ui/BaseLabel.h"

#include "platform/ui/Label.h"

std::shared_ptr<plat::ui::Label> makeBaseLabel(const std::string& text, int font, const plat::ui::Rect& bounds) {
  auto label = std::make_shared<plat::ui::Label>();
  label->setTextColor(plat::ui::Color::fromBytes(90, 90, 90));
  label->setFrame(bounds);
  label->setFont(plat::ui::Font::systemFontOfSize(font));
  label->setText(text);
  label->sizeToFit();
  return label;
}
