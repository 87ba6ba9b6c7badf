/*
 * Assembles the hidden placeholder and returns its view and label separately, so that the caller
 * can change the text and visibility later.
 */
#include "app/chat/ChatEmptyView.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace chatempty {
constexpr const char* kImage = "HomeHat";
constexpr double kImageSide = 80;
constexpr double kLabelGap = 14;
constexpr double kLabelFont = 14;
constexpr double kLabelHeight = 20;
}  // namespace chatempty

ChatEmptyView makeChatEmptyView(const plat::ui::Rect& frame, double width, const std::string& text) {
  namespace ui = plat::ui;
  using namespace chatempty;
  ChatEmptyView empty;
  empty.view = std::make_shared<ui::View>(frame);
  empty.view->setBackgroundColor(ui::Color::whiteColor());
  // The zero x is provisional, as setCenter() below replaces it and keeps the y. For a `width` of
  // 320 the picture spans 120 to 200 across and 80 to 160 down.
  auto hat = std::make_shared<ui::ImageView>(ui::Rect(0, kImageSide, kImageSide, kImageSide));
  hat->setImage(ui::Image::imageNamed(kImage));
  hat->setCenter(ui::Point{width / 2, hat->center().y});
  empty.view->addSubview(hat);
  // The label's top follows from the picture's bottom, 160 + 14 = 174. Its text centres on the
  // screen's width, not on `width`.
  empty.label = std::make_shared<ui::Label>(
      ui::Rect(0, hat->frame().maxY() + kLabelGap, ui::Screen::mainScreen().bounds().width(), kLabelHeight));
  empty.label->setTextAlignment(ui::TextAlignment::Center);
  empty.label->setFont(ui::Font::systemFontOfSize(kLabelFont));
  empty.label->setTextColor(ui::Color::fromBytes(90, 90, 90));
  empty.label->setText(text);
  empty.view->addSubview(empty.label);
  empty.view->setHidden(true);
  return empty;
}
