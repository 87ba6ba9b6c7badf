/*
 * Builds a dialog card from optional parts, then animates a still picture of it in place of the
 * live views. create() makes the object first and calls build() second, because the button
 * handlers need shared(), which requires a shared_ptr that already owns the view. build() lays the
 * card out from top to bottom and takes the picture last. show() and close() swap the visibility
 * of bgView_ and imageView_, so the live buttons appear once the pop has finished; clicked()
 * starts the closing first and reports afterwards.
 */
#include "app/ui/BQCustomAlertView.h"

#include "app/ui/ImageUtil.h"
#include "app/ui/UIImageUtils.h"
#include "app/ui/UIViewMorlin.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

using plat::ui::Color;
using plat::ui::Rect;

const char* const kCustomAlertSuccessImage = "success";
const char* const kCustomAlertFailImage = "fail";

namespace {
constexpr double kAlertAnimationSeconds = 0.2;
constexpr double kAlertDimAlpha = 0.5;
constexpr double kPadMargin = 247;
constexpr double kPhoneMargin = 25;
// Stands in until build() knows the height of the message and sets the real one.
constexpr double kProvisionalHeight = 200;
constexpr double kCardCornerRadius = 5;
constexpr double kStripHeight = 4;
constexpr double kIconSize = 52;
constexpr double kMessageFontSize = 16;
constexpr double kMessageInset = 10;
constexpr double kMessageTopSpace = 30;
constexpr double kButtonSpace = 30;
constexpr double kButtonHeight = 40;
constexpr double kButtonInset = 17;
constexpr double kButtonCornerRadius = 3;
constexpr double kButtonFontSize = 15;
// Fractions of the card's size. A card 300 wide starts at 240, swells to 330 with 5% added on each
// side, and settles at 300; closing takes 10% off each side, down to 240.
constexpr double kPopStart = 0.8;
constexpr double kPopGrowth = 0.05;
constexpr double kShrinkInset = 0.1;

Color accent() { return Color::fromBytes(242, 173, 46); }
Color accentPressed() { return Color::fromBytes(218, 155, 38); }
Color messageColor() { return Color::fromBytes(91, 86, 86); }
Color cancelPressed() { return Color::fromBytes(205, 205, 205); }

Rect centredOn(plat::ui::Point c, plat::ui::Size s) {
  return Rect(c.x - s.width / 2, c.y - s.height / 2, s.width, s.height);
}
}  // namespace

BQCustomAlertView::BQCustomAlertView() : View(plat::ui::Screen::mainScreen().bounds()) {}

std::shared_ptr<BQCustomAlertView> BQCustomAlertView::create(
    const std::string& title, const std::string& message,
    std::weak_ptr<BQCustomAlertViewDelegate> delegate,
    const std::optional<std::string>& doneButtonTitle,
    const std::optional<std::string>& cancelButtonTitle, int64_t type) {
  (void)title;
  auto alert = plat::ui::make<BQCustomAlertView>();
  alert->delegate_ = std::move(delegate);
  alert->build(message, doneButtonTitle, cancelButtonTitle, type);
  return alert;
}

// The tag decides both the colours and the index that clicked() reports. The caller adds the
// button to the card.
std::shared_ptr<plat::ui::Button> BQCustomAlertView::makeButton(const std::string& title,
                                                                int64_t tag, double y,
                                                                double width) {
  auto button = plat::ui::make<plat::ui::Button>(Rect(kButtonInset, y, width, kButtonHeight));
  const bool done = tag == kCustomAlertDoneIndex;
  const plat::ui::Size size{width, kButtonHeight};
  button->setTitle(title, plat::ui::kControlStateNormal);
  button->setTitleColor(done ? Color::whiteColor() : messageColor(), plat::ui::kControlStateNormal);
  button->titleLabel()->setFont(plat::ui::Font::systemFontOfSize(kButtonFontSize));
  // The colours are given as images so that the pressed state can have its own; clipping then cuts
  // their square corners to the rounded layer.
  button->setBackgroundImage(UIImageUtils::imageWithColor(done ? accent() : Color::whiteColor(), size),
                             plat::ui::kControlStateNormal);
  button->setBackgroundImage(
      UIImageUtils::imageWithColor(done ? accentPressed() : cancelPressed(), size),
      plat::ui::kControlStateHighlighted);
  button->layer().setCornerRadius(kButtonCornerRadius);
  button->setClipsToBounds(true);
  button->setTag(tag);
  // The alert holds the button through its view tree, so a strong capture would be a cycle that
  // keeps both alive after removal.
  std::weak_ptr<BQCustomAlertView> self =
      std::static_pointer_cast<BQCustomAlertView>(shared());
  button->addTarget(
      this,
      [self](plat::ui::Control& sender) {
        if (auto alert = self.lock()) alert->clicked(static_cast<plat::ui::Button&>(sender));
      },
      plat::ui::kControlEventTouchUpInside);
  return button;
}

void BQCustomAlertView::build(const std::string& message, const std::optional<std::string>& done,
                              const std::optional<std::string>& cancel, int64_t type) {
  const Rect screen = plat::ui::Screen::mainScreen().bounds();
  setBackgroundColor(Color::blackColor().withAlpha(kAlertDimAlpha));
  const bool pad =
      plat::ui::Screen::mainScreen().userInterfaceIdiom() == plat::ui::UserInterfaceIdiom::Pad;
  const double margin = pad ? kPadMargin : kPhoneMargin;
  const double cardWidth = screen.size.width - 2 * margin;

  // The card clips to its rounded corners, but this wrapper does not. The icon sits half above the
  // card, so it has to be a child of the wrapper.
  bgView_ = plat::ui::make<plat::ui::View>(Rect(margin, 0, cardWidth, kProvisionalHeight));
  addSubview(bgView_);
  auto card = plat::ui::make<plat::ui::View>(Rect(0, 0, cardWidth, kProvisionalHeight));
  card->setBackgroundColor(Color::whiteColor());
  card->layer().setCornerRadius(kCardCornerRadius);
  card->setClipsToBounds(true);
  bgView_->addSubview(card);
  auto strip = plat::ui::make<plat::ui::View>(Rect(0, 0, cardWidth, kStripHeight));
  strip->setBackgroundColor(accent());
  card->addSubview(strip);

  const double iconSize = type != 0 ? kIconSize : 0;
  // Given the full text width and a tall frame; sizeToFit() below fits it to the message, so its
  // position can be set only after that.
  auto label = plat::ui::make<plat::ui::Label>(
      Rect(kMessageInset, 0, cardWidth - 2 * kMessageInset, screen.size.height));
  label->setFont(plat::ui::Font::systemFontOfSize(kMessageFontSize));
  label->setNumberOfLines(0);
  label->setText(message);
  label->setTextAlignment(plat::ui::TextAlignment::Center);
  label->setTextColor(messageColor());
  card->addSubview(label);
  label->sizeToFit();
  // With an icon the text starts at 26 + 30 = 56 inside the card, which leaves 30 below the icon's
  // lower half; without one it starts at 30.
  UIViewMorlin::setTop(*label, iconSize / 2 + kMessageTopSpace);
  UIViewMorlin::setCenterX(*label, cardWidth / 2);

  // y is the next free top inside the card and ends up as the card's height. With no icon and a
  // label 20 high it is 80 for the first button, 137 for the second and 194 for the card. A
  // missing button leaves no gap; with neither, the card is 80 high.
  double y = UIViewMorlin::bottom(*label) + kButtonSpace;
  const double buttonWidth = cardWidth - 2 * kButtonInset;
  if (done) {
    auto button = makeButton(*done, kCustomAlertDoneIndex, y, buttonWidth);
    card->addSubview(button);
    y = UIViewMorlin::bottom(*button) + kButtonInset;
  }
  if (cancel) {
    auto button = makeButton(*cancel, kCustomAlertCancelIndex, y, buttonWidth);
    card->addSubview(button);
    y = UIViewMorlin::bottom(*button) + kButtonInset;
  }
  // The card moves down by half an icon, which puts the icon's top at the wrapper's top edge. The
  // wrapper can be centred only once its height is final.
  UIViewMorlin::setTop(*card, iconSize / 2);
  UIViewMorlin::setHeight(*card, y);
  UIViewMorlin::setHeight(*bgView_, UIViewMorlin::bottom(*card));
  UIViewMorlin::setCenterY(*bgView_, bounds().size.height / 2);

  if (type != 0) {
    auto icon = plat::ui::make<plat::ui::ImageView>(plat::ui::Image::imageNamed(
        type == 1 ? kCustomAlertSuccessImage : kCustomAlertFailImage));
    icon->setFrame(Rect(0, 0, iconSize, iconSize));
    // Card and icon share the wrapper's coordinates, so the card's top edge serves as the icon's
    // centre line.
    icon->setCenter({card->center().x, UIViewMorlin::top(*card)});
    bgView_->addSubview(icon);
  }

  // Must follow the whole layout and the icon: the picture is not taken again, so later changes to
  // bgView_ would not show during the animations.
  imageView_ = plat::ui::make<plat::ui::ImageView>(ImageUtil::createImageFromView(*bgView_));
  imageView_->setFrame(bgView_->frame());
  addSubview(imageView_);
  imageView_->setHidden(true);
}

void BQCustomAlertView::show() {
  plat::ui::Window* key = plat::ui::Application::sharedApplication().keyWindow();
  // Without a key window the alert is not shown, and no callback tells the caller.
  if (!key) return;
  key->addSubview(shared());
  const Rect card = bgView_->frame();
  const plat::ui::Point middle{bounds().size.width / 2, bounds().size.height / 2};
  bgView_->setHidden(true);
  imageView_->setHidden(false);
  imageView_->setFrame(
      centredOn(middle, {card.size.width * kPopStart, card.size.height * kPopStart}));
  // The completion blocks own the alert and copy the card's frame and the middle, since they may
  // run after this call has returned.
  auto self = std::static_pointer_cast<BQCustomAlertView>(shared());
  View::animateWithDuration(
      kAlertAnimationSeconds,
      [&] {
        imageView_->setFrame(Rect(card.origin.x - card.size.width * kPopGrowth,
                                  card.origin.y - card.size.height * kPopGrowth,
                                  card.size.width * (1 + 2 * kPopGrowth),
                                  card.size.height * (1 + 2 * kPopGrowth)));
      },
      [self, card, middle](bool) {
        View::animateWithDuration(
            kAlertAnimationSeconds, [&] { self->imageView_->setFrame(centredOn(middle, card.size)); },
            [self](bool) {
              // bgView_ stayed at its resting frame all along, and the picture has just reached
              // the same size and centre, so the swap shows no jump.
              self->bgView_->setHidden(false);
              self->imageView_->setHidden(true);
            });
      });
}

void BQCustomAlertView::close(bool animated) {
  bgView_->setHidden(true);
  imageView_->setHidden(false);
  // The target comes from bgView_, whose frame the animations leave alone, and not from the
  // picture, which may be in the middle of the pop. A card of 300 by 200 shrinks to 240 by 160,
  // moved in by 30 and 20.
  const Rect card = bgView_->frame();
  const Rect shrunk(card.origin.x + card.size.width * kShrinkInset,
                    card.origin.y + card.size.height * kShrinkInset,
                    card.size.width * (1 - 2 * kShrinkInset),
                    card.size.height * (1 - 2 * kShrinkInset));
  if (!animated) {
    imageView_->setFrame(shrunk);
    removeFromSuperview();
    return;
  }
  // The completion owns the alert, so it stays alive through the shrink even if everyone else lets
  // go.
  auto self = shared();
  View::animateWithDuration(
      kAlertAnimationSeconds, [&] { imageView_->setFrame(shrunk); },
      [self](bool) { self->removeFromSuperview(); });
}

void BQCustomAlertView::clicked(plat::ui::Button& button) {
  const int64_t index = button.tag();
  // The alert may leave the tree on the way; keep it for the callbacks.
  auto self = std::static_pointer_cast<BQCustomAlertView>(shared());
  // This only starts the shrink, so the callbacks do not wait for the alert to leave. A delegate
  // that is gone is skipped, and the block still runs.
  close();
  if (auto delegate = delegate_.lock()) {
    delegate->clickedButtonAtIndex(index);
    delegate->clickedButtonAtIndexView(*this, index);
  }
  if (btnClick_) btnClick_(index);
}

void BQCustomAlertView::touchesBegan(const std::vector<std::shared_ptr<plat::ui::Touch>>& touches,
                                     const plat::ui::Event& event) {
  (void)touches;
  (void)event;
  // Closing by touch tells neither the delegate nor the block. With the flag off, which is the
  // default, the touch has no effect here.
  if (isNoneCancel_) close();
}
