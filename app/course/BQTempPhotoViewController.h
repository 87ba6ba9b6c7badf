// BQTempPhotoViewController: the photo-grid screen: the chosen pictures
// three to a row with an add-picture tile ("add4") as the last element,
// titled "UploadAuthentication" with a right bar button "done" that calls
// submitRegisterInfo. Mode 1 calls submit (empty here, for screens that
// derive); mode 0 drops the tile, hands the pictures to the delegate and
// pops the screen. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/feed/BQBasePhotoViewController.h"

namespace plat::ui {
class Image;
class View;
}  // namespace plat::ui

class BQTempPhotoViewControllerDelegate {
 public:
  virtual ~BQTempPhotoViewControllerDelegate() = default;
  virtual void getPhotoArray(const std::vector<std::shared_ptr<const plat::ui::Image>>& photos) {
    (void)photos;
  }
};

class BQTempPhotoViewController : public BQBasePhotoViewController {
 public:
  using ImagePtr = std::shared_ptr<const plat::ui::Image>;

  static constexpr const char* kAddTileImage = "add4";
  // Ten pictures and the tile.
  static constexpr size_t kMaxGridElements = 10;
  static constexpr int kColumns = 3;

  BQTempPhotoViewController();

  void viewDidLoad() override;

  int32_t type() const { return type_; }
  void setType(int32_t type) { type_ = type; }
  void setDelegate(std::weak_ptr<BQTempPhotoViewControllerDelegate> d) { delegate_ = std::move(d); }

  // The pictures in order; the last element is always the tile.
  std::vector<ImagePtr>& getPhotos() { return photos_; }
  const ImagePtr& addTile() const { return addTile_; }

  void submitRegisterInfo();
  virtual void submit() {}

  // A tap on the add-picture tile: the toast when the grid is full, else
  // the picture sources.
  void addTileTapped();
  // Lays the grid out again from getPhotos.
  void reloadGrid();
  std::shared_ptr<plat::ui::View> grid() const { return grid_; }

 private:
  int32_t type_ = 0;
  std::weak_ptr<BQTempPhotoViewControllerDelegate> delegate_;
  ImagePtr addTile_;
  std::vector<ImagePtr> photos_;
  std::shared_ptr<plat::ui::View> grid_;
};
