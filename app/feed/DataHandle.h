// DataHandle: the album store, one for the process: the records the album
// grid shows (in grid order, shared with the photo browser), and the
// thumbnail names of a page waiting to be fetched with their types. Records
// are added at once (addPhotoImd) or, through addPhoto, on the main loop
// followed by "photoAddedContent", coalesced by name. All changes and reads
// happen on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/feed/Photo.h"

namespace plat::ui {
struct IndexPath;
}

class DataHandle {
 public:
  static constexpr const char* kAddedContentNotification = "photoAddedContent";
  // The last download error of a batch, empty when all succeeded.
  using CompletionBlock = std::function<void(const std::string& error)>;

  static DataHandle& shareInstance();

  const std::shared_ptr<PhotoArray>& photosArray() const { return photosArray_; }
  const std::vector<std::string>& photoThumbUrlsArray() const { return photoThumbUrlsArray_; }
  const std::vector<std::string>& photoTypesArray() const { return photoTypesArray_; }

  void addPhotoImd(const std::shared_ptr<Photo>& photo);
  void removePhoto(const std::shared_ptr<Photo>& photo);
  // Appends (index below 0) or inserts at the index (clamped to the end)
  // on the main loop, then posts "photoAddedContent"; null is ignored.
  void addPhoto(const std::shared_ptr<Photo>& photo, int index);
  void postContentAddedNotification();
  void clear();
  // The album screen the records belong to (the last one that loaded);
  // a screen that goes empties the store only while it is the owner, as
  // an earlier screen may go after the next one filled it.
  const void* owner() const { return owner_; }
  void setOwner(const void* owner) { owner_ = owner; }
  // Keeps the thumbnail name of a full-size name: ".mp4" (type 2) or ".jpg"
  // (any other type) made "-s.jpg"; the type as text beside it.
  void insertUri(const std::string& name, int type);
  // Makes a record for every waiting name, fetching its thumbnail, adds
  // them with addPhoto at `index`, empties the waiting lists, and calls the
  // block on the main loop when every download ended.
  void downloadPhotoThumbnailsWithCompletionBlock(int index, CompletionBlock completion);
  std::shared_ptr<Photo> photoAtIndexPath(const plat::ui::IndexPath& path) const;

 private:
  DataHandle() = default;

  std::shared_ptr<PhotoArray> photosArray_ = std::make_shared<PhotoArray>();
  std::vector<std::string> photoThumbUrlsArray_;
  std::vector<std::string> photoTypesArray_;
  const void* owner_ = nullptr;
};
