// CacheMgr: measures a folder in megabytes and clears it while the
// full-screen progress overlay counts up, then cleans the image
// download-and-cache kit's disk store. A process-wide manager offered to
// the settings screens; the folder is the caller's. Main thread: the
// clearing runs its whole loop at once and updates the overlay from inside
// it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/core/BaseMgr.h"

class ShowProgressView;

class CacheMgr : public BaseMgr {
 public:
  // Hears the overlay's progress after each step of a clearing (the
  // settings screens, tests).
  using ProgressListener = std::function<void(float progress)>;

  static CacheMgr& sharedInstance();

  // The item's size in megabytes (bytes / 1024 / 1024); 0 when it does not
  // exist. A folder counts only its own entry.
  float fileSizeAtPath(const std::string& path) const;
  // The sum over every item below the folder at any depth, 0 for a missing
  // folder; the held overlay's caption shows it.
  float folderSizeAtPath(const std::string& path);
  // Shows the overlay, removes every item below the folder (the folder
  // stays) with the progress rising to 1, removes the overlay and cleans
  // the image disk store. Progress is 1 when the folder held nothing.
  void clearCache(const std::string& path);

  const std::shared_ptr<ShowProgressView>& showProgressView() const { return showProgressView_; }
  void setShowProgressView(std::shared_ptr<ShowProgressView> view) {
    showProgressView_ = std::move(view);
  }
  float total() const { return total_; }
  void setTotal(float total) { total_ = total; }
  void setProgressListener(ProgressListener listener) { progressListener_ = std::move(listener); }

  void resetForTesting();

 private:
  CacheMgr() = default;
  // The megabytes that removing the item frees: a file's size, a folder's
  // entry and everything inside it.
  float freedSizeAtPath(const std::string& path) const;
  void showProgress(float progress);

  std::shared_ptr<ShowProgressView> showProgressView_;
  float total_ = 0;
  ProgressListener progressListener_;
};
