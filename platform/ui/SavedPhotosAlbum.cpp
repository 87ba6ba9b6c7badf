/*
 * Saves pictures as numbered PNG files, doing the encoding and disk work on a background queue and
 * reporting back on the main loop. A write first checks for a set failure and a null picture, then
 * reserves its file name, and only then queues the work. The mutex guards the name counter and the
 * set failure, which are the state shared between calls.
 */
#include "platform/ui/SavedPhotosAlbum.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/AppPaths.h"
#include "platform/FileManager.h"
#include "platform/KitSlot.h"
#include "platform/MainLoop.h"
#include "platform/WorkQueue.h"
#include "platform/ui/LocalSavedPhotosAlbum.h"

namespace plat::ui {

PLAT_KIT_SLOT(SavedPhotosAlbum, LocalSavedPhotosAlbum)

namespace {
constexpr const char* kNoPictureText = "There is no picture to save";
constexpr const char* kEncodeFailedText = "The picture could not be encoded";
constexpr const char* kPhotoPrefix = "IMG_";
constexpr const char* kPhotoSuffix = ".png";

// The number of a name "IMG_NNNN.png"; 0 for any other name.
int photoNumber(const std::string& name) {
  const std::string prefix = kPhotoPrefix, suffix = kPhotoSuffix;
  // Using <= demands at least one character between prefix and suffix, so "IMG_.png" is rejected.
  if (name.size() <= prefix.size() + suffix.size()) return 0;
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return 0;
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // Nine digits at most keep the value within an int for atoi.
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::atoi(digits.c_str());
}

void completeOnMain(SavedPhotosAlbum::Completion completion, std::optional<std::string> error) {
  if (!completion) return;
  // Posted even when already on the main thread, so a caller's completion does not run inside its
  // own writeImage() call.
  postToMain([completion = std::move(completion), error = std::move(error)] { completion(error); });
}
}  // namespace

void writeImageToSavedPhotosAlbum(const Image::Ptr& image, SavedPhotosAlbum::Completion completion) {
  SavedPhotosAlbum::shared().writeImage(image, std::move(completion));
}

std::string LocalSavedPhotosAlbum::folder() { return AppPaths::home() + "/" + kFolderName; }

std::vector<std::string> LocalSavedPhotosAlbum::photoPaths() {
  std::vector<std::pair<int, std::string>> numbered;
  // A folder that cannot be listed, such as before the first save, counts as empty.
  for (const std::string& name : FileManager::contentsOfDirectory(folder()).value_or(std::vector<std::string>{})) {
    if (const int n = photoNumber(name)) numbered.emplace_back(n, folder() + "/" + name);
  }
  // Sorted by number, since as text "IMG_10000.png" would come before "IMG_9999.png".
  std::sort(numbered.begin(), numbered.end());
  std::vector<std::string> paths;
  for (auto& [n, path] : numbered) paths.push_back(path);
  return paths;
}

std::string LocalSavedPhotosAlbum::nextPath() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The folder is scanned on first use and again when the data folder's generation changes;
  // otherwise the counter alone decides. With numbers 1 and 3 on disk the next is 4, so gaps are
  // not filled.
  if (generation_ != AppPaths::generation() || next_ == 0) {
    generation_ = AppPaths::generation();
    next_ = 1;
    for (const std::string& path : photoPaths()) {
      next_ = std::max(next_, photoNumber(path.substr(path.rfind('/') + 1)) + 1);
    }
  }
  char name[32];
  // Padded to at least four digits: 7 gives "IMG_0007.png", while 10000 keeps all five.
  std::snprintf(name, sizeof name, "%s%04d%s", kPhotoPrefix, next_++, kPhotoSuffix);
  return folder() + "/" + name;
}

void LocalSavedPhotosAlbum::writeImage(const Image::Ptr& image, Completion completion) {
  std::optional<std::string> failure;
  {
    // Copied in its own scope so the lock is released before nextPath() takes the same
    // non-recursive mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    failure = failure_;
  }
  if (!failure && !image) failure = kNoPictureText;
  if (failure) {
    completeOnMain(std::move(completion), failure);
    return;
  }
  // Reserved before queueing, so numbers follow the order of calls and two pending writes do not
  // share a file. A write that later fails leaves its number unused.
  const std::string path = nextPath();
  // The lambda is mutable so that the completion can be moved out of it.
  WorkQueue::global().async([image, path, completion = std::move(completion)]() mutable {
    const std::vector<uint8_t> png = image->pngData();
    std::optional<std::string> error;
    std::string reason;
    if (png.empty()) {
      error = kEncodeFailedText;
    } else if (!FileManager::createDirectory(path.substr(0, path.rfind('/')), true, &reason) ||
               !FileManager::writeAtomically(path, png, &reason)) {
      error = reason;
    }
    completeOnMain(std::move(completion), std::move(error));
  });
}

// While a text is set, each new write fails with it, ahead of the null picture check; an empty
// optional lets writes through again. Writes already queued are not affected.
void LocalSavedPhotosAlbum::setFailure(std::optional<std::string> error) {
  std::lock_guard<std::mutex> lock(mutex_);
  failure_ = std::move(error);
}

}  // namespace plat::ui
