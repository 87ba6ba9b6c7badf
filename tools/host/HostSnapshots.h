// HostSnapshots: the host's --snapshot pictures: the key window as a PNG
// each time the top screen changes, and once more when the host stops.
// Files are numbered in order and named by the top screen's class
// ("001-HomeViewController.png", ..., "007-exit.png"); beside each picture
// the window's text dump of the same moment ("001-HomeViewController.txt").
// Owned by the Host.
#pragma once

#include <memory>
#include <string>

#include "platform/NotificationCenter.h"

namespace host {

class HostSnapshots {
 public:
  explicit HostSnapshots(std::string folder);
  ~HostSnapshots();
  HostSnapshots(const HostSnapshots&) = delete;
  HostSnapshots& operator=(const HostSnapshots&) = delete;

  // Makes the folder and starts watching; false with `error` set when the
  // folder cannot be made.
  bool start(std::string* error);
  // Takes a picture when the key window's top screen is not the one of
  // the last picture.
  void checkTopScreen();
  // The last picture, at exit.
  void writeExitPicture();
  int picturesWritten() const { return count_; }

 private:
  bool write(const std::string& label);
  std::string folder_;
  plat::ObserverToken token_;
  const void* lastTop_ = nullptr;
  int count_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace host
