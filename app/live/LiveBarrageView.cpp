/*
 * Builds a barrage pill, measures it and sends it across the given view. The order matters: the
 * name label fixes where the text begins, the text fixes the pill's width, and the width fixes how
 * far the layer must travel. The view's frame stays parked at the right edge while the translation
 * moves the picture, and the animation's completion takes the view away. Height and colour draws
 * share one random generator.
 */
#include "app/live/LiveBarrageView.h"

#include <cmath>
#include <cstdint>
#include <random>

#include "app/account/UserMgr.h"
#include "app/account/UserModel.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"

namespace {
namespace livebarrage {
constexpr double kStartY = 100;
constexpr double kStartWidth = 400;
constexpr double kBackgroundAlpha = 0.4;
constexpr double kLowest = 50;

std::mt19937& engine() {
  static std::mt19937 random(std::random_device{}());
  return random;
}

// The engine yields 32-bit values even where its result type is wider, so the cast loses nothing.
uint32_t random32() { return static_cast<uint32_t>(engine()()); }

// The huge bounds keep ordinary text from wrapping, so the result is its natural one-line width.
double measuredWidth(const std::string& text, const plat::ui::Font& font) {
  return plat::ui::measureText(text, font, plat::ui::Size{1e6, 1e6}).width;
}
}  // namespace livebarrage
}  // namespace

void LiveBarrageView::showInView(plat::ui::View& inView, const std::string& fromUid, const std::string& str,
                                 double fontSize) {
  namespace ui = plat::ui;
  namespace lb = livebarrage;
  constexpr double h = kHeight;
  // This frame is provisional; the real width is known once both labels are measured.
  auto barrage = std::make_shared<LiveBarrageView>(ui::Rect(0, lb::kStartY, lb::kStartWidth, h));
  const std::shared_ptr<UserModel> user = UserMgr::sharedInstance().getUserInfoById(fromUid);
  // A sender missing from the cache gives an empty name, and the comment still flies.
  const std::string nickname = user ? user->nickname : std::string();

  barrage->background_ = std::make_shared<ui::View>(barrage->bounds());
  barrage->background_->setBackgroundColor(ui::Color::blackColor().withAlpha(lb::kBackgroundAlpha));
  barrage->background_->layer().setCornerRadius(h / 2);
  barrage->background_->setClipsToBounds(true);
  barrage->addSubview(barrage->background_);

  const ui::Font nameFont = ui::Font::systemFontOfSize(fontSize - 1);
  barrage->nameLabel_ = std::make_shared<ui::Label>(ui::Rect(h / 2, 0, lb::measuredWidth(nickname, nameFont), h));
  barrage->nameLabel_->setText(nickname);
  barrage->nameLabel_->setTextColor(ui::Color::rgba(242 / 255.0, 173 / 255.0, 46 / 255.0));
  barrage->nameLabel_->setFont(nameFont);
  barrage->addSubview(barrage->nameLabel_);

  const ui::Font textFont = ui::Font::systemFontOfSize(fontSize);
  const double textX = barrage->nameLabel_->frame().maxX() + kTextGap;
  barrage->textLabel_ = std::make_shared<ui::Label>(ui::Rect(textX, 0, lb::measuredWidth(str, textFont), h));
  barrage->textLabel_->setText(str);
  barrage->textLabel_->setTextColor(ui::Color::whiteColor());
  barrage->textLabel_->setFont(textFont);
  barrage->addSubview(barrage->textLabel_);

  // Two independent draws: most barrages fly near the middle of the band.
  const double y = static_cast<double>(lb::random32() % 100) + static_cast<double>(lb::random32() % 100) + lb::kLowest;
  const double screenWidth = ui::Screen::mainScreen().bounds().width();
  // Half the height pads both ends. With a name 40 wide and text 100 wide, the text starts at 12 +
  // 40 + 3 = 55, ends at 155, and the pill is 167 wide.
  const double width = barrage->textLabel_->frame().maxX() + h / 2;
  barrage->setFrame(ui::Rect(screenWidth, y, width, h));
  barrage->background_->setFrame(barrage->bounds());
  inView.addSubview(barrage);

  // From x = screen width to x = -(whole width): the layer's translation
  // carries the frame across, so the flight can be cut and pictured.
  auto flight = ui::BasicAnimation::animationWithKeyPath(ui::kKeyPathTranslationX);
  flight->fromValue = 0;
  // On a 375-point screen a 167-point pill travels -542, from x = 375 to x = -167.
  flight->toValue = -(screenWidth + std::trunc(width));
  flight->duration = kFlightSeconds;
  flight->timing = ui::TimingFunction::Linear;
  // Weak, because the barrage's own layer is given this animation and a strong capture could keep
  // the view alive through itself.
  std::weak_ptr<ui::View> weak = barrage;
  flight->completion = [weak](bool) {
    if (auto self = weak.lock()) self->removeFromSuperview();
  };
  barrage->layer().addAnimation(flight, kFlightKey);
}

plat::ui::Color LiveBarrageView::getColor() {
  namespace ui = plat::ui;
  switch (livebarrage::random32() % 5) {
    case 0:
      return ui::Color::orangeColor();
    case 1:
      return ui::Color::whiteColor();
    case 2:
      return ui::Color::blueColor();
    case 3:
      return ui::Color::redColor();
    default:
      return ui::Color::purpleColor();
  }
}
