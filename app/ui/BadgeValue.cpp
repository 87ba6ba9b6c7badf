/*
 * Shows a count as a title over a picture and takes on that picture's size. The title and the
 * picture are chosen separately: 9 gets the small dot, 10 the wide one, and 100 the wide one with
 * "99+". A new badge shows the small dot, with no title set until its first value.
 */
#include "app/ui/BadgeValue.h"

#include "platform/Text.h"
#include "platform/ui/Label.h"

namespace {
constexpr const char* kSmallDot = "red-dot2";
constexpr const char* kWideDot = "red-dot3";
constexpr const char* kManyText = "99+";
constexpr int32_t kMaxShown = 99;
constexpr int32_t kMaxSmall = 9;
}  // namespace

BadgeValue::BadgeValue() : plat::ui::Button(plat::ui::Rect(), plat::ui::ButtonType::Custom) {}

std::shared_ptr<BadgeValue> BadgeValue::badgeValueWithCenter(plat::ui::Point center) {
  auto badge = std::make_shared<BadgeValue>();
  badge->showPicture(kSmallDot);
  badge->setUserInteractionEnabled(false);
  badge->titleLabel()->setFont(plat::ui::Font::systemFontOfSize(13));
  badge->setHidden(false);
  badge->setCenter(center);
  return badge;
}

void BadgeValue::showPicture(const char* name) {
  plat::ui::Image::Ptr picture = plat::ui::Image::imageNamed(name);
  setBackgroundImage(picture, plat::ui::kControlStateNormal);
  // A new size set through the frame keeps the origin, so the centre is saved first and put back;
  // otherwise growing from 18 to 26 wide would move it 4 to the right.
  const plat::ui::Point centre = center();
  plat::ui::Rect frame = this->frame();
  frame.size = picture ? picture->size() : plat::ui::Size{0, 0};
  setFrame(frame);
  setCenter(centre);
}

void BadgeValue::setValue(int32_t value) {
  // Counts below 1 only hide the badge; value() goes on answering the last positive count, or 0 if
  // there was none.
  if (value < 1) {
    setHidden(true);
    return;
  }
  setHidden(false);
  value_ = value;
  setTitle(value > kMaxShown ? std::string(kManyText) : plat::text::format("%d", value), plat::ui::kControlStateNormal);
  showPicture(value <= kMaxSmall ? kSmallDot : kWideDot);
}
