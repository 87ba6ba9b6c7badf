// BQBasePhotoViewController: the base of the screens that take pictures
// from the user: where new pictures come from (2 the photo album only, 1 the
// camera only, any other value both). The picture sources themselves come
// with the feed's screens; until then offering a source shows nothing.
#pragma once

#include <cstdint>

#include "app/core/BaseViewController.h"

inline constexpr int32_t kPhotoSourceCamera = 1;
inline constexpr int32_t kPhotoSourceAlbum = 2;

class BQBasePhotoViewController : public BaseViewController {
 public:
  int32_t baseSourceType() const { return baseSourceType_; }
  void setBaseSourceType(int32_t type) { baseSourceType_ = type; }

  // Offers the picture sources of baseSourceType; none is built yet.
  virtual void offerPictureSource() {}

 private:
  int32_t baseSourceType_ = 0;
};
