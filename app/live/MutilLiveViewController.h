// MutilLiveViewController: the room in which a teacher broadcasts a live
// class. The room itself comes with the live rooms; until then the screen
// keeps the AV room id and the course it was made for, shows nothing, and
// closing it only takes it off the screen.
#pragma once

#include <cstdint>
#include <memory>

#include "app/core/BaseViewController.h"

class LiveModel;

class MutilLiveViewController : public BaseViewController {
 public:
  // The room for the AV room id and the course.
  static std::shared_ptr<MutilLiveViewController> initWithRoomID(int64_t roomId,
                                                                 std::shared_ptr<LiveModel> liveinfo);
  int64_t roomId() const { return roomId_; }
  const std::shared_ptr<LiveModel>& liveinfo() const { return liveinfo_; }
  // Leaves the room: dismissed when presented, popped when pushed.
  virtual void closeVc();

 private:
  int64_t roomId_ = 0;
  std::shared_ptr<LiveModel> liveinfo_;
};
