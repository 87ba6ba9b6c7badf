// WatchLiveViewController: the room in which a student watches a live
// class. The room itself comes with the live rooms; until then the screen
// keeps its course and the stream address it was asked to play, shows
// nothing, and closing it only takes it off the screen.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/BaseViewController.h"

class LiveModel;

class WatchLiveViewController : public BaseViewController {
 public:
  void setLiveModel(std::shared_ptr<LiveModel> model) { liveModel_ = std::move(model); }
  const std::shared_ptr<LiveModel>& liveModel() const { return liveModel_; }
  // Prepares the room for the stream address (kept).
  void play(const std::string& url) { playing_ = url; }
  const std::optional<std::string>& playing() const { return playing_; }
  // Leaves the room: dismissed when presented, popped when pushed.
  virtual void closeVc();

 private:
  std::shared_ptr<LiveModel> liveModel_;
  std::optional<std::string> playing_;
};
