// PhotoCell: one tile of the album grid: the record's picture over the
// cell, a selection button at the bottom right (edit mode), the video mark
// and the add tile's camera mark, both centred. Main thread.
#pragma once

#include <memory>

#include "platform/ui/CollectionView.h"
#include "platform/ui/Image.h"

class Photo;
namespace plat::ui {
class Button;
class ImageView;
}  // namespace plat::ui

class PhotoCell : public plat::ui::CollectionViewCell {
 public:
  static constexpr double kSelectSide = 21;
  static constexpr double kMarkSide = 24;
  static constexpr double kCameraWidth = 29;
  static constexpr double kCameraHeight = 21;

  explicit PhotoCell(const plat::ui::Rect& frame = plat::ui::Rect());

  const std::shared_ptr<plat::ui::ImageView>& photoImageView() const { return photoImageView_; }
  const std::shared_ptr<plat::ui::Button>& buttonSelect() const { return buttonSelect_; }
  const std::shared_ptr<plat::ui::ImageView>& buttonVideo() const { return buttonVideo_; }
  const std::shared_ptr<plat::ui::ImageView>& buttonCamera() const { return buttonCamera_; }
  void set_Photo(std::shared_ptr<Photo> photo) { photo_ = std::move(photo); }
  const std::shared_ptr<Photo>& get_Photo() const { return photo_; }

  void doSelect();
  bool isSelected() const;
  void showSelect(bool shown);
  void showVideo(bool shown);
  void showCamera(bool shown);
  void showImage(bool shown);
  // Fill: the picture covers the cell; else a width × height box centred.
  void setImageContent(const plat::ui::Image::Ptr& image, bool bFill, int width, int height);

  void layoutSubviews() override;

 private:
  void placeMarks();

  std::shared_ptr<plat::ui::ImageView> photoImageView_;
  std::shared_ptr<plat::ui::Button> buttonSelect_;
  std::shared_ptr<plat::ui::ImageView> buttonVideo_;
  std::shared_ptr<plat::ui::ImageView> buttonCamera_;
  std::shared_ptr<Photo> photo_;
};
