// BQPublishViewController: the publish screen, presented inside a
// navigation controller; with `publishType` 1 and `isSuper` it starts a
// live class for the super-student group `groupId`. The form comes with
// the feed's screens; until then the screen keeps its settings and shows
// nothing.
#pragma once

#include <cstdint>
#include <string>

#include "app/core/BaseViewController.h"

// Publish types.
inline constexpr int64_t kPublishLiveClass = 1;

class BQPublishViewController : public BaseViewController {
 public:
  bool isSuper() const { return isSuper_; }
  void setIsSuper(bool isSuper) { isSuper_ = isSuper; }
  const std::string& groupId() const { return groupId_; }
  void setGroupId(std::string groupId) { groupId_ = std::move(groupId); }
  int64_t publishType() const { return publishType_; }
  void setPublishType(int64_t type) { publishType_ = type; }

 private:
  bool isSuper_ = false;
  std::string groupId_;
  int64_t publishType_ = 0;
};
