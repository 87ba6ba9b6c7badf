// AVPlayerMp4ViewController: the full-screen movie player. Until the
// player is built this screen keeps the address and the automatic-start
// choice its caller gives it and plays nothing. Presented by its caller;
// main thread.
#pragma once

#include <string>

#include "app/core/BaseViewController.h"

class AVPlayerMp4ViewController : public BaseViewController {
 public:
  bool bAutoPlay() const { return autoPlay_; }
  void setBAutoPlay(bool on) { autoPlay_ = on; }
  const std::string& mediaURL() const { return mediaURL_; }
  void setMediaURL(const std::string& url) { mediaURL_ = url; }

 private:
  bool autoPlay_ = false;
  std::string mediaURL_;
};
