#include "app/feed/BQHomeLiveStatusBtn.h"

#include "app/feed/FeedTexts.h"
#include "app/ui/ImageUtil.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace livestatusbtn {
constexpr double kCornerRadius = 3;
constexpr double kBorderWidth = 1;
constexpr double kFontSize = 13;
constexpr double kBackgroundAlpha = 0.5;
constexpr double kPictureRightInset = 7;
constexpr double kTitleX = 8;
constexpr const char* kTint = "#5A5A5A";
constexpr const char* kLiveImage = "live-in";
}  // namespace livestatusbtn

BQHomeLiveStatusBtn::BQHomeLiveStatusBtn() {
  namespace ui = plat::ui;
  using namespace livestatusbtn;
  setBackgroundImage(ImageUtil::createImageWithColor(ui::Color::blackColor().withAlpha(kBackgroundAlpha)),
                     ui::kControlStateNormal);
  setBackgroundImage(ImageUtil::createImageWithColor(ui::Color::grayColor()), ui::kControlStateHighlighted);
  layer().setCornerRadius(kCornerRadius);
  layer().setBorderColor(ui::Color::whiteColor());
  layer().setBorderWidth(kBorderWidth);
  setClipsToBounds(true);
  setTintColor(feedtexts::colour(kTint));
  titleLabel()->setFont(ui::Font::systemFontOfSize(kFontSize));
  setImage(ui::Image::imageNamed(kLiveImage), ui::kControlStateNormal);
}

void BQHomeLiveStatusBtn::setTitle(const std::optional<std::string>& title, unsigned state) {
  plat::ui::Button::setTitle(title, state);
  sizeToFit();
  const plat::ui::Rect fitted = frame();
  setFrame({fitted.origin, {fitted.width() + kExtraWidth, fitted.height() + kExtraHeight}});
}

plat::ui::Rect BQHomeLiveStatusBtn::imageRectForContentRect(const plat::ui::Rect&) const {
  const auto picture = currentImage();
  const plat::ui::Size size = picture ? picture->size() : plat::ui::Size{};
  const plat::ui::Size own = bounds().size;
  return {{own.width - size.width - livestatusbtn::kPictureRightInset, (own.height - size.height) / 2}, size};
}

plat::ui::Rect BQHomeLiveStatusBtn::titleRectForContentRect(const plat::ui::Rect&) const {
  const auto picture = currentImage();
  const double pictureWidth = picture ? picture->size().width : 0;
  const plat::ui::Size own = bounds().size;
  return {{livestatusbtn::kTitleX, 0}, {own.width - pictureWidth, own.height}};
}
