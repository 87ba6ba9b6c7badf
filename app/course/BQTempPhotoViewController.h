// BQTempPhotoViewController: the photo-grid screen: the chosen pictures
// three to a row under a header line, with an add-picture tile ("add4") as
// the last element, titled "UploadAuthentication" with a right bar button
// "done" that calls submitRegisterInfo. A tap on a picture offers to delete
// it; the tile offers the picture sources, and a picked picture goes before
// the tile. The grid is as tall as its rows, at most the view below the
// title bar. Mode 1 (complaint evidence, at most ten pictures) calls submit
// (empty here, for screens that derive); mode 0 (verification photos, no
// limit) drops the tile, hands the pictures to the delegate and pops the
// screen. Main thread.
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

  // The pictures to start with; the tile follows them.
  void setArray(const std::vector<ImagePtr>& photos) {
    photos_ = photos;
    photos_.push_back(addTile_);
  }
  // The pictures in order; the last element is always the tile.
  std::vector<ImagePtr>& getPhotos() { return photos_; }
  const ImagePtr& addTile() const { return addTile_; }

  void submitRegisterInfo();
  virtual void submit() {}

  // A tap on the add-picture tile: the toast when the grid is full, else
  // the picture sources.
  void addTileTapped();
  // A tap on the picture at `index`: the delete sheet.
  void photoTapped(size_t index);
  // Lays the grid out again from getPhotos; its height follows the count.
  void reloadGrid();
  std::shared_ptr<plat::ui::View> grid() const { return grid_; }
  // The grid's height for `tiles` tiles.
  double gridHeightForTiles(size_t tiles) const;
  static size_t rowsForTiles(size_t tiles) { return tiles == 0 ? 0 : (tiles - 1) / kColumns + 1; }
  double cellWidth() const { return cellWidth_; }
  int64_t index() const { return index_; }

  void offerPictureSource() override { initPhoto(); }
  void backImage(const plat::ui::Image::Ptr& image) override;
  void actionSheetClickedButtonAtIndex(BQActionSheet& sheet, int64_t buttonIndex) override;

 private:
  double cellWidth_ = 0;
  double viewHeight_ = 0;
  int64_t index_ = -1;
  int32_t type_ = 0;
  std::weak_ptr<BQTempPhotoViewControllerDelegate> delegate_;
  ImagePtr addTile_;
  std::vector<ImagePtr> photos_;
  std::shared_ptr<plat::ui::View> grid_;
};
