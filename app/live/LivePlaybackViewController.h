// LivePlaybackViewController: the playback of an ended course (its
// recorded stream and events). The screen comes with the live playback;
// until then it keeps its course and shows only its title.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"

class LiveModel;

class LivePlaybackViewController : public BaseViewController {
 public:
  static std::shared_ptr<LivePlaybackViewController> initWithLiveModel(std::shared_ptr<LiveModel> model);
  const std::shared_ptr<LiveModel>& liveModel() const { return liveModel_; }

 private:
  std::shared_ptr<LiveModel> liveModel_;
};
