// BQAVPlayerViewController: the full-screen player of one media address,
// presented by the recent-messages screen for a "PLAY" notice: a black
// screen with the shared video view over the main screen's bounds and a
// close button ("关闭") that takes the screen down and then clears and
// removes the video view. Main thread.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"

class BQVedioMiniView;

namespace plat::ui {
class Button;
}

class BQAVPlayerViewController : public BaseViewController {
 public:
  const std::string& mediaURL() const { return mediaURL_; }
  void setMediaURL(std::string url) { mediaURL_ = std::move(url); }

  void viewDidLoad() override;
  bool needTitleBar() override { return false; }

  // The close button's action.
  void doneDidTouch();

  const std::shared_ptr<BQVedioMiniView>& videoView() const { return videoView_; }
  const std::shared_ptr<plat::ui::Button>& closeButton() const { return closeButton_; }

 private:
  std::string mediaURL_;
  std::shared_ptr<BQVedioMiniView> videoView_;
  std::shared_ptr<plat::ui::Button> closeButton_;
};
