// BQPublishViewController: the publish screen, presented inside a
// navigation controller: `publishType` 1 a live course (with `isSuper`, for
// the super-student group `groupId`), 3 a post with a picture or a video
// taken with the camera. The home tab hands it the picture, the video's
// path and bytes, its follow list (`home_tableView`, reloaded after a
// publication) and the user's latest post (`model`). The form comes with
// the feed's screens; until then the screen keeps its settings and shows
// nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/BaseViewController.h"
#include "platform/ui/Image.h"

class BQDynamicModel;

namespace plat::ui {
class TableView;
}

// Publish types.
inline constexpr int64_t kPublishLiveClass = 1;
inline constexpr int64_t kPublishTakenMedia = 3;

class BQPublishViewController : public BaseViewController {
 public:
  bool isSuper() const { return isSuper_; }
  void setIsSuper(bool isSuper) { isSuper_ = isSuper; }
  const std::string& groupId() const { return groupId_; }
  void setGroupId(std::string groupId) { groupId_ = std::move(groupId); }
  int64_t publishType() const { return publishType_; }
  void setPublishType(int64_t type) { publishType_ = type; }
  const plat::ui::Image::Ptr& image() const { return image_; }
  void setImage(plat::ui::Image::Ptr image) { image_ = std::move(image); }
  const std::string& videoPath() const { return videoPath_; }
  void setVideoPath(std::string path) { videoPath_ = std::move(path); }
  const std::vector<uint8_t>& videoData() const { return videoData_; }
  void setVideoData(std::vector<uint8_t> data) { videoData_ = std::move(data); }
  // The home follow list, not owned.
  std::shared_ptr<plat::ui::TableView> home_tableView() const { return homeTableView_.lock(); }
  void setHome_tableView(const std::shared_ptr<plat::ui::TableView>& table) { homeTableView_ = table; }
  const std::shared_ptr<BQDynamicModel>& model() const { return model_; }
  void setModel(std::shared_ptr<BQDynamicModel> model) { model_ = std::move(model); }

 private:
  bool isSuper_ = false;
  std::string groupId_;
  int64_t publishType_ = 0;
  plat::ui::Image::Ptr image_;
  std::string videoPath_;
  std::vector<uint8_t> videoData_;
  std::weak_ptr<plat::ui::TableView> homeTableView_;
  std::shared_ptr<BQDynamicModel> model_;
};
