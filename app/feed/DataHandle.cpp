/*
 * Keeps the album's records in one shared list and turns waiting file names into records with
 * thumbnails. insertUri fills two parallel lists of names and types; a download call takes both
 * over, makes a Photo for each name and hands it to addPhoto, which changes the list in a
 * main-loop task and then announces it. A shared counter joins the downloads of a batch, so its
 * block runs once.
 */
#include "app/feed/DataHandle.h"

#include <algorithm>

#include "app/core/AppServerMgr.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/ui/IndexPath.h"

namespace albumstore {
constexpr const char* kThumbnailSuffix = "-s.jpg";
constexpr const char* kImageFolder = "user/image/";
constexpr int kVideoType = 2;
}  // namespace albumstore

DataHandle& DataHandle::shareInstance() {
  static auto* store = new DataHandle();
  return *store;
}

void DataHandle::addPhotoImd(const std::shared_ptr<Photo>& photo) { photosArray_->push_back(photo); }

void DataHandle::removePhoto(const std::shared_ptr<Photo>& photo) {
  auto& list = *photosArray_;
  // Compares pointers, not contents, and takes out the first match; an unknown photo changes
  // nothing.
  auto at = std::find(list.begin(), list.end(), photo);
  if (at != list.end()) list.erase(at);
}

void DataHandle::addPhoto(const std::shared_ptr<Photo>& photo, int index) {
  if (!photo) return;
  // Every change of the list happens on the main thread, in the order
  // asked for, so the grid never reads a list being changed.
  plat::postToMain([this, photo, index] {
    auto& list = *photosArray_;
    if (index < 0) {
      list.push_back(photo);
    } else {
      // Clamped: index 5 in a list of 2 inserts at position 2, the end.
      list.insert(list.begin() + std::min<size_t>(static_cast<size_t>(index), list.size()), photo);
    }
    postContentAddedNotification();
  });
}

void DataHandle::postContentAddedNotification() { postCoalescedNotification(kAddedContentNotification); }

void DataHandle::clear() {
  photosArray_->clear();
  photoThumbUrlsArray_.clear();
  photoTypesArray_.clear();
}

void DataHandle::insertUri(const std::string& name, int type) {
  photoThumbUrlsArray_.push_back(plat::text::replaceOccurrences(
      name, type == albumstore::kVideoType ? ".mp4" : ".jpg", albumstore::kThumbnailSuffix));
  photoTypesArray_.push_back(std::to_string(type));
}

void DataHandle::downloadPhotoThumbnailsWithCompletionBlock(int index, CompletionBlock completion) {
  struct Group {
    size_t waiting = 0;
    bool walked = false;
    std::string lastError;
    CompletionBlock completion;
  };
  auto group = std::make_shared<Group>();
  group->completion = std::move(completion);
  auto leave = [group] {
    if (--group->waiting == 0 && group->walked && group->completion) {
      // Moved out before the call, so the block can't run twice and the group no longer holds what
      // it captured.
      auto done = std::move(group->completion);
      group->completion = nullptr;
      done(group->lastError);
    }
  };
  // Taken over before the first fetch, so names inserted later belong to the next batch.
  const std::vector<std::string> names = std::move(photoThumbUrlsArray_);
  const std::vector<std::string> types = std::move(photoTypesArray_);
  photoThumbUrlsArray_.clear();
  photoTypesArray_.clear();
  // Three names give 4: one for each download and one for the task posted at the end, so downloads
  // that end early can't finish the batch.
  group->waiting = names.size() + 1;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string url = AppServerMgr::sharedInstance().getResUrl() + albumstore::kImageFolder + names[i];
    auto photo = Photo::initwithURL(true, url, [group, leave](const plat::ui::Image::Ptr&, const std::string& error) {
      if (!error.empty()) group->lastError = error;
      leave();
    });
    photo->setURI(names[i]);
    photo->set_Type(i < types.size() ? types[i] : "1");
    addPhoto(photo, index);
  }
  // The group's own hold, let go on the main loop so that the block runs
  // there even when nothing was waiting.
  group->walked = true;
  // Posted after the addPhoto tasks, so the records are in the list when the block runs.
  plat::postToMain(leave);
}

std::shared_ptr<Photo> DataHandle::photoAtIndexPath(const plat::ui::IndexPath& path) const {
  const int item = path.item();
  if (item < 0 || static_cast<size_t>(item) >= photosArray_->size()) return nullptr;
  return (*photosArray_)[static_cast<size_t>(item)];
}
