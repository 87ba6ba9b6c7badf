// AVLivePlayerMp4ViewController: the player of a recorded MP4 file of a
// course. The player comes with the live playback; until then it keeps its
// course, the file's address and the auto-play flag, and plays nothing.
#pragma once

#include <memory>
#include <string>

#include "app/core/BaseViewController.h"

class LiveModel;

class AVLivePlayerMp4ViewController : public BaseViewController {
 public:
  static std::shared_ptr<AVLivePlayerMp4ViewController> initWithLiveModel(std::shared_ptr<LiveModel> model);
  const std::shared_ptr<LiveModel>& liveModel() const { return liveModel_; }
  void setMediaURL(const std::string& url) { mediaURL_ = url; }
  const std::string& mediaURL() const { return mediaURL_; }
  void setBAutoPlay(bool on) { bAutoPlay_ = on; }
  bool bAutoPlay() const { return bAutoPlay_; }

 private:
  std::shared_ptr<LiveModel> liveModel_;
  std::string mediaURL_;
  bool bAutoPlay_ = false;
};
