/*
 * Builds two avatar views and keeps their pictures shaped and filled. One view restyles its
 * picture whenever a frame is applied. The other is assembled by a registered loader, which names
 * its child views as outlets; bindOutlet then stores them weakly, and setAvatarURL needs the
 * picture outlet bound before it can do anything.
 */
#include "app/ui/AvatarViews.h"

#include "platform/net/ImageLoader.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"

AvatarView::AvatarView(const plat::ui::Rect& frame)
    : BaseView(frame),
      imageView_(std::make_shared<plat::ui::ImageView>(plat::ui::Rect({0, 0}, frame.size))),
      icn_(std::make_shared<plat::ui::ImageView>()) {
  addSubview(imageView_);
  addSubview(icn_);
  // Run after both subviews exist, because the styling works on imageView_.
  setFrame(frame);
}

void AvatarView::setFrame(const plat::ui::Rect& frame) {
  BaseView::setFrame(frame);
  if (!imageView_) return;
  // The radius is half of the picture's own width, so a square 40-point picture gets 20 and looks
  // like a circle.
  imageView_->layer().setCornerRadius(imageView_->frame().width() / 2);
  imageView_->layer().setMasksToBounds(true);
  imageView_->setClipsToBounds(true);
  imageView_->layer().setBorderColor(plat::ui::Color::redColor());
  imageView_->layer().setBorderWidth(1);
}

void UserAvatarItem::registerInterfaceFile() {
  plat::ui::InterfaceFiles::shared().registerFileOnce(kInterfaceFile, [](plat::ui::InterfaceFileLoad& load) {
    const double width = plat::ui::Screen::mainScreen().bounds().width();
    constexpr double kRowHeight = 60;
    constexpr double kAvatarSide = 40;
    auto item = std::make_shared<UserAvatarItem>(plat::ui::Rect(0, 0, width, kRowHeight));
    auto caption = std::make_shared<plat::ui::Label>(plat::ui::Rect(15, 0, width / 2, kRowHeight));
    item->addSubview(caption);
    // On a 375-point screen the picture starts at 375 - 40 - 35 = 300 and at (60 - 40) / 2 = 10
    // from the top.
    auto avatar = std::make_shared<plat::ui::ImageView>(
        plat::ui::Rect(width - kAvatarSide - 35, (kRowHeight - kAvatarSide) / 2, kAvatarSide, kAvatarSide));
    item->addSubview(avatar);
    // These names must match the ones bindOutlet compares, or the outlet stays unset.
    load.outlet("leftText", caption);
    load.outlet("avatarView", avatar);
    return std::vector<std::shared_ptr<plat::ui::View>>{item};
  });
}

void UserAvatarItem::bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) {
  if (name == "avatarView") avatarView_ = std::dynamic_pointer_cast<plat::ui::ImageView>(view);
  if (name == "leftText") leftText_ = std::dynamic_pointer_cast<plat::ui::Label>(view);
}

void UserAvatarItem::setAvatarURL(const std::string& url) {
  auto avatar = avatarView();
  if (!avatar) return;
  avatar->setUserInteractionEnabled(true);
  // One recognizer serves every later address; without this test each call would add another.
  if (!tap_) {
    tap_ = std::make_shared<plat::ui::TapGestureRecognizer>(
        [this](plat::ui::GestureRecognizer&) { handleSingleFingerEvent(); });
    avatar->addGestureRecognizer(tap_);
  }
  // Held weakly, so a slow load doesn't keep a discarded picture view alive.
  std::weak_ptr<plat::ui::ImageView> weakAvatar = avatar;
  plat::net::ImageLoader::sharedInstance().loadImage(
      url, plat::net::kImageLoadNoOptions, {}, [weakAvatar](const plat::net::ImageResult& result) {
        auto target = weakAvatar.lock();
        if (!target || !result.image) return;
        if (auto picture = plat::ui::Image::imageWithData(*result.image)) target->setImage(picture);
      });
}

void UserAvatarItem::layoutSubviews() {
  BaseView::layoutSubviews();
  setNeedsDisplay();
}
