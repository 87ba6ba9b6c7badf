// TabBarItem: what a screen shows in a tab bar: a title, an image, a
// selected image and a badge text, with observers told of every new badge
// value (the application's own drawn tab buttons mirror it). Owned by its
// screen (std::shared_ptr). Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"

namespace plat::ui {

class TabBarItem {
 public:
  using BadgeObserver = std::function<void(const std::optional<std::string>& badgeValue)>;
  using ObserverId = uint64_t;

  TabBarItem(std::string title, Image::Ptr image, Image::Ptr selectedImage)
      : title_(std::move(title)), image_(std::move(image)), selected_(std::move(selectedImage)) {}

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title) { title_ = title; changed(); }
  Image::Ptr image() const { return image_; }
  void setImage(Image::Ptr image) { image_ = std::move(image); changed(); }
  // The image itself when none was set.
  Image::Ptr selectedImage() const { return selected_ ? selected_ : image_; }
  void setSelectedImage(Image::Ptr image) { selected_ = std::move(image); changed(); }
  int64_t tag() const { return tag_; }
  void setTag(int64_t tag) { tag_ = tag; }

  // None: no badge.
  const std::optional<std::string>& badgeValue() const { return badge_; }
  void setBadgeValue(std::optional<std::string> value);
  // Told of each setBadgeValue (also when the value is the same), until
  // removed.
  ObserverId addBadgeObserver(BadgeObserver observer);
  void removeBadgeObserver(ObserverId id);

  // The tab bar showing the item redraws its button.
  void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

 private:
  void changed() {
    if (changed_) changed_();
  }
  std::string title_;
  Image::Ptr image_;
  Image::Ptr selected_;
  int64_t tag_ = 0;
  std::optional<std::string> badge_;
  std::vector<std::pair<ObserverId, BadgeObserver>> observers_;
  ObserverId nextObserver_ = 1;
  std::function<void()> changed_;
};

}  // namespace plat::ui
