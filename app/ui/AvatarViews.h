// AvatarView: a round picture with a red 1-point border (remade round at
// each frame), a dictionary of user details and an icon. UserAvatarItem:
// the settings row's avatar and its left caption, from an interface file;
// setAvatarURL loads the picture through the image cache. Owned by their
// superviews; main thread.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

#include "app/core/BaseView.h"
#include "platform/ui/InterfaceFile.h"

namespace plat::ui {
class ImageView;
class Label;
class TapGestureRecognizer;
}  // namespace plat::ui

class AvatarView : public BaseView {
 public:
  explicit AvatarView(const plat::ui::Rect& frame = plat::ui::Rect());

  std::shared_ptr<plat::ui::ImageView> imageView() const { return imageView_; }
  void setImageView(std::shared_ptr<plat::ui::ImageView> v) { imageView_ = std::move(v); }
  Json::Value& userinfo() { return userinfo_; }
  void setUserinfo(Json::Value info) { userinfo_ = std::move(info); }
  std::shared_ptr<plat::ui::ImageView> icn() const { return icn_; }
  void setIcn(std::shared_ptr<plat::ui::ImageView> v) { icn_ = std::move(v); }

  // Applies the frame, then makes the picture round with its red border.
  void setFrame(const plat::ui::Rect& frame);
  void setData() {}

 private:
  std::shared_ptr<plat::ui::ImageView> imageView_;
  Json::Value userinfo_ = Json::objectValue;
  std::shared_ptr<plat::ui::ImageView> icn_;
};

class UserAvatarItem : public BaseView, public plat::ui::InterfaceFileOwner {
 public:
  static constexpr const char* kInterfaceFile = "UserAvatarItem";

  using BaseView::BaseView;
  // The row as wide as the main screen: the caption on the left, a
  // 40-point picture on the right.
  static void registerInterfaceFile();

  std::shared_ptr<plat::ui::ImageView> avatarView() const { return avatarView_.lock(); }
  std::shared_ptr<plat::ui::Label> leftText() const { return leftText_.lock(); }
  void bindOutlet(const std::string& name, const std::shared_ptr<plat::ui::View>& view) override;

  // Makes the picture take taps and loads the picture at `url` into it,
  // without a placeholder; the address is not kept.
  void setAvatarURL(const std::string& url);
  void setItemText(const std::string&) {}
  void handleSingleFingerEvent() {}

  void layoutSubviews() override;

 private:
  std::weak_ptr<plat::ui::ImageView> avatarView_;
  std::weak_ptr<plat::ui::Label> leftText_;
  std::shared_ptr<plat::ui::TapGestureRecognizer> tap_;
};
