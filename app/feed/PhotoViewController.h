// PhotoViewController: one user's album, pushed by its caller with the
// owner's id: a grid of the photos and videos the user uploaded, paged 24
// at a time from the application server, their thumbnails fetched into the
// album store. Tapping an item opens the full-screen photo browser. The own
// album also adds photos and videos from the camera or the library,
// uploads them, and deletes a selection of the visible items. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/core/BaseViewController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImagePickerController.h"

class Photo;
class PhotoCell;
namespace plat::ui {
class RefreshControl;
}

class PhotoViewController : public BaseViewController,
                            public plat::ui::CollectionViewDataSource,
                            public plat::ui::CollectionViewDelegate,
                            public plat::ui::ActionSheetDelegate,
                            public plat::ui::ImagePickerControllerDelegate {
 public:
  static constexpr int kPageSize = 24;
  static constexpr int kMorePageSize = 6;
  static constexpr double kGridTop = 64;
  static constexpr double kMoreSlack = 80;
  static constexpr double kDeletePauseSeconds = 0.5;
  static constexpr double kPictureWidth = 800;
  static constexpr double kThumbnailWidth = 200;
  static constexpr double kWaitingSide = 50;
  static constexpr const char* kCellIdentifier = "photocell";
  static constexpr const char* kNewLoadNotification = "photoNewLoad";

  ~PhotoViewController() override;

  const std::string& userId() const { return userId_; }
  void setUserId(const std::string& userId) { userId_ = userId; }
  bool isOwnAlbum() const;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // ---- The grid ----
  int collectionViewNumberOfItemsInSection(plat::ui::CollectionView&, int section) override;
  std::shared_ptr<plat::ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
      plat::ui::CollectionView&, const plat::ui::IndexPath& path) override;
  void collectionViewDidSelectItemAtIndexPath(plat::ui::CollectionView&, const plat::ui::IndexPath& path) override;
  void scrollViewDidEndDragging(plat::ui::ScrollView& scrollView, bool decelerate) override;

  // ---- Sheets and the picker ----
  void actionSheetClickedButtonAtIndex(plat::ui::ActionSheet& sheet, int buttonIndex) override;
  void imagePickerControllerDidFinishPickingMediaWithInfo(plat::ui::ImagePickerController& picker,
                                                          const plat::ui::PickedMediaInfo& info) override;
  void imagePickerControllerDidCancel(plat::ui::ImagePickerController& picker) override;

  // ---- Operations ----
  void getHttpAlbumUrls(int pageSize);
  void retriveHttpAlbumPhotos(int index);
  void handleMoreData(int pageSize);
  void refreshData();
  void doEditMode();
  void setEditMode(bool on);
  void doEditComplete();
  void doDelete();
  void executeDelete();
  void addPhotoMenu();
  void pickPicture(bool camera);
  void uploadImage(const std::string& path);
  void uploadVideo(const std::string& path);
  void insertNewPhoto(const std::string& name, int type);
  // The photo's (or video's) name and its thumbnail's, by date, user and
  // time.
  static std::vector<std::string> getUploadFileNames(bool video);

  // ---- State ----
  bool bEditMode() const { return bEditMode_; }
  bool bContentLoading() const { return bContentLoading_; }
  int nOperate() const { return nOperate_; }
  int64_t lastTime() const { return lastTime_; }
  const std::shared_ptr<Photo>& presudoPhoto() const { return presudoPhoto_; }
  const std::shared_ptr<plat::ui::CollectionView>& photoCollectionView() const { return photoCollectionView_; }
  const std::shared_ptr<plat::ui::RefreshControl>& refreshControl() const { return refreshControl_; }
  double itemSide() const;

 private:
  std::shared_ptr<PhotoViewController> self();
  void createPhotoCollectionView();
  void setupNewButton();
  void reloadGrid();
  void pageAnswered(const Json::Value& content, int pageSize);
  void upload(const std::vector<std::vector<uint8_t>>& files, const std::vector<std::string>& names,
              const std::vector<std::string>& types, int itemType);
  void deleteStep(std::shared_ptr<struct AlbumDeleteRun> run);
  std::shared_ptr<plat::ui::ProgressHUD> showOverlay(const std::string& text);

  std::string userId_;
  bool bEditMode_ = false;
  bool bContentLoading_ = false;
  int nOperate_ = 1;
  int64_t lastTime_ = -1;
  std::shared_ptr<Photo> presudoPhoto_;
  std::shared_ptr<plat::ui::CollectionView> photoCollectionView_;
  std::shared_ptr<plat::ui::RefreshControl> refreshControl_;
};
