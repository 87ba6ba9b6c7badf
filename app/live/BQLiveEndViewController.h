// BQLiveEndViewController: the live-ended page of a course, pushed with
// its course and a title. The page comes with the live lists; until then it
// keeps its course and shows only its title; close() runs the close block
// the page was given (the viewer's room closes itself through it).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/core/BaseViewController.h"

class LiveModel;

class BQLiveEndViewController : public BaseViewController {
 public:
  void setLiveinfo(std::shared_ptr<LiveModel> model) { liveinfo_ = std::move(model); }
  const std::shared_ptr<LiveModel>& liveinfo() const { return liveinfo_; }
  void setCloseBlock(std::function<void()> block) { closeBlock_ = std::move(block); }
  void close() {
    if (closeBlock_) closeBlock_();
  }

 private:
  std::function<void()> closeBlock_;
  std::shared_ptr<LiveModel> liveinfo_;
};
