// TestWatcViewController: a developer's test page of the stream video
// view: play(url) shows the stream full screen; "Show" shrinks the video
// into a small window in the corner and the second "Close" brings it back
// to full screen (0.8 s each); the grey "Close" stops the view and
// dismisses the page. No screen opens it. Main thread.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"
#include "app/ui/BQBaseVedioView.h"

class BQNodeVedioView;

namespace plat::ui {
class Label;
}  // namespace plat::ui

class TestWatcViewController : public BaseViewController, public BQVedioMiniViewDelegate {
 public:
  static constexpr double kAnimation = 0.8;

  void viewDidLoad() override;
  void play(const std::string& url);
  void close();
  void showSmall();
  void showFull();
  // The small window's frame on this screen.
  static plat::ui::Rect smallFrame();

  const std::shared_ptr<BQNodeVedioView>& video() const { return video_; }
  const std::shared_ptr<plat::ui::Label>& label() const { return label_; }

 private:
  std::shared_ptr<BQNodeVedioView> video_;
  std::shared_ptr<plat::ui::Label> label_;
};
