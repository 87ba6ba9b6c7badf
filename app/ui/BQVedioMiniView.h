// BQBaseVedioView: the shared video area of one media address, and its
// small form BQVedioMiniView (which adds nothing). This machine has no
// stream player: the view keeps the address, remembers that it was asked
// to start, and lets go of both on clearAll. Owned by the screen that adds
// it; main thread.
#pragma once

#include <string>

#include "platform/ui/View.h"

class BQBaseVedioView : public plat::ui::View {
 public:
  using plat::ui::View::View;

  const std::string& mediaURL() const { return mediaURL_; }
  void setMediaURL(const std::string& url) { mediaURL_ = url; }
  // Asked to play; nothing is played here.
  void start() { started_ = true; }
  // Stops and forgets the address.
  void clearAll() {
    started_ = false;
    mediaURL_.clear();
  }
  bool isStarted() const { return started_; }

 private:
  std::string mediaURL_;
  bool started_ = false;
};

class BQVedioMiniView : public BQBaseVedioView {
 public:
  using BQBaseVedioView::BQBaseVedioView;
};
